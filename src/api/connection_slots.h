#pragma once
// How many requests may be on the wire to one service origin at a time. Qt
// keeps six connections per host and queues the rest out of sight; a request
// waiting in that queue would spend its connect time-out without ever being
// sent. So requests wait here, with no time-out running, until a connection
// is free, and the connect time-out starts when Qt takes the request.

#include "api/http_types.h"

#include <QString>

#include <coroutine>
#include <deque>
#include <map>
#include <memory>

#include <qcoro/qcorotask.h>

namespace veltrix::api {

inline constexpr int kConnectionsPerHost = 6;

class ConnectionSlots {
 public:
  explicit ConnectionSlots(int perOrigin = kConnectionsPerHost) : perOrigin_(perOrigin) {}
  ConnectionSlots(const ConnectionSlots&) = delete;
  ConnectionSlots& operator=(const ConnectionSlots&) = delete;

  // Waits for a free slot of the origin. False when `cancel` fired while
  // waiting: then no slot is held.
  QCoro::Task<bool> acquire(QString origin, std::shared_ptr<CancelToken> cancel);
  // Hands the slot to the next waiting request, or frees it.
  void release(const QString& origin);

  int busy(const QString& origin) const;

 private:
  struct Waiter {
    std::coroutine_handle<> handle;
    bool granted = false;
    bool done = false;
  };
  struct Origin {
    int busy = 0;
    std::deque<std::shared_ptr<Waiter>> waiting;
  };
  struct Suspend;
  static void resumeLater(const std::shared_ptr<Waiter>& waiter);

  int perOrigin_;
  std::map<QString, Origin> origins_;
};

// Holds one slot for a scope, and the slots with it.
class SlotLease {
 public:
  SlotLease(std::shared_ptr<ConnectionSlots> slots, QString origin)
      : slots_(std::move(slots)), origin_(std::move(origin)) {}
  ~SlotLease() { slots_->release(origin_); }
  SlotLease(const SlotLease&) = delete;
  SlotLease& operator=(const SlotLease&) = delete;

 private:
  std::shared_ptr<ConnectionSlots> slots_;
  QString origin_;
};

}  // namespace veltrix::api
