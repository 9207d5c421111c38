#pragma once
// Helpers shared by the tests and benchmarks: running coroutines to
// completion and waiting on the event loop, within the one limit of every
// wait; the quiet spell of a check that something does not happen; gates
// that hold a test double back; and a temporary folder per test.

#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

#include "core/async.h"

namespace veltrix::test {

using namespace std::chrono_literals;

// The one limit of every wait in the tests and the benchmarks. It only
// catches a hang: a wait returns as soon as what it waits for has happened,
// and a loaded machine (test processes side by side, the sanitizer build,
// other work beside them) can take a minute for what usually takes
// milliseconds. Below ctest's limit of a test (300 s), so that a hang fails
// with its wait's own message rather than as a killed process.
inline constexpr std::chrono::seconds kWaitLimit{180};
// The same in milliseconds, for Qt's blocking waits.
inline constexpr int kWaitLimitMs = int(std::chrono::milliseconds(kWaitLimit).count());

// Whether this build runs under AddressSanitizer. A client it starts is
// several times slower, so the tests that start the built client start
// fewer of them there, within the tests' time limit.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRIX_TESTS_SANITIZED
#endif
#endif
#ifdef VELTRIX_TESTS_SANITIZED
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

struct TaskTimeout : std::runtime_error {
  TaskTimeout() : std::runtime_error("task did not finish within the wait limit") {}
};

// How the waits of this process end. A test's wait fails past kWaitLimit,
// which only catches a hang; a benchmark's work takes as long as it takes
// (ten thousand items on a loaded machine can take longer than any test's
// wait), so its program waits without a limit and says now and then that it
// still waits.
struct WaitPolicy {
  std::optional<std::chrono::milliseconds> limit = kWaitLimit;  // none: wait to the end
  std::optional<std::chrono::milliseconds> progressEvery;       // a line on stderr this often
};
// The policy of every later wait of this process (runTask, waitUntil).
void setWaitPolicy(const WaitPolicy& policy);
const WaitPolicy& waitPolicy();

namespace detail {
template <typename T>
struct TaskOutcome {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
};
template <>
struct TaskOutcome<void> {
  std::exception_ptr error;
  bool done = false;
};

template <typename T>
Detached drive(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> out, QPointer<QEventLoop> loop) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      out->value.emplace(co_await std::move(task));
    }
  } catch (...) {
    out->error = std::current_exception();
  }
  out->done = true;
  if (loop) loop->quit();
}

// Spins the event loop until done or the policy's limit; true when done.
bool spinUntil(const bool& done, QEventLoop& loop, const WaitPolicy& policy);

// runTask under a policy of its own: only for the tests of the policy itself.
template <typename T>
T runTaskUnder(QCoro::Task<T> task, const WaitPolicy& policy) {
  QEventLoop loop;
  auto out = std::make_shared<TaskOutcome<T>>();
  drive(std::move(task), out, QPointer<QEventLoop>(&loop));
  if (!spinUntil(out->done, loop, policy)) throw TaskTimeout();
  if (out->error) std::rethrow_exception(out->error);
  if constexpr (!std::is_void_v<T>) return std::move(*out->value);
}

// runTask with a limit of its own: only for the test of the limit itself.
template <typename T>
T runTaskWithin(QCoro::Task<T> task, std::chrono::milliseconds limit) {
  return runTaskUnder(std::move(task), WaitPolicy{limit, std::nullopt});
}
}  // namespace detail

// Runs a task on the event loop until it finishes; returns its value or
// rethrows its exception. Throws TaskTimeout past the wait policy's limit
// (kWaitLimit in a test; the task is then abandoned, not cancelled).
template <typename T>
T runTask(QCoro::Task<T> task) {
  return detail::runTaskUnder(std::move(task), waitPolicy());
}

// Processes events until the condition holds; false when it still does not
// hold after the wait policy's limit (kWaitLimit in a test).
bool waitUntil(const std::function<bool()>& condition);

// Processes events for a short spell before a check that something did not
// happen (a request not sent, a row not delivered again): the spell it had
// to happen in. Never a limit: a loaded machine can only weaken such a
// check, never fail it. A check that can wait for what comes after the
// thing that must not happen (a later answer, a database job sent after)
// waits for that instead.
void passAQuietSpell();

// Runs the event loop for a few seconds: longer than any time of its own
// the program might keep for something to come (it used to keep a second).
// For a check that it waits for what comes, however late; not a wait for
// anything, so a loaded machine can only make it longer.
void letSecondsPass();

// Keeps the calling thread (a worker running a job the test sent) busy a
// moment, so that what the test does next (an object going, the program
// quitting) finds the jobs sent after it still queued. Not a wait for
// anything: a loaded machine can only make the test check less, never fail.
void holdThisThreadAMoment();

// Holds back what a test double does (an answer, the end of a task) until
// the test opens it: the test orders events by what it saw happen, not by
// how long each took. Opened as it goes, so nothing waits on it for ever.
class Gate {
 public:
  Gate() { promise_->start(); }
  ~Gate() { open(); }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  void open() {
    if (!isOpen()) promise_->finish();
  }
  bool isOpen() const { return future_.isFinished(); }
  // Done once the gate is open, at once when it is.
  QFuture<void> opened() const { return future_; }

 private:
  std::shared_ptr<QPromise<void>> promise_ = std::make_shared<QPromise<void>>();
  QFuture<void> future_ = promise_->future();
};

// Tests and benchmarks run from their own folders: they load the optional
// module from the build's program folder, where it is built.
void findOptionalModuleInTheBuild();

// The log lines written, from any thread, while it lives, the debug lines
// of every "veltrix." category among them.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  static QStringList lines();
  // Those written as warnings or worse, which every build writes.
  static QStringList warnings();

 private:
  QtMessageHandler previous_;
};

// A fixture with a fresh temporary folder per test.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tempDir_.isValid()); }
  QString tempPath() const { return tempDir_.path(); }
  QString tempFile(const QString& name) const { return tempDir_.filePath(name); }

 private:
  QTemporaryDir tempDir_;
};

}  // namespace veltrix::test
