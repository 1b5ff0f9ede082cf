/*
 * Feeds ratings to an Analyser on a worker thread: add gathers them into batches, hand queues each
 * full batch under the mutex, and count on the worker takes and counts them. One condition
 * variable wakes both sides. The caller waits while kQueued batches are queued, and the worker
 * waits for a batch or ending_. Each end sets ending_ and joins, and the worker empties the queue
 * before it returns.
 */
#include "analysis/AnalyserThread.h"

namespace analysis {

namespace {

constexpr qsizetype kBatch = 1000;
constexpr size_t kQueued = 4;

} // namespace

// thread_ is declared last, so the worker starts only after every other member is built.
AnalyserThread::AnalyserThread() : thread_([this] { count(); }) {
    batch_.reserve(kBatch);
}

AnalyserThread::~AnalyserThread() {
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void AnalyserThread::add(const Rating& rating) {
    batch_.append(rating);
    if (batch_.size() < kBatch)
        return;
    hand(std::move(batch_));
    batch_ = {};
    batch_.reserve(kBatch);
}

void AnalyserThread::hand(QList<Rating> batch) {
    std::unique_lock lock(mutex_);
    // At most kQueued batches wait, plus the one the worker is counting.
    changed_.wait(lock, [this] { return queue_.size() < kQueued; });
    queue_.push_back(std::move(batch));
    lock.unlock();
    changed_.notify_all();
}

Analysis AnalyserThread::result() {
    if (!batch_.isEmpty())
        hand(std::move(batch_));
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    // analyser_ is read only after the worker has ended.
    thread_.join();
    return analyser_.result();
}

void AnalyserThread::count() {
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !queue_.empty() || ending_; });
        // Reached only once ending_ is set, so every queued batch has been counted.
        if (queue_.empty())
            return;
        const QList<Rating> batch = std::move(queue_.front());
        queue_.pop_front();
        // Unlocked before counting so the caller can hand the next batch meanwhile; the notify
        // wakes a caller held by a full queue.
        lock.unlock();
        changed_.notify_all();
        for (const Rating& r : batch)
            analyser_.add(r);
    }
}

} // namespace analysis
