// Form1: the page box Text6 and its spinner VScroll1.
#include "shell/MainWindow.h"

#include "collect/Messages.h"
#include "collect/PageNumber.h"
#include "shell/MessageBox.h"

#include <QLineEdit>
#include <QScrollBar>

#include <limits>

// The spinner holds the negated page number: its upper arrow lowers the value, which raises
// the page, and its lowest page 1 is the value -1.
void Form1::connectPageBox() {
    VScroll1->setRange(-std::numeric_limits<int>::max(), -1);
    VScroll1->setSingleStep(1);
    VScroll1->setPageStep(1);
    VScroll1->setValue(-1);
    connect(Text6, &QLineEdit::textChanged, this, &Form1::Text6_Change);
    connect(VScroll1, &QScrollBar::valueChanged, this, &Form1::VScroll1_Change);
}

void Form1::Text6_Change() {
    if (pagenumber::isNumeric(Text6->text()))
        return;
    Text6->setText(QStringLiteral("1"));
    MessageBox::show(this, texts::MessageTitle, texts::NotANumber, MessageBox::Icon::Warning);
}

void Form1::VScroll1_Change() {
    Text6->setText(QString::number(-qint64(VScroll1->value())));
}
