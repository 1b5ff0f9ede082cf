#include "shell/CommentViewer.h"

#include "results/ResultTexts.h"
#include "shell/Twips.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>

CommentViewer::CommentViewer(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(texts::ViewerCaption);
    setModal(true);
    setFixedSize(twips(5775), twips(2445));

    caption_ = new QLabel(texts::ViewerLabelStart, this);
    caption_->setObjectName(QStringLiteral("Label1"));
    // As wide as the text box below it, so that a long nickname still fits; one text line high.
    caption_->setGeometry(twips(240), twips(240), twips(5295), 17);

    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName(QStringLiteral("Text1"));
    comment_->setGeometry(twipsRect(240, 600, 5295, 1575));
    // Lines wrap at the box's width; only a vertical scroll bar, as the box was designed.
    comment_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    comment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    comment_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    comment_->setReadOnly(true);
}

void CommentViewer::setCaption(const QString& caption) {
    caption_->setText(caption);
}

void CommentViewer::setComment(const QString& comment) {
    comment_->setPlainText(comment);
}

void CommentViewer::showEvent(QShowEvent* event) {
    // A null icon would fall back to the program's; a transparent one shows none.
    QPixmap none(16, 16);
    none.fill(Qt::transparent);
    setWindowIcon(QIcon(none));
    QDialog::showEvent(event);
}

void CommentViewer::showModal() {
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    exec();
}
