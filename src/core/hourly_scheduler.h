#pragma once
// Runs tasks once in each of given hours of the local clock. The scheduler
// looks at Clock::current() at every full minute; a task runs at the first
// look that falls in one of its hours, unless it already ran through the
// scheduler in that same hour.

#include <QDate>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace veltrix {

class HourlyScheduler {
 public:
  HourlyScheduler();
  ~HourlyScheduler();
  HourlyScheduler(const HourlyScheduler&) = delete;
  HourlyScheduler& operator=(const HourlyScheduler&) = delete;

  // Adds a task for the local hours given (0 to 23; others are ignored) and
  // starts looking at the clock. An escaping exception goes to the
  // application-wide handler.
  void schedule(std::vector<int> hours, std::function<void()> task);

  // One look at the clock: runs the tasks due now. The minute timer calls it.
  void tick();

  // The time from now to the next full minute of the clock.
  static std::chrono::milliseconds untilNextMinute();

 private:
  struct Job {
    std::vector<int> hours;
    std::function<void()> task;
    QDate lastDate;
    int lastHour = -1;
  };
  void arm();

  std::vector<std::shared_ptr<Job>> jobs_;
  std::unique_ptr<QTimer> timer_;
};

}  // namespace veltrix
