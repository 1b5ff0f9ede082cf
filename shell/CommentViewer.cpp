#include "shell/CommentViewer.h"

#include "results/ResultTexts.h"
#include "shell/Twips.h"

#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Stored characters cleaned and put in at a time: a few milliseconds' work.
constexpr qsizetype kPieceLength = 256 * 1024;
// The view lays each block out whole, so one line of megabytes would hold the window for
// seconds: a longer line goes in as several blocks.
constexpr qsizetype kBlockLength = 4096;
// The user state of a block that goes on with the line of the block above.
constexpr int kGoesOn = 1;

} // namespace

// A read-only text view whose copies join the blocks of a long line again.
class CommentView : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Puts `text` at the end: CR LF, CR and LF break lines; a line longer than a block goes on
    // in a block marked as such, never between the halves of a character.
    void append(QStringView text) {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        cursor.beginEditBlock();
        qsizetype line = cursor.block().length() - 1;
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\r' || c == u'\n') {
                line = 0;
                continue;
            }
            if (line >= kBlockLength && !c.isLowSurrogate()) {
                cursor.insertText(text.sliced(start, i - start).toString());
                cursor.insertBlock();
                cursor.block().setUserState(kGoesOn);
                start = i;
                line = 0;
            }
            ++line;
        }
        cursor.insertText(text.sliced(start).toString());
        cursor.endEditBlock();
    }

protected:
    QMimeData* createMimeDataFromSelection() const override {
        const QTextCursor selection = textCursor();
        const QString selected = selection.selectedText();
        // The selection holds a paragraph separator where one block ends and the next begins.
        QTextBlock block = document()->findBlock(selection.selectionStart());
        QString text;
        text.reserve(selected.size());
        for (QChar c : selected) {
            if (c != QChar::ParagraphSeparator) {
                text += c;
                continue;
            }
            block = block.next();
            if (block.userState() != kGoesOn)
                text += u'\n';
        }
        auto* data = new QMimeData;
        data->setText(text);
        return data;
    }
};

CommentViewer::CommentViewer(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(texts::ViewerCaption);
    setModal(true);

    caption_ = new QLabel(texts::ViewerLabelStart, this);
    caption_->setObjectName(QStringLiteral("Label1"));

    comment_ = new CommentView(this);
    comment_->setObjectName(QStringLiteral("Text1"));
    // The designed box is the least that reads well; the window grows as the user pulls it.
    comment_->setMinimumSize(twips(5295), twips(1575));
    // Lines wrap at the box's width; only a vertical scroll bar, as the box was designed.
    comment_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    comment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    comment_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    comment_->setReadOnly(true);
    comment_->setUndoRedoEnabled(false);

    // The caption keeps one line, so its whole text sets the least width: a long nickname widens
    // the window rather than being cut.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(twips(240), twips(240), twips(240), twips(270));
    layout->setSpacing(twips(105));
    layout->addWidget(caption_);
    layout->addWidget(comment_, 1);
    resize(twips(5775), twips(2445));

    filling_ = new QTimer(this);
    filling_->setInterval(0);
    connect(filling_, &QTimer::timeout, this, &CommentViewer::addPiece);
}

void CommentViewer::setCaption(const QString& caption) {
    caption_->setText(caption);
}

void CommentViewer::setComment(const QString& stored) {
    comment_->clear();
    pieces_ = comments::CleanedPieces(stored);
    // Most comments are in at once.
    addPiece();
}

void CommentViewer::addPiece() {
    if (!pieces_.atEnd())
        comment_->append(pieces_.next(kPieceLength));
    if (pieces_.atEnd())
        filling_->stop();
    else if (!filling_->isActive())
        filling_->start();
}

void CommentViewer::showEvent(QShowEvent* event) {
    // A null icon would fall back to the program's; a transparent one shows none.
    QPixmap none(16, 16);
    none.fill(Qt::transparent);
    setWindowIcon(QIcon(none));
    QDialog::showEvent(event);
}

void CommentViewer::showModal() {
    // A longer caption than before may widen the window: centred at the size it shows with.
    layout()->activate();
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    exec();
}
