/*
 * Runs jobs by local hour from one single-shot timer, re-armed after each tick for the next full
 * minute. Each job remembers the date and hour it last started in, which cuts an hour's many looks
 * down to one run. Jobs are held by shared pointer, so marks made through the copied list in
 * tick() persist.
 */
#include "core/hourly_scheduler.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <exception>

#include "core/async.h"
#include "core/clock.h"

namespace veltrix {

HourlyScheduler::HourlyScheduler() = default;
HourlyScheduler::~HourlyScheduler() = default;

void HourlyScheduler::schedule(std::vector<int> hours, std::function<void()> task) {
  std::erase_if(hours, [](int hour) { return hour < 0 || hour > 23; });
  auto job = std::make_shared<Job>();
  job->hours = std::move(hours);
  job->task = std::move(task);
  jobs_.push_back(std::move(job));
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    // A coarse timer may be seconds off over a minute.
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
      tick();
      // Armed after the tasks, so the wait is measured from when they finished.
      arm();
    });
    arm();
  }
}

void HourlyScheduler::arm() { timer_->start(untilNextMinute()); }

std::chrono::milliseconds HourlyScheduler::untilNextMinute() {
  const auto nowMs = Clock::current().nowUtcMicros() / 1000;
  constexpr std::int64_t minute = 60'000;
  // Offsets from UTC are whole minutes, so the local minute turns with the UTC one.
  const auto intoMinute = ((nowMs % minute) + minute) % minute;
  // At 90,500 ms intoMinute is 30,500 and the wait 29,500; exactly on a minute the wait is 60,000,
  // never 0. The double modulo covers times before 1970: -1 gives 59,999 and a wait of 1.
  return std::chrono::milliseconds(minute - intoMinute);
}

void HourlyScheduler::tick() {
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(Clock::current().nowUtcMicros() / 1000, Qt::LocalTime);
  const QDate date = local.date();
  const int hour = local.time().hour();
  // Copied: a task may schedule another one.
  const auto jobs = jobs_;
  for (const auto& job : jobs) {
    if (std::find(job->hours.begin(), job->hours.end(), hour) == job->hours.end()) continue;
    if (job->lastDate == date && job->lastHour == hour) continue;
    // Marked before the run, so a task that throws is not tried again within the hour.
    job->lastDate = date;
    job->lastHour = hour;
    try {
      job->task();
    } catch (...) {
      reportUncaughtError(std::current_exception());
    }
  }
}

}  // namespace veltrix
