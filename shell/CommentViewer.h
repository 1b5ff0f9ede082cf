// The window that shows one comment whole.
#pragma once

#include "results/CommentText.h"

#include <QDialog>

class CommentView;
class QLabel;
class QTimer;

class CommentViewer : public QDialog {
    Q_OBJECT
public:
    explicit CommentViewer(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    // Shows the comment as the page stored it, cleaned and whole. A long one goes in a piece at
    // a time between events, so that the window never waits for all of it.
    void setComment(const QString& stored);

    // Centres the window on its screen and runs it modally until the user closes it.
    void showModal();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addPiece();

    QLabel* caption_ = nullptr;
    CommentView* comment_ = nullptr;
    comments::CleanedPieces pieces_;
    QTimer* filling_ = nullptr;
};
