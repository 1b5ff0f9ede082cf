// Form4: the comment viewer window.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

class Form4 : public QDialog {
    Q_OBJECT
public:
    explicit Form4(QWidget* parent = nullptr);

    // Centres the window on its screen and runs it modally until the user closes it.
    void showModal();

    QLabel* Label1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
};
