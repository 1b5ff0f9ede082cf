// Form1: a collection run in the window, the summary and the resets.
#include "shell/MainWindow.h"

#include "collect/CollectionRun.h"
#include "collect/Messages.h"
#include "collect/Summary.h"
#include "shell/MessageBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void Form1::connectRun() {
    // The window owns the run. Check4's toggles reach the run at once, even during a run, besides
    // being passed at each start.
    run = new CollectionRun(this);
    run->setObjectName(QStringLiteral("CollectionRun"));
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Check4, &QCheckBox::toggled, run, &CollectionRun::setDropAnonymous);
    connect(run, &CollectionRun::itemPageRequested, this, &Form1::itemPageRequested);
    connect(run, &CollectionRun::ratingPageRequested, this,
            [this](const CollectionRun::Item& item) {
                // The title piece kept here is passed back into the next start in Command1_Click.
                TitlePiece = item.titlePiece;
                ItemTitle = item.title;
            });
    connect(run, &CollectionRun::finished, this, &Form1::runFinished);
    connect(run, &CollectionRun::stopped, this, &Form1::runStopped);
}

void Form1::setSummary(const SummaryTexts& texts) {
    sp->setText(texts.sp);
    xxfw->setText(texts.xxfw);
    yh->setText(texts.yh);
    hp2->setText(texts.hp2);
    zp2->setText(texts.zp2);
    cp2->setText(texts.cp2);
}

void Form1::setInputEnabled(bool enabled) {
    Command1->setEnabled(enabled);
    Text1->setEnabled(enabled);
}

// Clears the buyers, the three counts, the item id, the summary, the advice label and the list. It
// leaves the link box and page box alone; csh2 resets those.
void Form1::csh() {
    BuyerNames.clear();
    GoodCount = 0;
    NeutralCount = 0;
    BadCount = 0;
    ItemId.clear();
    setSummary(resetSummaryTexts());
    jy->setText(BuyingAdviceText);
    resultList->Clear();
}

void Form1::cancelRun() {
    if (!run->isRunning())
        return;
    // Input is unlocked here directly, and only when a run was in flight.
    run->cancel();
    setInputEnabled(true);
}

void Form1::csh2() {
    // The run is cancelled before clearing, so no run is still going once the collection is reset.
    cancelRun();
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
    // Uses the page box's text and the list's row count alongside the accumulated counts.
    setSummary(runSummaryTexts(ItemTitle, Text6->text(), resultList->Count(), GoodCount,
                               NeutralCount, BadCount));
}

void Form1::Command1_Click() {
    run->start({Text1->text(), Text6->text(), Check4->isChecked(), TitlePiece});
}

void Form1::itemPageRequested(const CollectionRun::Item& item) {
    // A new item clears the previous collection before input is locked. Every market other than
    // Taobao gets the Tmall status text.
    csh();
    setInputEnabled(false);
    setStatusText(item.market == links::Market::Taobao ? texts::StatusTaobaoItem
                                                       : texts::StatusTmallItem);
    ItemId = item.itemId;
}

void Form1::runFinished(const CollectionRun::Result& result) {
    // Results are added onto what is held and the rows go on top of the list, so successive runs
    // accumulate until csh clears them.
    BuyerNames += result.buyerNames;
    GoodCount += result.good;
    NeutralCount += result.neutral;
    BadCount += result.bad;
    resultList->insertTop(result.rows);
    ShowSummary();
    setInputEnabled(true);
}

void Form1::runStopped(const CollectionRun::Stop& stop) {
    switch (stop.kind) {
    // A refusal only shows its message; the input stays locked and the collection stays.
    case CollectionRun::StopKind::Refused:
        MessageBox::show(this, texts::MessageTitle, stop.message, MessageBox::Icon::Information);
        return;
    case CollectionRun::StopKind::NoRatings:
        MessageBox::show(this, texts::MessageTitle, stop.message, MessageBox::Icon::Information);
        // With no ratings, the input is unlocked and the collection cleared.
        setInputEnabled(true);
        csh();
        return;
    case CollectionRun::StopKind::Failed:
        // A failure falls through to the common ending: an optional clear, the status, unlocked
        // input, then a warning.
        break;
    }
    if (stop.resetsCollection)
        csh();
    setStatusText(stop.status);
    setInputEnabled(true);
    MessageBox::show(this, texts::MessageTitle, stop.message, MessageBox::Icon::Warning);
}
