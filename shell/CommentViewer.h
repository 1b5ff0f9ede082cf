// The window that shows one comment whole.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

class CommentViewer : public QDialog {
    Q_OBJECT
public:
    explicit CommentViewer(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    void setComment(const QString& comment);

    // Centres the window on its screen and runs it modally until the user closes it.
    void showModal();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* caption_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
};
