/*
 * Keeps the pause range between pages in QSettings and lets the user edit it. loadPacing and
 * savePacing both clamp each bound into 1 to 120 seconds and put the lower one first. PacingDialog
 * fills two spin boxes from loadPacing, keeps them from crossing while the user edits, and saves
 * only when the user confirms.
 */
#include "shell/Pacing.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSettings>
#include <QSpinBox>

#include <algorithm>

namespace {
const QString kMinKey = QStringLiteral("pacing/minSeconds");
const QString kMaxKey = QStringLiteral("pacing/maxSeconds");

// Example: 0 becomes 1 and 300 becomes 120.
int bounded(int seconds) {
    return std::clamp(seconds, MinPauseSeconds, MaxPauseSeconds);
}
} // namespace

Pacing loadPacing() {
    const QSettings settings;
    const Pacing defaults;
    // A missing key gives the default; a stored value that is not a number reads as 0 and is
    // clamped to 1.
    const int low = bounded(settings.value(kMinKey, defaults.minSeconds).toInt());
    const int high = bounded(settings.value(kMaxKey, defaults.maxSeconds).toInt());
    // Stored bounds in the wrong order, such as 90 and 30, come back as 30 and 90.
    return {std::min(low, high), std::max(low, high)};
}

void savePacing(const Pacing& pacing) {
    QSettings settings;
    settings.setValue(kMinKey, bounded(std::min(pacing.minSeconds, pacing.maxSeconds)));
    settings.setValue(kMaxKey, bounded(std::max(pacing.minSeconds, pacing.maxSeconds)));
}

PacingDialog::PacingDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("PacingDialog"));
    setWindowTitle(QStringLiteral("采集间隔设置"));
    auto* layout = new QFormLayout(this);
    auto spin = [this](const char* name) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(MinPauseSeconds, MaxPauseSeconds);
        box->setSuffix(QStringLiteral(" 秒"));
        return box;
    };
    lower_ = spin("minSeconds");
    upper_ = spin("maxSeconds");
    layout->addRow(QStringLiteral("最短间隔:"), lower_);
    layout->addRow(QStringLiteral("最长间隔:"), upper_);
    // The upper bound never falls below the lower one.
    connect(lower_, &QSpinBox::valueChanged, upper_, [this](int low) {
        // Each handler moves the other box only when the two cross. The other box's own
        // valueChanged then finds them equal and changes nothing, so the pair cannot loop.
        if (upper_->value() < low)
            upper_->setValue(low);
    });
    connect(upper_, &QSpinBox::valueChanged, lower_, [this](int high) {
        if (lower_->value() > high)
            lower_->setValue(high);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void PacingDialog::editPacing() {
    const Pacing pacing = loadPacing();
    lower_->setValue(pacing.minSeconds);
    upper_->setValue(pacing.maxSeconds);
    // Cancel leaves the stored range as it was; the next editPacing reloads the boxes from the
    // settings.
    if (exec() == QDialog::Accepted)
        savePacing({lower_->value(), upper_->value()});
}
