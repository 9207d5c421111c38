#include "support/test_support.h"

#include "optional/optional_module.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <mutex>
#include <thread>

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

bool waitUntil(const std::function<bool()>& condition) {
  // What another thread changes posts no event here: the condition is read
  // again at least this often. Between looks the thread sleeps until an
  // event comes, leaving the cores to the work it waits for.
  constexpr auto kLookEvery = 5ms;
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer look;
  look.start(kLookEvery);
  while (!condition()) {
    if (elapsed.elapsed() >= std::chrono::milliseconds(kWaitLimit).count()) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

namespace {
// Runs the event loop for the spell, whatever happens in it.
void runEventsFor(std::chrono::milliseconds spell) {
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer::singleShot(spell, [] {});
  while (elapsed.elapsed() < spell.count()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
}  // namespace

void passAQuietSpell() { runEventsFor(200ms); }

void letSecondsPass() { runEventsFor(2s); }

void holdThisThreadAMoment() {
  constexpr auto kMoment = 200ms;
  std::this_thread::sleep_for(kMoment);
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
