/*
 * Lays out the summary labels in a group box by twips and fills them from SummaryTexts built by
 * the collect side. showReset, showRun and showStored all end in show(), which sets every label
 * but the advice. The advice changes only through showReset and showAdvice, so it keeps its text
 * across runs.
 */
#include "shell/SummaryPanel.h"

#include "collect/Summary.h"
#include "shell/Place.h"

#include <QGroupBox>
#include <QLabel>

SummaryPanel::SummaryPanel(QWidget* container) : QObject(container) {
    setObjectName(QStringLiteral("SummaryPanel"));
    auto* frame = place(new QGroupBox(container), "Frame3", twipsRect(120, 4800, 11175, 1095));
    // Each label may run on to where the next one on its line starts.
    auto label = [frame](const char* name, QRect rect) {
        return place(new QLabel(frame), name, textLine(rect));
    };
    item_ = label("sp", twipsRect(240, 360, 6840, 180));
    range_ = label("xxfw", twipsRect(7200, 360, 3690, 180));
    users_ = label("yh", twipsRect(240, 720, 1860, 180));
    good_ = label("hp2", twipsRect(2160, 720, 1620, 180));
    neutral_ = label("zp2", twipsRect(3840, 720, 1740, 180));
    bad_ = label("cp2", twipsRect(5640, 720, 1500, 180));
    advice_ = label("jy", twipsRect(7200, 720, 3690, 180));
    // The panel starts in its reset state, with the standard buying advice.
    showReset();
}

void SummaryPanel::showReset() {
    show(resetSummaryTexts());
    advice_->setText(BuyingAdviceText);
}

void SummaryPanel::showRun(const QString& itemTitle, const QString& pageText, qint64 users,
                           qint64 good, qint64 neutral, qint64 bad) {
    show(runSummaryTexts(itemTitle, pageText, users, good, neutral, bad));
}

void SummaryPanel::showStored(const QString& itemTitle, qint64 users, qint64 good, qint64 neutral,
                              qint64 bad) {
    SummaryTexts texts = runSummaryTexts(itemTitle, QString(), users, good, neutral, bad);
    // A stored result has no page text, so the range line is overwritten with a fixed text instead
    // of one built from a page.
    texts.range = QStringLiteral("采集范围:评价库");
    show(texts);
}

void SummaryPanel::showAdvice(const QString& advice) {
    advice_->setText(advice);
}

void SummaryPanel::show(const SummaryTexts& texts) {
    item_->setText(texts.item);
    range_->setText(texts.range);
    users_->setText(texts.users);
    good_->setText(texts.good);
    neutral_->setText(texts.neutral);
    bad_->setText(texts.bad);
}
