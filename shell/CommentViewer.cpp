#include "shell/CommentViewer.h"

#include "results/ResultTexts.h"
#include "shell/Twips.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>

Form4::Form4(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(texts::ViewerCaption);
    setModal(true);
    setFixedSize(twips(5775), twips(2445));

    Label1 = new QLabel(texts::ViewerLabelStart, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // As wide as the text box below it, so that a long nickname still fits; one text line high.
    Label1->setGeometry(twips(240), twips(240), twips(5295), 17);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(240, 600, 5295, 1575));
    // Lines wrap at the box's width; only a vertical scroll bar, as the box was designed.
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setReadOnly(true);
}

void Form4::Form_Load() {
    // A null icon would fall back to the program's; a transparent one shows none.
    QPixmap none(16, 16);
    none.fill(Qt::transparent);
    setWindowIcon(QIcon(none));
}

void Form4::showEvent(QShowEvent* event) {
    Form_Load();
    QDialog::showEvent(event);
}

void Form4::showModal() {
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    exec();
}
