/*
 * Checks that a hand-set clock can stand in for the system clock and that wall time and monotonic
 * time are kept apart.
 */
#include "core/clock.h"

#include <gtest/gtest.h>

using namespace veltrix;

TEST(Clock, SystemClockIsInstalledByDefaultAndRestorable) {
  auto manual = std::make_shared<ManualClock>(1'700'000'000'000'000, 0);
  Clock::setCurrent(manual);
  EXPECT_EQ(Clock::current().nowUnixSeconds(), 1'700'000'000);
  // Moves both readings: 1500 ms adds 1,500,000 microseconds to wall time and takes the monotonic
  // count from 0 to 1500.
  manual->advanceMillis(1500);
  EXPECT_EQ(Clock::current().nowUtcMicros(), 1'700'000'001'500'000);
  EXPECT_EQ(Clock::current().monotonicMillis(), 1500);
  Clock::setCurrent(nullptr);
  EXPECT_GT(Clock::current().nowUnixSeconds(), 1'700'000'000);
}

TEST(Clock, MonotonicIsIndependentOfWallTime) {
  ManualClock clock(10'000'000, 100);
  clock.setUtcMicros(0);  // wall clock set back
  EXPECT_EQ(clock.monotonicMillis(), 100);
  SystemClock system;
  auto a = system.monotonicMillis();
  auto b = system.monotonicMillis();
  EXPECT_LE(a, b);
}
