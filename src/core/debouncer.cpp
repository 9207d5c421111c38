#include "core/debouncer.h"

#include <QTimer>

#include <exception>

#include "core/async.h"

namespace veltrix {

Debouncer::Debouncer() = default;
Debouncer::~Debouncer() = default;

void Debouncer::debounce(const QString& key, std::chrono::milliseconds wait, std::function<void()> operation) {
  auto& entry = entries_[key];
  if (!entry.timer) {
    // Timers are kept per key and reused: one must not be deleted from its own timeout.
    entry.timer = std::make_unique<QTimer>();
    entry.timer->setSingleShot(true);
    entry.timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(entry.timer.get(), &QTimer::timeout, [this, key] { fire(key); });
  }
  entry.operation = std::move(operation);
  entry.timer->start(wait);
}

void Debouncer::cancel(const QString& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  it->second.timer->stop();
  it->second.operation = nullptr;
}

bool Debouncer::isPending(const QString& key) const {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.timer->isActive();
}

void Debouncer::fire(const QString& key) {
  auto it = entries_.find(key);
  if (it == entries_.end() || !it->second.operation) return;
  // Taken out first: the operation may offer the same key again.
  auto operation = std::exchange(it->second.operation, nullptr);
  try {
    operation();
  } catch (...) {
    reportUncaughtError(std::current_exception());
  }
}

}  // namespace veltrix
