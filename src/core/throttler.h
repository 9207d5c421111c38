#pragma once
// Throttle keyed by the operation: an offered operation runs at once unless the
// same key ran within its period, and is dropped otherwise.

#include <QHash>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

namespace veltrix {

class Throttler {
 public:
  // Runs `operation` now unless `key` ran less than `period` ago (by the
  // monotonic time of Clock::current()); the period starts when it runs.
  // Returns whether it ran. The operation's exceptions reach the caller.
  bool throttle(const QString& key, std::chrono::milliseconds period, const std::function<void()>& operation);

 private:
  QHash<QString, std::int64_t> lastRun_;
};

}  // namespace veltrix
