// Counting the figures on a thread of its own while the caller goes on reading and writing the
// ratings: a library's million ratings are written and counted at once, on two cores.
#pragma once

#include "analysis/Analysis.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace analysis {

class AnalyserThread {
public:
    AnalyserThread();
    // Waits for the thread to count what it was handed; the figures are dropped.
    ~AnalyserThread();
    AnalyserThread(const AnalyserThread&) = delete;
    AnalyserThread& operator=(const AnalyserThread&) = delete;

    // Adds a rating in list order. Ratings go to the thread in batches; the caller waits while
    // the thread is a few batches behind, so that no more than those are held.
    void add(const Rating& rating);
    // The figures of the ratings added, once the thread has counted them all. Called once.
    Analysis result();

private:
    void count();
    void hand(QList<Rating> batch);

    Analyser analyser_; // the thread's alone until it ends
    QList<Rating> batch_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QList<Rating>> queue_;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace analysis
