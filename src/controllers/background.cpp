#include "controllers/background.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace veltrix {

namespace {

// Owned by the application, so that it is waited for as the shared pool is
// when the application ends; made again for a later application (tests).
QThreadPool& waitingPool() {
  static QPointer<QThreadPool> pool;
  if (!pool) pool = new QThreadPool(QCoreApplication::instance());
  return *pool;
}

QCoro::Task<> runIn(QThreadPool& pool, std::function<void()> work) {
  auto error = std::make_shared<std::exception_ptr>();
  QFuture<void> future = QtConcurrent::run(&pool, [error, work = std::move(work)] {
    try {
      work();
    } catch (...) {
      *error = std::current_exception();
    }
  });
  auto finishing = qCoro(future).waitForFinished();
  co_await std::move(finishing);
  if (*error) std::rethrow_exception(*error);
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

void releaseInBackground(std::shared_ptr<const void> object) {
  if (!object) return;
  (void)QtConcurrent::run([object = std::move(object)]() mutable { object.reset(); });
}

}  // namespace veltrix
