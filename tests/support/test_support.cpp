#include "support/test_support.h"

#include "optional/optional_module.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <mutex>

namespace veltrix::test {

bool detail::spinUntil(const bool& done, QEventLoop& loop, std::chrono::milliseconds timeout) {
  if (done) return true;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(timeout);
  loop.exec();
  return done;
}

void findOptionalModuleInTheBuild() { OptionalModule::lookIn({QStringLiteral(VELTRIX_PROGRAM_DIR)}); }

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!condition()) {
    if (elapsed.elapsed() >= timeout.count()) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

void spinFor(std::chrono::milliseconds duration) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < duration.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

namespace {
std::mutex& capturedMutex() {
  static std::mutex mutex;
  return mutex;
}
QStringList& captured() {
  static QStringList lines;
  return lines;
}
QStringList& capturedWarnings() {
  static QStringList lines;
  return lines;
}
}  // namespace

LogCapture::LogCapture() {
  {
    std::lock_guard lock(capturedMutex());
    captured().clear();
    capturedWarnings().clear();
  }
  // The debug lines too, which a release build writes only when asked.
  QLoggingCategory::setFilterRules(QStringLiteral("veltrix.*.debug=true"));
  previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    std::lock_guard lock(capturedMutex());
    captured() << text;
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) capturedWarnings() << text;
  });
}

LogCapture::~LogCapture() {
  qInstallMessageHandler(previous_);
  QLoggingCategory::setFilterRules(QString());
}

QStringList LogCapture::lines() {
  std::lock_guard lock(capturedMutex());
  return captured();
}

QStringList LogCapture::warnings() {
  std::lock_guard lock(capturedMutex());
  return capturedWarnings();
}

}  // namespace veltrix::test
