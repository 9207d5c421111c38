/*
 * Limits concurrent requests per origin with a busy count and a first-come queue of suspended
 * coroutines. acquire() takes a free slot at once or queues a Waiter, which release() or the
 * cancel listener later marks done and wakes through the event loop. The maps and queues have no
 * lock, so all calls belong on the application's thread, where waiters resume.
 */
#include "api/connection_slots.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace veltrix::api {

struct ConnectionSlots::Suspend {
  std::shared_ptr<Waiter> waiter;
  bool await_ready() const noexcept { return waiter->done; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->handle = handle; }
  void await_resume() const noexcept {}
};

// Resumed from the event loop, never from inside release() or cancel(): the
// caller of those may be a frame that is about to end.
void ConnectionSlots::resumeLater(const std::shared_ptr<Waiter>& waiter) {
  waiter->done = true;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [waiter] {
        // The handle is still empty if the waiter was done before it suspended; await_ready() then
        // lets acquire() run straight on.
        if (waiter->handle) std::exchange(waiter->handle, {}).resume();
      },
      Qt::QueuedConnection);
}

QCoro::Task<bool> ConnectionSlots::acquire(QString origin, std::shared_ptr<CancelToken> cancel) {
  Origin& state = origins_[origin];
  if (state.busy < perOrigin_ && state.waiting.empty()) {
    ++state.busy;
    co_return true;
  }
  auto waiter = std::make_shared<Waiter>();
  state.waiting.push_back(waiter);
  int listener = -1;
  if (cancel) {
    listener = cancel->onCancel([this, origin, waiter] {
      // A slot already granted stays granted, so acquire() returns true and the caller must
      // release it.
      if (waiter->done) return;
      auto& queue = origins_[origin].waiting;
      queue.erase(std::remove(queue.begin(), queue.end(), waiter), queue.end());
      resumeLater(waiter);
    });
  }
  co_await Suspend{waiter};
  if (cancel) cancel->removeListener(listener);
  co_return waiter->granted;
}

void ConnectionSlots::release(const QString& origin) {
  auto it = origins_.find(origin);
  if (it == origins_.end()) return;
  Origin& state = it->second;
  if (!state.waiting.empty()) {
    // The slot passes on; the count stays.
    auto next = state.waiting.front();
    state.waiting.pop_front();
    next->granted = true;
    resumeLater(next);
    return;
  }
  if (state.busy > 0) --state.busy;
}

int ConnectionSlots::busy(const QString& origin) const {
  const auto it = origins_.find(origin);
  return it == origins_.end() ? 0 : it->second.busy;
}

}  // namespace veltrix::api
