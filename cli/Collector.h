// One collector's work: a run of the item, or its stored ratings, written as the options ask.
#pragma once

#include "app/ItemCollector.h"
#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "net/Fetch.h"

#include <QObject>
#include <QTimer>

#include <memory>

class Collector : public QObject {
    Q_OBJECT
public:
    explicit Collector(const CollectOptions& options, QObject* parent = nullptr);
    ~Collector() override;

    // Begins the work; finished() follows, from the event loop.
    void start();

Q_SIGNALS:
    void finished(int status);

private:
    // Reads the session the options name; false when it is refused.
    bool takeSessionFile();
    void libraryOpened(bool saving, const std::optional<library::Problem>& problem);
    // Starts the run once the session the window keeps is read.
    void startWithStoredSession();
    void startRun();
    void showPage(qint64 page, qint64 ratings);
    void runEnded(const RunEnd& end, const ItemCollector::RunSummary& summary);
    void finish(int status);

    CollectOptions options_;
    // Gone after the collector, with the transfers it still runs.
    fetch::Fetcher fetcher_;
    std::unique_ptr<Library> library_;
    ItemCollector* collector_ = nullptr;
    QTimer interruptCheck_;
    int status_ = 0;
};
