#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>

namespace orinote {

// How far a long load or save has got, in bytes, and the user's wish to stop
// it. The work fills it on its own thread while a window reads it on another,
// so every part is atomic. A save stops only before its commit point; once
// committed() it finishes whatever is asked.
class BookProgress {
public:
    // Called on the working thread after every step forward: lets a test
    // pause the work or stop it at a chosen point.
    using Observer = std::function<void(BookProgress &)>;

    explicit BookProgress(Observer observer = {}) : observer_(std::move(observer)) {}

    qint64 done() const { return done_.load(); }
    qint64 total() const { return total_.load(); }
    bool committed() const { return committed_.load(); }
    bool stopRequested() const { return stop_.load(); }
    void requestStop() { stop_.store(true); }

    // For the work. A total may be an estimate that later steps correct.
    void addToTotal(qint64 bytes) { total_ += bytes; }
    void advance(qint64 bytes)
    {
        done_ += bytes;
        if (observer_)
            observer_(*this);
    }
    void markCommitted() { committed_.store(true); }
    // Whether the work should stop here: asked to, and not yet committed.
    bool shouldStop() const { return stop_.load() && !committed_.load(); }

private:
    Observer observer_;
    std::atomic<qint64> done_{0};
    std::atomic<qint64> total_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> committed_{false};
};

}  // namespace orinote
