/*
 * Runs blocking work on thread pools and hands the caller a coroutine that resumes once it is
 * done. What the work throws is caught on the pool thread, kept in a shared slot and rethrown to
 * whoever awaits. Shutdown is cooperative: a flag is raised, work that polls it leaves by
 * exception, and the final wait drains both pools before lowering the flag.
 */
#include "controllers/background.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <atomic>

namespace veltrix {

namespace {

std::atomic<bool>& ending() {
  static std::atomic<bool> flag{false};
  return flag;
}

// Owned by the application, so that it is waited for as the shared pool is
// when the application ends; made again for a later application (tests).
QPointer<QThreadPool>& waitingPoolSlot() {
  static QPointer<QThreadPool> pool;
  return pool;
}
QThreadPool& waitingPool() {
  QPointer<QThreadPool>& pool = waitingPoolSlot();
  if (!pool) pool = new QThreadPool(QCoreApplication::instance());
  return *pool;
}

// Starts `work` on `pool`; what it throws is kept in `error`.
QFuture<void> start(QThreadPool& pool, std::function<void()> work, std::shared_ptr<std::exception_ptr> error) {
  return QtConcurrent::run(&pool, [error = std::move(error), work = std::move(work)] {
    try {
      work();
    } catch (...) {
      *error = std::current_exception();
    }
  });
}

QCoro::Task<> finish(QFuture<void> future, std::shared_ptr<std::exception_ptr> error) {
  auto finishing = qCoro(future).waitForFinished();
  co_await std::move(finishing);
  // Read only after the future has finished, so the slot needs no lock.
  if (*error) std::rethrow_exception(*error);
}

QCoro::Task<> runIn(QThreadPool& pool, std::function<void()> work) {
  auto error = std::make_shared<std::exception_ptr>();
  return finish(start(pool, std::move(work), error), error);
}

}  // namespace

QCoro::Task<> runInBackground(std::function<void()> work) {
  auto running = runIn(*QThreadPool::globalInstance(), std::move(work));
  co_await std::move(running);
}

QCoro::Task<> runWaitingInBackground(std::function<void()> work) {
  auto running = runIn(waitingPool(), std::move(work));
  co_await std::move(running);
}

// Not a coroutine itself: the job is queued and recorded before the task is returned, so
// waitForAll covers it even if nobody awaits.
QCoro::Task<> BackgroundJobs::run(std::function<void()> work) {
  auto error = std::make_shared<std::exception_ptr>();
  QFuture<void> future = start(*QThreadPool::globalInstance(), std::move(work), error);
  // Finished jobs are dropped here, or the list would grow with every run.
  started_.removeIf([](const QFuture<void>& job) { return job.isFinished(); });
  started_.append(future);
  return finish(std::move(future), std::move(error));
}

void BackgroundJobs::waitForAll() {
  // Failures don't surface here; they reach only the awaiter of the job's task.
  for (QFuture<void>& job : started_) job.waitForFinished();
  started_.clear();
}

void endingBackgroundWork() { ending() = true; }

void waitForBackgroundWork() {
  if (QThreadPool* pool = waitingPoolSlot()) pool->waitForDone();
  QThreadPool::globalInstance()->waitForDone();
  // A later application in this process (tests) starts afresh.
  ending() = false;
}

bool backgroundWorkIdle() {
  // Looks at the slot directly, since waitingPool() would create a pool just to be asked.
  const QThreadPool* waiting = waitingPoolSlot();
  return QThreadPool::globalInstance()->activeThreadCount() == 0 && (!waiting || waiting->activeThreadCount() == 0);
}

bool backgroundWorkEnding() { return ending(); }

void stopIfEnding() {
  if (backgroundWorkEnding()) throw BackgroundWorkEnded();
}

// If this was the last reference, the destructor runs on a pool thread instead of the caller's.
void releaseInBackground(std::shared_ptr<const void> object) {
  if (!object) return;
  (void)QtConcurrent::run([object = std::move(object)]() mutable { object.reset(); });
}

}  // namespace veltrix
