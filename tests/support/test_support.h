#pragma once
// Helpers shared by the tests: running coroutines to completion, waiting on
// the event loop, and a temporary folder per test.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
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

struct TaskTimeout : std::runtime_error {
  TaskTimeout() : std::runtime_error("task did not finish in time") {}
};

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

// Spins the event loop until done or the deadline; true when done.
bool spinUntil(const bool& done, QEventLoop& loop, std::chrono::milliseconds timeout);
}  // namespace detail

// Runs a task on the event loop until it finishes; returns its value or
// rethrows its exception. Throws TaskTimeout past the time limit (the task
// is then abandoned, not cancelled).
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = 30s) {
  QEventLoop loop;
  auto out = std::make_shared<detail::TaskOutcome<T>>();
  detail::drive(std::move(task), out, QPointer<QEventLoop>(&loop));
  if (!detail::spinUntil(out->done, loop, timeout)) throw TaskTimeout();
  if (out->error) std::rethrow_exception(out->error);
  if constexpr (!std::is_void_v<T>) return std::move(*out->value);
}

// Processes events until the condition holds or the time runs out. The
// limit only catches a hang: a loaded machine can take seconds for what
// usually takes milliseconds, and a passing wait returns at once anyway.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 30s);

// Processes events for the given time.
void spinFor(std::chrono::milliseconds duration);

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
