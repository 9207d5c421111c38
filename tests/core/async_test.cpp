/*
 * Runs coroutines that finish after a short timer delay in two ways: runTask waits for the result
 * or exception, while spawn does not wait and sends a failure to the installed handler. The
 * handler and the wait policy are shared state, so a test that changes either puts the old one
 * back before it ends.
 */
#include "core/async.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include "support/test_support.h"

using namespace veltrix;
using namespace veltrix::test;

namespace {

// The timer lives in the coroutine frame, so it survives the suspension and is destroyed once the
// value is returned.
QCoro::Task<int> delayedValue(int value, std::chrono::milliseconds delay) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(delay);
  co_await timer;
  co_return value;
}

// Awaiting first means the exception is raised after control has gone back to the caller.
QCoro::Task<> failAfter(std::chrono::milliseconds delay, const char* message) {
  co_await delayedValue(0, delay);
  throw std::runtime_error(message);
}

// Restores the replaced handler at scope end. Declare it after the locals its handler captures by
// reference, so that it is destroyed before them.
struct HandlerGuard {
  explicit HandlerGuard(UncaughtErrorHandler h) : previous(setUncaughtErrorHandler(std::move(h))) {}
  ~HandlerGuard() { setUncaughtErrorHandler(previous); }
  UncaughtErrorHandler previous;
};

}  // namespace

TEST(RunTask, ReturnsValueOfSuspendingTask) { EXPECT_EQ(runTask(delayedValue(7, 10ms)), 7); }

TEST(RunTask, RethrowsTaskException) {
  EXPECT_THROW(
      {
        try {
          runTask(failAfter(5ms, "boom"));
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "boom");
          // Rethrown so that EXPECT_THROW still sees the exception after its text is checked.
          throw;
        }
      },
      std::runtime_error);
}

// The limit itself, made short for its own test.
TEST(RunTask, TimesOutInsteadOfHanging) {
  EXPECT_THROW(detail::runTaskWithin(delayedValue(1, 2000ms), 50ms), TaskTimeout);
}

// A benchmark's policy: no limit, a line now and then while the work goes
// on. The work here outlasts the short limit above many times over.
TEST(RunTask, WithoutALimitAWaitLastsAsLongAsTheWorkAndSaysItStillWaits) {
  const WaitPolicy benchmarks{std::nullopt, 20ms};
  testing::internal::CaptureStderr();
  EXPECT_EQ(detail::runTaskUnder(delayedValue(7, 400ms), benchmarks), 7);
  const WaitPolicy tests = waitPolicy();
  setWaitPolicy(benchmarks);
  QElapsedTimer clock;
  clock.start();
  const bool came = waitUntil([&] { return clock.elapsed() >= 400; });
  setWaitPolicy(tests);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(came);
  // Two waits of 400 ms at 20 ms a line leave wide room above the two lines asked for.
  EXPECT_GE(QString::fromStdString(said).count(QStringLiteral("still waiting after")), 2) << said;
  EXPECT_EQ(waitPolicy().limit, std::chrono::milliseconds(kWaitLimit)) << "a test's waits keep the tests' limit";
}

TEST(Spawn, ExceptionReachesHandlerOnce) {
  std::vector<QString> seen;
  HandlerGuard guard([&](std::exception_ptr e) { seen.push_back(describeError(e)); });
  spawn(failAfter(5ms, "spawned failure"));
  EXPECT_TRUE(seen.empty()) << "the task must still be running";
  ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
  // Gives a second report time to arrive before the count is checked.
  passAQuietSpell();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.front(), QStringLiteral("spawned failure"));
}

TEST(Spawn, SynchronousFailureAlsoReachesHandler) {
  int calls = 0;
  HandlerGuard guard([&](std::exception_ptr) { ++calls; });
  // The unreachable co_return makes the lambda a coroutine, so the exception is kept in the task
  // instead of leaving failNow().
  auto failNow = []() -> QCoro::Task<> {
    throw std::logic_error("at once");
    co_return;
  };
  spawn(failNow());
  EXPECT_EQ(calls, 1);
}

TEST(Spawn, ThrowingHandlerDoesNotEscape) {
  HandlerGuard guard([](std::exception_ptr) { throw std::runtime_error("handler broke"); });
  EXPECT_NO_THROW(reportUncaughtError(std::make_exception_ptr(std::runtime_error("x"))));
}

TEST(Spawn, SuccessfulTaskCompletesWithoutHandler) {
  int calls = 0;
  bool finished = false;
  HandlerGuard guard([&](std::exception_ptr) { ++calls; });
  auto work = [](bool* flag) -> QCoro::Task<> {
    co_await delayedValue(0, 5ms);
    *flag = true;
  };
  spawn(work(&finished));
  ASSERT_TRUE(waitUntil([&] { return finished; }));
  EXPECT_EQ(calls, 0);
}
