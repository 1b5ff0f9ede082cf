// The summary under the result list: item, page, buyers listed, the three counts and the
// buying advice.
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QWidget;
struct SummaryTexts;

class SummaryPanel : public QObject {
    Q_OBJECT
public:
    // Builds the summary frame inside `container`.
    explicit SummaryPanel(QWidget* container);

    // Every label as after a reset.
    void showReset();
    void showRun(const QString& itemTitle, const QString& pageText, qint64 users, qint64 good,
                 qint64 neutral, qint64 bad);

    // An item reopened from the ratings library: no pages were read.
    void showStored(const QString& itemTitle, qint64 users, qint64 good, qint64 neutral,
                    qint64 bad);
    void showAdvice(const QString& advice);

private:
    void show(const SummaryTexts& texts);

    QLabel* item_ = nullptr;
    QLabel* range_ = nullptr;
    QLabel* users_ = nullptr;
    QLabel* good_ = nullptr;
    QLabel* neutral_ = nullptr;
    QLabel* bad_ = nullptr;
    QLabel* advice_ = nullptr;
};
