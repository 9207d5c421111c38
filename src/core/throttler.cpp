#include "core/throttler.h"

#include "core/clock.h"

namespace veltrix {

bool Throttler::throttle(const QString& key, std::chrono::milliseconds period, const std::function<void()>& operation) {
  const auto now = Clock::current().monotonicMillis();
  auto it = lastRun_.constFind(key);
  if (it != lastRun_.constEnd() && now - *it < period.count()) return false;
  // Recorded first, so an offer made from inside the operation is dropped.
  lastRun_.insert(key, now);
  operation();
  return true;
}

}  // namespace veltrix
