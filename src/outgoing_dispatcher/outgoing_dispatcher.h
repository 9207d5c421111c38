#pragma once
// The outbox dispatcher: queues local changes as outbox items and sends them
// to the service in passes. A pass claims items in two priority bands (high
// 50-100 with up to two workers, low 0-49 with one worker and only while no
// high item is in flight), waits briefly, and claims again until it has been
// idle twice in a row or the client went offline. Each worker sends one item
// through its handler and writes the outcome: sent, retried after a linear
// back-off, or given up after too many counted failures. A full disk ends the
// pass and keeps the item as it was, to be sent by a later pass.

#include "core/liveness.h"
#include "core/observable.h"
#include "database/local_enums.h"
#include "model/entity_type.h"
#include "model/serializers.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace veltrix::db {
class AppDb;
class Batch;
class DbContext;
struct OutgoingItemData;
}  // namespace veltrix::db

namespace veltrix {

// Where a new outbox item goes and whether it starts a pass.
struct OutboxItemOptions {
  // Items of one group are sent one at a time, in the order they were queued.
  std::optional<QString> groupKey;
  // 50 to 100: high band; 0 to 49: low band.
  std::int64_t priority = 50;
  // Start a pass once the item is written.
  bool shouldExecute = true;
};

// One item ready to be written: its payload already encoded.
struct EncodedOutboxItem {
  QString type;
  std::string data;
  std::optional<QString> entityId;
  EntityType entityType;
  db::OutgoingType outgoingType;
  OutboxItemOptions options;
};

// The payload as the item's data: the list form of the wire JSON for wire
// models, the payload's own JSON object for the outbox's own payloads.
template <class T>
std::string encodeOutboxPayload(const T& payload) {
  if constexpr (requires { T::typeDesc(); }) {
    return serializers().toText(payload);
  } else {
    return payload.toJsonText();
  }
}

class OutgoingDispatcher {
 public:
  // `online` is the client's online flag (LocalState's); both must outlive the dispatcher.
  OutgoingDispatcher(db::AppDb& db, Observable<bool>& online);
  ~OutgoingDispatcher();
  OutgoingDispatcher(const OutgoingDispatcher&) = delete;
  OutgoingDispatcher& operator=(const OutgoingDispatcher&) = delete;

  static constexpr std::int64_t kHighBandMin = 50;
  static constexpr std::int64_t kHighBandMax = 100;
  static constexpr std::int64_t kLowBandMin = 0;
  static constexpr std::int64_t kLowBandMax = 49;
  static constexpr std::chrono::seconds kPassInterval{30};

  int maxLowWorkers = 1;
  int maxHighWorkers = 2;

  // Measurement hook (benchmarks, tests): what the dispatcher is doing
  // besides sending, so that a measurement can tell the pass's fixed waits
  // and the database calls from its own remaining time. Called with true when
  // a step starts and false when it ends (also when it fails). When a wait
  // starts, delayMillis() is its length. Unset, a step costs one test.
  enum class Step { passWait, claim, outcomeWrite };
  std::function<void(Step step, bool started)> onStep;

  // Follows the online flag (a pass whenever it turns true) and runs a pass
  // every 30 s. Runs no pass itself.
  void start();

  // One pass; returns at once when nobody is signed in or a pass is running.
  // Callers start it with spawn() and do not wait.
  QCoro::Task<> executeOutgoingItems();
  // Claims are held only by attempts of this process, the one client of its
  // data folder (start-up sees to that): those left by a run that crashed or
  // was killed would hold their items, and every later change of their lots
  // and notes, for the whole claim duration (an hour). Called by start()
  // before any pass; at most once per process.
  QCoro::Task<> releaseEarlierClaims();
  // spawn(executeOutgoingItems()).
  void startPass();
  // Whether the dispatcher still lives, for work that calls it after an await.
  LivenessToken liveness() const { return liveness_.token(); }

  // Queues one item and, unless told otherwise, starts a pass without waiting for it.
  template <class T>
  QCoro::Task<> insertOutgoingItem(const T& payload, std::optional<QString> entityId, EntityType entityType,
                                   db::OutgoingType outgoingType, OutboxItemOptions options = {}) {
    // Encoding fails before anything is written, through the returned task
    // like any other failure of the insert.
    std::optional<EncodedOutboxItem> item;
    try {
      item = encode(payload, std::move(entityId), entityType, outgoingType, std::move(options));
    } catch (...) {
      return failedInsert(std::current_exception());
    }
    return insertEncoded(std::move(*item));
  }
  // Adds the item's insert to the caller's batch; starts no pass (the caller
  // starts one after its batch ran).
  template <class T>
  void insertOutgoingItemBatch(const T& payload, db::Batch& batch, std::optional<QString> entityId,
                               EntityType entityType, db::OutgoingType outgoingType, OutboxItemOptions options = {}) {
    addEncodedToBatch(batch, encode(payload, std::move(entityId), entityType, outgoingType, std::move(options)));
  }

  // The same inside a job or transaction already running on the database's
  // worker (the note editor's); starts no pass.
  template <class T>
  void insertOutgoingItemIn(db::DbContext& context, const T& payload, std::optional<QString> entityId,
                            EntityType entityType, db::OutgoingType outgoingType, OutboxItemOptions options = {}) {
    addEncodedIn(context, encode(payload, std::move(entityId), entityType, outgoingType, std::move(options)));
  }

  // Claims up to `count` items with minPriority <= priority <= maxPriority.
  QCoro::Task<std::vector<db::OutgoingItemData>> getNextOutgoingItems(int count, std::int64_t minPriority,
                                                                      std::int64_t maxPriority);
  // Records a sent item, also one canceled while it was being sent (the
  // service has it). Returns false when the row is gone.
  QCoro::Task<bool> setOutgoingItemSuccess(db::OutgoingItemData item);
  // Records a failed attempt: pending again after (attempt × delay) seconds,
  // or failed once the attempt number reaches the item's limit; a network
  // failure is not counted; a `refusal` by the service (refusalReason) fails
  // it at once and is kept as its reason. Returns the item's status
  // afterwards; an item that left pending meanwhile keeps its state
  // (canceled when it is gone).
  QCoro::Task<db::OutgoingItemStatus> setOutgoingItemRetryOrFailure(db::OutgoingItemData item, bool isNetworkError,
                                                                    std::optional<QString> refusal = std::nullopt);

  bool isDispatching() const { return isDispatching_; }
  int runningHighWorkers() const { return runningHighWorkers_; }
  int runningLowWorkers() const { return runningLowWorkers_; }
  int delayMillis() const { return delayMillis_; }
  // No pass and no worker running.
  bool isIdle() const { return !isDispatching_ && runningHighWorkers_ == 0 && runningLowWorkers_ == 0; }

 private:
  enum class Band { high, low };

  static QCoro::Task<> failedInsert(std::exception_ptr error);
  template <class T>
  static EncodedOutboxItem encode(const T& payload, std::optional<QString> entityId, EntityType entityType,
                                  db::OutgoingType outgoingType, OutboxItemOptions options) {
    return {QString::fromLatin1(T::wireName),
            encodeOutboxPayload(payload),
            std::move(entityId),
            entityType,
            outgoingType,
            std::move(options)};
  }
  QCoro::Task<> insertEncoded(EncodedOutboxItem item);
  void addEncodedToBatch(db::Batch& batch, EncodedOutboxItem item);
  void addEncodedIn(db::DbContext& context, EncodedOutboxItem item);
  QCoro::Task<> runPass();
  // Claims up to `count` items of the band and starts a worker for each;
  // returns how many started.
  QCoro::Task<int> claimAndStart(Band band, int count);
  QCoro::Task<> startWorker(Band band, db::OutgoingItemData item);
  QCoro::Task<> startWork(db::OutgoingItemData item);
  QCoro::Task<> sendItem(db::OutgoingItemData item);
  // A full disk while an item was sent: the pass ends, the user is told, and
  // the item's claim is let go without counting anything.
  QCoro::Task<> keepForLater(std::int64_t itemId, std::exception_ptr error);
  // Lets go the claims kept by a full disk; while there is still no room
  // they stay held by this process and the pass ends.
  QCoro::Task<> releaseKeptClaims();
  void workerEnded(int& running);
  // Reports a step to onStep for as long as it lives.
  class StepMark;
  void handleConnectionChange(bool online);

  db::AppDb& db_;
  Observable<bool>& online_;
  Subscription onlineWatch_;
  std::unique_ptr<QTimer> timer_;
  int runningHighWorkers_ = 0;
  int runningLowWorkers_ = 0;
  int delayMillis_ = 5;
  bool workerEndedDuringWait_ = false;
  bool isDispatching_ = false;
  // Items written so far (on the database's worker): a pass that sees one
  // written since its turn's claim started claims again instead of ending,
  // so an item queued during its last wait still goes.
  std::atomic<std::uint64_t> itemsQueued_{0};
  // Set when the disk is full: the pass claims nothing more.
  bool diskFull_ = false;
  std::vector<std::int64_t> keptClaims_;
  // Last, so it is the first to go: a pass or worker resumed afterwards touches nothing.
  Liveness liveness_;
};

}  // namespace veltrix
