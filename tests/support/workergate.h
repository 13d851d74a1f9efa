#pragma once

#include <QSemaphore>

#include <atomic>

namespace orinote::test {

// Holds a worker thread at one point the first time it gets there, so that a
// test can look at the window while the work is half done.
class WorkerGate {
public:
    // On the worker: waits at the gate once.
    void pass()
    {
        if (passed_.exchange(true))
            return;
        reached_.release();
        // Bounded, so that a test that fails before opening the gate does
        // not leave the worker, and the window waiting for it, hanging.
        opened_.tryAcquire(1, 10000);
    }
    bool reached(int timeoutMs = 10000) { return reached_.tryAcquire(1, timeoutMs); }
    void open() { opened_.release(); }

private:
    std::atomic<bool> passed_{false};
    QSemaphore reached_;
    QSemaphore opened_;
};

}  // namespace orinote::test
