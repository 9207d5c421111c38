/*
 * Checks two ways of holding back repeated calls under a string key. The throttler runs the first
 * offer at once and ignores later ones until its period is over; its tests move a manual clock, so
 * they need no real waiting. The debouncer waits for the offers to stop and runs the last one; its
 * tests use short real delays and wait for the result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/async.h"
#include "core/clock.h"
#include "core/debouncer.h"
#include "core/throttler.h"
#include "support/test_support.h"

using namespace veltrix;
using namespace veltrix::test;

namespace {

class ThrottlerTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::setCurrent(clock_); }
  void TearDown() override { Clock::setCurrent(nullptr); }
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(0, 1'000'000);
};

}  // namespace

TEST_F(ThrottlerTest, RunsAtOnceThenIgnoresTheSameKeyForThePeriod) {
  Throttler throttler;
  int disk = 0, cleanup = 0;
  auto checkDisk = [&] { ++disk; };

  EXPECT_TRUE(throttler.throttle("checkDiskSpace", 5s, checkDisk));
  EXPECT_EQ(disk, 1);  // ran synchronously, before throttle() returned
  clock_->advanceMillis(4999);
  EXPECT_FALSE(throttler.throttle("checkDiskSpace", 5s, checkDisk));
  // Another key keeps its own period.
  EXPECT_TRUE(throttler.throttle("handleRoutineExpireDelete", 10800s, [&] { ++cleanup; }));
  clock_->advanceMillis(1);
  // Runs happen at 0, 5000 and 10000 ms. The offer at 8000 is ignored and does not restart the
  // period, or the one at 10000 would be refused too.
  EXPECT_TRUE(throttler.throttle("checkDiskSpace", 5s, checkDisk));
  // The period starts when the operation ran, not at the ignored offer.
  clock_->advanceMillis(3000);
  EXPECT_FALSE(throttler.throttle("checkDiskSpace", 5s, checkDisk));
  clock_->advanceMillis(2000);
  EXPECT_TRUE(throttler.throttle("checkDiskSpace", 5s, checkDisk));
  EXPECT_EQ(disk, 3);
  EXPECT_EQ(cleanup, 1);
}

TEST_F(ThrottlerTest, AnOfferFromInsideTheOperationIsIgnored) {
  Throttler throttler;
  int runs = 0;
  std::function<void()> op = [&] {
    ++runs;
    // The key must count as used before the operation runs; otherwise this inner offer would be
    // accepted and recurse without end.
    throttler.throttle("op", 1s, op);
  };
  throttler.throttle("op", 1s, op);
  EXPECT_EQ(runs, 1);
}

TEST(Debouncer, ABurstRunsTheLastOfferOnceAfterTheQuiet) {
  Debouncer debouncer;
  std::vector<int> runs;
  // Each offer replaces the one before it under the same key, so only the closure holding i = 5
  // runs.
  for (int i = 1; i <= 5; ++i) debouncer.debounce("updateConnectionState", 400ms, [&runs, i] { runs.push_back(i); });
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(debouncer.isPending("updateConnectionState"));
  ASSERT_TRUE(waitUntil([&] { return !runs.empty(); }));
  // Nothing left pending: no second run can come.
  EXPECT_FALSE(debouncer.isPending("updateConnectionState"));
  EXPECT_EQ(runs, std::vector<int>{5});

  // The key can be offered again after it ran.
  debouncer.debounce("updateConnectionState", 10ms, [&runs] { runs.push_back(6); });
  ASSERT_TRUE(waitUntil([&] { return runs.size() == 2; }));
}

TEST(Debouncer, KeysAreIndependentAndCancelOrDestructionDropsTheRun) {
  int upload = 0, downloads = 0, dropped = 0;
  {
    Debouncer debouncer;
    debouncer.debounce("doClientDatabaseUpload", 10ms, [&] { ++upload; });
    debouncer.debounce("startForErroredAttachments", 10ms, [&] { ++downloads; });
    debouncer.debounce("cancelled", 10ms, [&] { ++dropped; });
    debouncer.cancel("cancelled");
    debouncer.cancel("never offered");
    EXPECT_FALSE(debouncer.isPending("cancelled"));
    ASSERT_TRUE(waitUntil([&] { return upload == 1 && downloads == 1; }));
    // Still pending when the block ends, so the destructor has to drop it. The counters live
    // outside the block because they are read after that.
    debouncer.debounce("doClientDatabaseUpload", 10ms, [&] { ++dropped; });
  }
  passAQuietSpell();
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(upload, 1);
}

TEST(Debouncer, AFailingOperationGoesToTheUncaughtErrorHandler) {
  QString reported;
  auto previous = setUncaughtErrorHandler([&](std::exception_ptr e) { reported = describeError(e); });
  Debouncer debouncer;
  debouncer.debounce("op", 1ms, [] { throw std::runtime_error("upload failed"); });
  // EXPECT rather than ASSERT, so that a failed wait still reaches the line that puts the old
  // handler back; the lambda refers to a local variable.
  EXPECT_TRUE(waitUntil([&] { return !reported.isEmpty(); }));
  setUncaughtErrorHandler(previous);
  EXPECT_EQ(reported, "upload failed");
}
