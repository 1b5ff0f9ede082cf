// The link box with its paste button, and the page box with its spinner and the collect
// button: what the user gives a collection run.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QPushButton;
class QScrollBar;
class QWidget;

class LinkPanel : public QObject {
    Q_OBJECT
public:
    // Builds the link frame in `window` and the page controls in `pageContainer`.
    LinkPanel(QWidget* window, QWidget* pageContainer);

    QString link() const;
    QString pageText() const;

    // The link box and the collect button, locked while a run or the update check goes on.
    void setInputEnabled(bool enabled);
    // Empties the link box and sets the page box back to 1.
    void clearInput();

Q_SIGNALS:
    void collectRequested();

private:
    void pasteLink();
    void checkPageText();
    void pageScrolled(int value);

    QWidget* window_ = nullptr;
    QLineEdit* linkBox_ = nullptr;
    QLineEdit* pageBox_ = nullptr;
    QScrollBar* pageSpinner_ = nullptr;
    QPushButton* collectButton_ = nullptr;
};
