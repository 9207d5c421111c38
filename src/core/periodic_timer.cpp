/*
 * Adapts a repeating QTimer to the PeriodicTimer interface; start() replaces the stored callback
 * and restarts the interval.
 */
#include "core/periodic_timer.h"

#include <QTimer>

namespace veltrix {

QtPeriodicTimer::QtPeriodicTimer() : timer_(std::make_unique<QTimer>()) {
  // Connected once here, since connecting in start() would add another call per timeout with every
  // restart.
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    if (tick_) tick_();
  });
}

QtPeriodicTimer::~QtPeriodicTimer() = default;

void QtPeriodicTimer::start(std::chrono::milliseconds interval, std::function<void()> tick) {
  tick_ = std::move(tick);
  timer_->start(interval);
}

void QtPeriodicTimer::stop() {
  timer_->stop();
  tick_ = {};
}

bool QtPeriodicTimer::isActive() const { return timer_->isActive(); }

PeriodicTimerFactory qtPeriodicTimers() {
  return [] { return std::make_unique<QtPeriodicTimer>(); };
}

}  // namespace veltrix
