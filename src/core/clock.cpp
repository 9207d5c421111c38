/*
 * Keeps one process-wide clock in a function-local static and reads system time through
 * std::chrono's wall and steady clocks.
 */
#include "core/clock.h"

#include <chrono>

namespace veltrix {
namespace {
std::shared_ptr<Clock>& slot() {
  static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}
}  // namespace

// Callers should not keep this reference: the next setCurrent() drops the slot's ownership of the
// clock.
Clock& Clock::current() { return *slot(); }

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
  slot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

std::int64_t SystemClock::nowUtcMicros() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::monotonicMillis() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace veltrix
