#pragma once
// Debounce keyed by the operation: every offer restarts the key's timer, and
// the operation last offered runs once when the timer expires.

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace veltrix {

// Runs on the thread that owns it; pending operations are dropped with it.
class Debouncer {
 public:
  Debouncer();
  ~Debouncer();
  Debouncer(const Debouncer&) = delete;
  Debouncer& operator=(const Debouncer&) = delete;

  // Waits `wait` after this offer, then runs `operation`, unless another offer
  // under the same key comes first. An escaping exception goes to the
  // application-wide handler.
  void debounce(const QString& key, std::chrono::milliseconds wait, std::function<void()> operation);
  // Drops the pending run of the key, if any.
  void cancel(const QString& key);
  bool isPending(const QString& key) const;

 private:
  struct Entry {
    std::unique_ptr<QTimer> timer;
    std::function<void()> operation;
  };
  void fire(const QString& key);

  std::map<QString, Entry> entries_;
};

}  // namespace veltrix
