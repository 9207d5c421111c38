#pragma once
// Holds every thread of the shared thread pool until it goes: work handed to
// the pool meanwhile waits. A test sees by it that a page hands something to
// the pool instead of doing it on the UI thread.

#include <QSemaphore>
#include <QThreadPool>

namespace veltrix::test {

class HeldThreadPool {
 public:
  HeldThreadPool() : threads_(QThreadPool::globalInstance()->maxThreadCount()) {
    for (int i = 0; i < threads_; ++i) {
      QThreadPool::globalInstance()->start([this] {
        started_.release();
        free_.acquire();
      });
    }
    started_.acquire(threads_);
  }
  ~HeldThreadPool() { free_.release(threads_); }
  HeldThreadPool(const HeldThreadPool&) = delete;
  HeldThreadPool& operator=(const HeldThreadPool&) = delete;

 private:
  int threads_;
  QSemaphore started_;
  QSemaphore free_;
};

}  // namespace veltrix::test
