#include "support/test_support.h"

#include "optional/optional_module.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

namespace veltrix::test {

namespace {
WaitPolicy& policySlot() {
  static WaitPolicy policy;
  return policy;
}

// Says on stderr, as often as the policy asks, that a wait goes on; the
// work it waits for may be long, and a silent run looks hung.
class WaitProgress {
 public:
  explicit WaitProgress(const WaitPolicy& policy) : every_(policy.progressEvery) { elapsed_.start(); }
  void tell() {
    if (!every_ || elapsed_.elapsed() - toldAt_ < every_->count()) return;
    toldAt_ = elapsed_.elapsed();
    std::cerr << "still waiting after " << toldAt_ / 1000 << " s" << std::endl;
  }
  bool pastLimit(const WaitPolicy& policy) const { return policy.limit && elapsed_.elapsed() >= policy.limit->count(); }

 private:
  std::optional<std::chrono::milliseconds> every_;
  QElapsedTimer elapsed_;
  qint64 toldAt_ = 0;
};
}  // namespace

void setWaitPolicy(const WaitPolicy& policy) { policySlot() = policy; }

const WaitPolicy& waitPolicy() { return policySlot(); }

bool detail::spinUntil(const bool& done, QEventLoop& loop, const WaitPolicy& policy) {
  if (done) return true;
  WaitProgress progress(policy);
  // The loop ends at the limit, and wakes to say it still waits.
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  if (policy.limit) limit.start(*policy.limit);
  QTimer tell;
  QObject::connect(&tell, &QTimer::timeout, &loop, [&progress] { progress.tell(); });
  if (policy.progressEvery) tell.start(*policy.progressEvery);
  loop.exec();
  return done;
}

void findOptionalModuleInTheBuild() { OptionalModule::lookIn({QStringLiteral(VELTRIX_PROGRAM_DIR)}); }

bool waitUntil(const std::function<bool()>& condition) {
  // What another thread changes posts no event here: the condition is read
  // again at least this often. Between looks the thread sleeps until an
  // event comes, leaving the cores to the work it waits for.
  constexpr auto kLookEvery = 5ms;
  const WaitPolicy& policy = waitPolicy();
  WaitProgress progress(policy);
  QTimer look;
  look.start(kLookEvery);
  while (!condition()) {
    if (progress.pastLimit(policy)) return condition();
    progress.tell();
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
