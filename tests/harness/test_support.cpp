/*
 * Lets tests wait for asynchronous work while Qt events keep running, either in a nested event
 * loop or by polling a condition, each bounded by a time limit.
 */
#include "harness/test_support.h"

#include <QElapsedTimer>

namespace veltrix::test {

bool detail::spinUntil(const bool& done, QEventLoop& loop, std::chrono::milliseconds timeout) {
  // A quit sent before exec() has no effect, so finished work must not enter the loop.
  if (done) return true;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(timeout);
  loop.exec();
  // Tells completion from timeout, since both end the loop.
  return done;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!condition()) {
    // Looks once more at the deadline, as the last round of events may have met the condition.
    if (elapsed.elapsed() >= timeout.count()) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents does not deliver deferred deletes, so deleteLater objects are destroyed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

void spinFor(std::chrono::milliseconds duration) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < duration.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace veltrix::test
