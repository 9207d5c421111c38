#pragma once
// A repeating timer behind an interface, so periodic refreshes can be driven
// by hand in tests instead of by the wall clock.

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace veltrix {

class PeriodicTimer {
 public:
  virtual ~PeriodicTimer() = default;
  // Calls `tick` every `interval` from now on, until stop() or destruction.
  virtual void start(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
};

// A timer of the UI thread's event loop.
class QtPeriodicTimer final : public PeriodicTimer {
 public:
  QtPeriodicTimer();
  ~QtPeriodicTimer() override;
  void start(std::chrono::milliseconds interval, std::function<void()> tick) override;
  void stop() override;
  bool isActive() const override;

 private:
  std::unique_ptr<QTimer> timer_;
  std::function<void()> tick_;
};

// Makes the timers of a component; the event-loop timer by default.
using PeriodicTimerFactory = std::function<std::unique_ptr<PeriodicTimer>()>;
PeriodicTimerFactory qtPeriodicTimers();

// A timer that ticks only when told to (tests).
class ManualPeriodicTimer final : public PeriodicTimer {
 public:
  void start(std::chrono::milliseconds interval, std::function<void()> tick) override {
    interval_ = interval;
    tick_ = std::move(tick);
  }
  void stop() override { tick_ = {}; }
  bool isActive() const override { return static_cast<bool>(tick_); }
  std::chrono::milliseconds interval() const { return interval_; }
  // One period has passed.
  void fire() {
    if (tick_) tick_();
  }

 private:
  std::chrono::milliseconds interval_{0};
  std::function<void()> tick_;
};

}  // namespace veltrix
