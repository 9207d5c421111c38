#include "controllers/background.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace veltrix {

QCoro::Task<> runInBackground(std::function<void()> work) {
  auto error = std::make_shared<std::exception_ptr>();
  QFuture<void> future = QtConcurrent::run([error, work = std::move(work)] {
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

void releaseInBackground(std::shared_ptr<const void> object) {
  if (!object) return;
  (void)QtConcurrent::run([object = std::move(object)]() mutable { object.reset(); });
}

}  // namespace veltrix
