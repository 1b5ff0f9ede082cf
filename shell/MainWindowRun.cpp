// Form1: the harvest at the end of a collection run, the summary and the resets.
#include "shell/MainWindow.h"

#include "collect/Messages.h"
#include "collect/Summary.h"
#include "shell/MessageBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

void Form1::setSummary(const SummaryTexts& texts) {
    sp->setText(texts.sp);
    xxfw->setText(texts.xxfw);
    yh->setText(texts.yh);
    hp2->setText(texts.hp2);
    zp2->setText(texts.zp2);
    cp2->setText(texts.cp2);
}

void Form1::csh() {
    BuyerNames.clear();
    RecordCount = 0;
    GoodCount = 0;
    NeutralCount = 0;
    BadCount = 0;
    Text2->setText(QString());
    Text3->setText(QString());
    ItemId.clear();
    SellerPiece.clear();
    SellerId.clear();
    RecordPieces.clear();
    setSummary(resetSummaryTexts());
    jy->setText(BuyingAdviceText);
    resultList->Clear();
}

void Form1::csh2() {
    csh();
    Text1->setText(QString());
    Text6->setText(QStringLiteral("1"));
    setStatusText(texts::StatusResetDone);
    MessageBox::show(this, texts::MessageTitle, texts::ResetDone, MessageBox::Icon::Information);
}

void Form1::Command2_Click() {
    csh2();
}

void Form1::ShowSummary() {
    setStatusText(texts::StatusCollected);
    setSummary(runSummaryTexts(ItemTitle, Text6->text(), resultList->Count(), GoodCount,
                               NeutralCount, BadCount));
}

void Form1::Text3_Change() {
    if (!Text3->text().isEmpty())
        hx();
}

void Form1::hx() {
    RecordCount += harvest::countRecords(Text3->text());
    Timer1->start();
}

void Form1::Timer1_Timer() {
    const harvest::Delimiters found = harvest::findDelimiters(Text3->text());
    if (found.nullMarker) {
        MessageBox::show(this, texts::MessageTitle, texts::NoRatings,
                         MessageBox::Icon::Information);
        Command1->setEnabled(true);
        Text1->setEnabled(true);
        csh();
        Timer1->stop();
        return;
    }

    const bool dropAnonymous = Check4->isChecked();
    harvest::Outcome outcome =
        harvest::harvestPage(Text3->text(), found, RecordCount, RecordPieces,
                             dropAnonymous ? harvest::Anonymous::Drop : harvest::Anonymous::Keep);
    RecordCount = 0;
    BuyerNames += outcome.buyerNames;
    GoodCount += outcome.good;
    NeutralCount += outcome.neutral;
    BadCount += outcome.bad;
    resultList->insertTop(std::move(outcome.rows));

    // Rows kept while the box was clear go now.
    if (dropAnonymous)
        resultList->removeIf(harvest::isAnonymous);

    ShowSummary();
    Command1->setEnabled(true);
    Text1->setEnabled(true);
    Timer1->stop();
}
