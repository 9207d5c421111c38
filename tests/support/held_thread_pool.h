#pragma once
// Holds every thread of the shared thread pool until it goes: work handed to
// the pool meanwhile waits. A test sees by it that a page hands something to
// the pool instead of doing it on the UI thread. The holders are queued, not
// waited for: the pool takes its queue in order, so later work still waits
// behind them, while a thread busy with work that needs the UI thread can
// finish it (waiting for every holder to start blocked that thread for good).

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

namespace veltrix::test {

class HeldThreadPool {
 public:
  HeldThreadPool() : threads_(QThreadPool::globalInstance()->maxThreadCount()) {
    for (int i = 0; i < threads_; ++i) {
      // A holder may start after the hold ended: it shares the semaphore.
      QThreadPool::globalInstance()->start([free = free_] { free->acquire(); });
    }
  }
  ~HeldThreadPool() { free_->release(threads_); }
  HeldThreadPool(const HeldThreadPool&) = delete;
  HeldThreadPool& operator=(const HeldThreadPool&) = delete;

 private:
  int threads_;
  std::shared_ptr<QSemaphore> free_ = std::make_shared<QSemaphore>();
};

}  // namespace veltrix::test
