#pragma once
// Time sources behind one interface, so timers and retry times can be tested.

#include <QtGlobal>

#include <cstdint>
#include <memory>

namespace veltrix {

class Clock {
 public:
  virtual ~Clock() = default;
  // Wall time: microseconds since the Unix epoch, UTC.
  virtual std::int64_t nowUtcMicros() const = 0;
  // A clock that never goes back: milliseconds from an arbitrary start.
  virtual std::int64_t monotonicMillis() const = 0;

  std::int64_t nowUnixSeconds() const { return nowUtcMicros() / 1'000'000; }

  // The clock the program reads; the system clock unless a test set another.
  static Clock& current();
  // Installs a clock (nullptr restores the system clock).
  static void setCurrent(std::shared_ptr<Clock> clock);
};

class SystemClock final : public Clock {
 public:
  std::int64_t nowUtcMicros() const override;
  std::int64_t monotonicMillis() const override;
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t utcMicros = 0, std::int64_t monotonicMillis = 0)
      : utcMicros_(utcMicros), monotonicMillis_(monotonicMillis) {}
  std::int64_t nowUtcMicros() const override { return utcMicros_; }
  std::int64_t monotonicMillis() const override { return monotonicMillis_; }

  void setUtcMicros(std::int64_t value) { utcMicros_ = value; }
  // Moves both clocks forward.
  void advanceMillis(std::int64_t ms) {
    utcMicros_ += ms * 1000;
    monotonicMillis_ += ms;
  }

 private:
  std::int64_t utcMicros_;
  std::int64_t monotonicMillis_;
};

}  // namespace veltrix
