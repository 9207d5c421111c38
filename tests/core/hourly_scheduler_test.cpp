/*
 * Steps a hand-set clock through local times and calls the scheduler's tick by hand, so days of
 * scheduling are checked without waiting. The fixture installs its clock as the shared current one
 * and takes it out after each test. The clock has to be set before each tick, since the tick acts
 * on the current time.
 */
#include "core/hourly_scheduler.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/clock.h"

using namespace veltrix;

namespace {

// Local time, because the hours given to the scheduler are hours of the local day.
QDateTime local(int day, int hour, int minute, int second = 0, int ms = 0) {
  return QDateTime(QDate(2024, 6, day), QTime(hour, minute, second, ms), Qt::LocalTime);
}

std::int64_t microsOf(const QDateTime& time) { return time.toMSecsSinceEpoch() * 1000; }

class HourlySchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::setCurrent(clock_); }
  void TearDown() override { Clock::setCurrent(nullptr); }

  // Starts a scheduler at `start` and looks at every full minute until `end`;
  // returns the local times at which the task ran.
  std::vector<QString> runsBetween(const QDateTime& start, const QDateTime& end,
                                   std::vector<int> hours = {7, 8, 10, 14}) {
    clock_->setUtcMicros(microsOf(start));
    HourlyScheduler scheduler;
    std::vector<QString> runs;
    scheduler.schedule(std::move(hours), [&] {
      runs.push_back(QDateTime::fromMSecsSinceEpoch(clock_->nowUtcMicros() / 1000).toString("d HH:mm"));
    });
    // From 07:30:20 the first tick comes 40 s later, at 07:31; a start on a full minute gets its
    // first tick one minute later, not at once.
    QDateTime minute = start.addMSecs(HourlyScheduler::untilNextMinute().count());
    for (; minute <= end; minute = minute.addSecs(60)) {
      clock_->setUtcMicros(microsOf(minute));
      scheduler.tick();
    }
    return runs;
  }

  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
};

}  // namespace

TEST_F(HourlySchedulerTest, StartedWithinAGivenHourRunsAtTheNextMinuteThenOnTheHours) {
  EXPECT_EQ(runsBetween(local(3, 7, 30, 20), local(4, 8, 30)),
            (std::vector<QString>{"3 07:31", "3 08:00", "3 10:00", "3 14:00", "4 07:00", "4 08:00"}));
}

TEST_F(HourlySchedulerTest, StartedOutsideTheHoursWaitsForTheNextOne) {
  EXPECT_EQ(runsBetween(local(3, 9, 0), local(3, 23, 59)), (std::vector<QString>{"3 10:00", "3 14:00"}));
}

TEST_F(HourlySchedulerTest, MissedMinutesCatchUpWithinTheHourOnly) {
  clock_->setUtcMicros(microsOf(local(3, 6, 50)));
  HourlyScheduler scheduler;
  int runs = 0;
  // 25 and -1 name no hour of the day and must add no run.
  scheduler.schedule({7, 8, 25, -1}, [&] { ++runs; });
  // The machine sleeps from 06:50 to 07:42, then to 09:05.
  for (const auto& at : {local(3, 7, 42), local(3, 7, 43), local(3, 9, 5), local(3, 10, 0)}) {
    clock_->setUtcMicros(microsOf(at));
    scheduler.tick();
  }
  // Only 07:42 counts: 07:43 is in an hour already served, hour 8 was slept through, and 9 and 10
  // are not listed.
  EXPECT_EQ(runs, 1);
  // The same hour on the next day runs again.
  clock_->setUtcMicros(microsOf(local(4, 7, 59)));
  scheduler.tick();
  EXPECT_EQ(runs, 2);
}

TEST_F(HourlySchedulerTest, TheTimerAimsAtTheNextFullMinute) {
  // 20.250 s into the minute leaves 60,000 - 20,250 = 39,750 ms; exactly on a minute the answer is
  // a full 60,000, not zero.
  clock_->setUtcMicros(microsOf(local(3, 7, 30, 20, 250)));
  EXPECT_EQ(HourlyScheduler::untilNextMinute().count(), 39'750);
  clock_->setUtcMicros(microsOf(local(3, 7, 31)));
  EXPECT_EQ(HourlyScheduler::untilNextMinute().count(), 60'000);
}
