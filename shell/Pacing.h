// The pause between two pages of a run over many pages: the user's range, kept in the
// settings, and the dialog that sets it.
#pragma once

#include "collect/PauseRange.h"

#include <QDialog>

class QSpinBox;

struct Pacing {
    int minSeconds = pauserange::DefaultMinSeconds;
    int maxSeconds = pauserange::DefaultMaxSeconds;
};

inline constexpr int MinPauseSeconds = 1;
inline constexpr int MaxPauseSeconds = 120;

// The range kept in the settings, brought within 1 to 120 seconds, lower bound first.
Pacing loadPacing();
void savePacing(const Pacing& pacing);

class PacingDialog : public QDialog {
    Q_OBJECT
public:
    explicit PacingDialog(QWidget* parent = nullptr);

    // Shows the dialog; keeps the range when the user confirms it.
    void editPacing();

private:
    QSpinBox* lower_ = nullptr;
    QSpinBox* upper_ = nullptr;
};
