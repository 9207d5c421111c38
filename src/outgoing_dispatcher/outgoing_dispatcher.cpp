#include "outgoing_dispatcher/outgoing_dispatcher.h"

#include "core/failure_log.h"
#include "outgoing_dispatcher/base_handler.h"
#include "outgoing_dispatcher/handler_registry.h"

#include "api/api_session.h"
#include "api/network_failure.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/disk_full.h"
#include "core/holds_error.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "database/outbox_refusal.h"
#include "model/job_site_update_merge.h"

#include <QDateTime>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <future>
#include <memory>

namespace veltrix {
namespace {

const db::TableUpdate kOutboxWrite{QStringLiteral("OutgoingItem"), db::UpdateKind::Update};

// Values every new item gets.
constexpr std::int64_t kMaxFailureCount = 10;
constexpr std::int64_t kRetryDelaySecs = 30;
constexpr std::int64_t kLockExpiresSecs = 3600;
// The name the outbox goes by among the places that found the disk full.
const QString kOutboxDiskPlace = QStringLiteral("Outbox");

db::OutgoingItemCompanion newItem(EncodedOutboxItem item) {
  db::OutgoingItemCompanion row;
  row.groupKey = std::move(item.options.groupKey);
  row.type = std::move(item.type);
  row.outgoingType = item.outgoingType;
  row.entityType = item.entityType;
  row.entityId = std::move(item.entityId);
  row.priority = item.options.priority;
  row.maxFailureCount = kMaxFailureCount;
  row.retryDelaySecs = kRetryDelaySecs;
  row.lockExpiresSecs = kLockExpiresSecs;
  row.status = db::OutgoingItemStatus::pending;
  row.failureCount = std::int64_t(0);
  row.data = QString::fromStdString(item.data);
  return row;
}

// A new change of a lot or note takes the place of what a given-up change of
// the same one would set: the user's latest word wins, so the older value is
// neither shown as not sent nor sent again over it. A given-up lot edit keeps
// the fields the new one leaves alone and is canceled when none is left; a
// given-up note edit is canceled, the new one holding the whole note.
// Returns whether one was canceled (its reason is then stale).
bool supersedeGivenUpChanges(db::DbContext& c, const EncodedOutboxItem& item) {
  const bool lotEdit = item.outgoingType == db::OutgoingType::jobSiteUpdate;
  if ((!lotEdit && item.outgoingType != db::OutgoingType::jobSiteNoteUpdate) || !item.entityId) return false;
  std::optional<JobSiteUpdate> later;
  if (lotEdit && !(later = serializers().fromTextNullable<JobSiteUpdate>(item.data))) return false;
  std::vector<std::pair<std::int64_t, QString>> givenUp;
  c.forEachRow(QStringLiteral("SELECT item_id, data FROM OutgoingItem WHERE outgoing_type = ?1 AND entity_id = ?2 "
                              "AND status = ?3"),
               {db::positionOf(item.outgoingType), *item.entityId, db::positionOf(db::OutgoingItemStatus::failed)},
               [&givenUp](const db::ResultRow& r) { givenUp.emplace_back(r.intAt(0), r.textAt(1)); });
  bool canceled = false;
  for (const auto& [id, data] : givenUp) {
    std::optional<JobSiteUpdate> remaining;
    if (lotEdit) {
      if (auto earlier = serializers().fromTextNullable<JobSiteUpdate>(data.toStdString()))
        remaining = withoutSetFields(*earlier, *later);
    }
    if (remaining && setsAnyField(*remaining)) {
      c.execute(QStringLiteral("UPDATE OutgoingItem SET data = ?1 WHERE item_id = ?2"),
                {QString::fromStdString(serializers().toText(*remaining)), id}, {kOutboxWrite});
    } else {
      c.execute(QStringLiteral("UPDATE OutgoingItem SET status = ?1 WHERE item_id = ?2"),
                {db::positionOf(db::OutgoingItemStatus::canceled), id}, {kOutboxWrite});
      canceled = true;
    }
  }
  return canceled;
}

QString utcText(std::int64_t unixSeconds) {
  return QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC).toString(Qt::ISODate);
}

// An item as the log names it: id, kinds, entity, attempts; never its data.
QString describeItem(const db::OutgoingItemData& item) {
  return QStringLiteral("#%1 %2 %3 %4 (failures %5, priority %6)")
      .arg(item.itemId)
      .arg(db::toString(item.outgoingType), toString(item.entityType), item.entityId.value_or(QStringLiteral("null")))
      .arg(item.failureCount)
      .arg(item.priority);
}

// Tells, once the database's worker lets go of it, that every job sent
// before it has run.
class WorkerMark {
 public:
  WorkerMark() = default;
  WorkerMark(const WorkerMark&) = delete;
  WorkerMark& operator=(const WorkerMark&) = delete;
  ~WorkerMark() { promise_.set_value(); }
  std::future<void> reached() { return promise_.get_future(); }

 private:
  std::promise<void> promise_;
};

}  // namespace

class OutgoingDispatcher::StepMark {
 public:
  StepMark(const OutgoingDispatcher& dispatcher, Step step)
      : hook_(dispatcher.onStep ? &dispatcher.onStep : nullptr), alive_(dispatcher.liveness_.token()), step_(step) {
    if (hook_) (*hook_)(step_, true);
  }
  // A step may end in a coroutine resumed after the dispatcher went.
  ~StepMark() {
    if (hook_ && alive_) (*hook_)(step_, false);
  }
  StepMark(const StepMark&) = delete;
  StepMark& operator=(const StepMark&) = delete;

 private:
  const std::function<void(Step, bool)>* hook_;
  LivenessToken alive_;
  Step step_;
};

OutgoingDispatcher::OutgoingDispatcher(db::AppDb& db, Observable<bool>& online) : db_(db), online_(online) {}

// Writes that queue items in their own transaction (insertOutgoingItemIn)
// call this dispatcher on the database's worker, which runs its jobs in the
// order they were sent: those already sent run before it goes.
OutgoingDispatcher::~OutgoingDispatcher() {
  auto mark = std::make_shared<WorkerMark>();
  std::future<void> reached = mark->reached();
  // Let go on the worker after its turn, also when it could not open the file.
  db_.submit(
      false, [mark = std::move(mark)](db::DbContext&) {}, [](std::exception_ptr) {});
  reached.wait();
}

QCoro::Task<> OutgoingDispatcher::releaseEarlierClaims() {
  auto releasing = db_.run<std::int64_t>([](db::DbContext& c) {
    return c.execute(QStringLiteral("UPDATE OutgoingItem SET lock_time = NULL, lock_expires_time = NULL "
                                    "WHERE status = ?1 AND lock_time IS NOT NULL"),
                     {db::positionOf(db::OutgoingItemStatus::pending)}, {kOutboxWrite});
  });
  const std::int64_t released = co_await std::move(releasing);
  if (released > 0)
    qCDebug(logOutbox).noquote() << QStringLiteral("[Dispatcher] Released %1 claims of an earlier run").arg(released);
}

void OutgoingDispatcher::start() {
  // Sent to the database before the first pass's claim, so it runs first.
  spawn(releaseEarlierClaims());
  onlineWatch_ = online_.watch([this](const bool& online) { handleConnectionChange(online); });
  timer_ = std::make_unique<QTimer>();
  timer_->setInterval(kPassInterval);
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { startPass(); });
  timer_->start();
}

void OutgoingDispatcher::handleConnectionChange(bool online) {
  if (online) startPass();
}

void OutgoingDispatcher::startPass() { spawn(executeOutgoingItems()); }

// --- enqueueing

QCoro::Task<> OutgoingDispatcher::failedInsert(std::exception_ptr error) {
  std::rethrow_exception(error);
  co_return;
}

QCoro::Task<> OutgoingDispatcher::insertEncoded(EncodedOutboxItem item) {
  const bool shouldExecute = item.options.shouldExecute;
  const LivenessToken alive = liveness_.token();
  auto insert = db_.transaction<void>(
      [this, item = std::move(item)](db::DbContext& c) mutable { addEncodedIn(c, std::move(item)); });
  co_await std::move(insert);
  if (shouldExecute && alive) startPass();
}

void OutgoingDispatcher::addEncodedToBatch(db::Batch& batch, EncodedOutboxItem item) {
  batch.add([this, item = std::move(item)](db::DbContext& c) { addEncodedIn(c, item); });
}

void OutgoingDispatcher::addEncodedIn(db::DbContext& context, EncodedOutboxItem item) {
  const bool superseded = supersedeGivenUpChanges(context, item);
  db_.outgoingItem().insertIn(context, newItem(std::move(item)));
  ++itemsQueued_;
  // After the insert: what the new item still stands for (a note's kept
  // service text) is not stale.
  if (superseded) db::forgetStaleOutboxRefusals(context);
}

// --- passes

QCoro::Task<> OutgoingDispatcher::executeOutgoingItems() {
  if (!api::isSignedIn()) co_return;
  qCDebug(logOutbox).noquote() << "[RUNNING DISPATCHER]";
  if (isDispatching_) {
    qCDebug(logOutbox).noquote() << "[Dispatcher] Exit: already running...";
    co_return;
  }
  isDispatching_ = true;
  const LivenessToken alive = liveness_.token();
  auto pass = runPass();
  std::exception_ptr failure;
  try {
    co_await std::move(pass);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  isDispatching_ = false;
  // A claim that found no room ends the pass like a full disk anywhere else.
  if (isDiskFull(failure)) {
    DiskFullNotices::instance().post(kOutboxDiskPlace, failure);
    co_return;
  }
  if (failure) std::rethrow_exception(failure);
  if (!diskFull_) DiskFullNotices::instance().recovered(kOutboxDiskPlace);
}

QCoro::Task<> OutgoingDispatcher::runPass() {
  const LivenessToken alive = liveness_.token();
  diskFull_ = false;
  auto releasing = releaseKeptClaims();
  co_await std::move(releasing);
  if (!alive) co_return;
  bool idle = false;
  while (true) {
    if (!online_.get()) {
      qCDebug(logOutbox).noquote() << "[Dispatcher] Exit: no connectivity...";
      co_return;
    }
    if (diskFull_) {
      qCDebug(logOutbox).noquote() << "[Dispatcher] Exit: the disk is full...";
      co_return;
    }
    // This turn's claim sees every item written before it starts.
    const std::uint64_t queuedBefore = itemsQueued_.load();
    int started = 0;
    const int high = maxHighWorkers - runningHighWorkers_;
    if (high > 0) {
      auto claim = claimAndStart(Band::high, high);
      started += co_await std::move(claim);
      if (!alive) co_return;
    }
    // A high worker started just now already holds the low band back.
    const int low = maxLowWorkers - runningLowWorkers_;
    if (runningHighWorkers_ == 0 && low > 0) {
      auto claim = claimAndStart(Band::low, low);
      started += co_await std::move(claim);
      if (!alive) co_return;
    }
    workerEndedDuringWait_ = false;
    {
      const StepMark waiting(*this, Step::passWait);
      auto sleep = QCoro::sleepFor(std::chrono::milliseconds(delayMillis_));
      co_await std::move(sleep);
    }
    if (!alive) co_return;
    // A worker that just ended set the next wait back to 5 ms.
    if (!workerEndedDuringWait_) delayMillis_ = std::min(delayMillis_ * 2, 100);
    // A worker started this turn may have ended within the wait already; its
    // item's successors are claimable only from the next turn on.
    if (started == 0 && runningHighWorkers_ == 0 && runningLowWorkers_ == 0 && itemsQueued_.load() == queuedBefore) {
      if (idle) co_return;
      idle = true;
    } else {
      idle = false;
    }
  }
}

QCoro::Task<int> OutgoingDispatcher::claimAndStart(Band band, int count) {
  const bool high = band == Band::high;
  const LivenessToken alive = liveness_.token();
  auto claim = getNextOutgoingItems(count, high ? kHighBandMin : kLowBandMin, high ? kHighBandMax : kLowBandMax);
  auto items = co_await std::move(claim);
  // Items claimed for a dispatcher gone meanwhile are released by the next run's start.
  if (!alive) co_return 0;
  for (auto& item : items) spawn(startWorker(band, std::move(item)));
  co_return int(items.size());
}

QCoro::Task<std::vector<db::OutgoingItemData>> OutgoingDispatcher::getNextOutgoingItems(int count,
                                                                                        std::int64_t minPriority,
                                                                                        std::int64_t maxPriority) {
  const StepMark claiming(*this, Step::claim);
  auto claim = db_.getNextOutgoingItems(minPriority, maxPriority, count).get();
  co_return co_await std::move(claim);
}

// --- workers

QCoro::Task<> OutgoingDispatcher::startWorker(Band band, db::OutgoingItemData item) {
  int& running = band == Band::high ? runningHighWorkers_ : runningLowWorkers_;
  ++running;
  const LivenessToken alive = liveness_.token();
  auto work = startWork(std::move(item));
  try {
    co_await std::move(work);
  } catch (...) {
    if (!alive) co_return;
    workerEnded(running);
    throw;
  }
  if (alive) workerEnded(running);
}

void OutgoingDispatcher::workerEnded(int& running) {
  --running;
  delayMillis_ = 5;
  workerEndedDuringWait_ = true;
}

QCoro::Task<> OutgoingDispatcher::startWork(db::OutgoingItemData item) {
  const LivenessToken alive = liveness_.token();
  auto work = sendItem(item);
  std::exception_ptr failure;
  try {
    co_await std::move(work);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive || !failure) co_return;
  if (!isDiskFull(failure)) std::rethrow_exception(failure);
  auto keeping = keepForLater(item.itemId, failure);
  co_await std::move(keeping);
}

QCoro::Task<> OutgoingDispatcher::sendItem(db::OutgoingItemData item) {
  // The payload stays out of the log: it carries what people wrote and whom
  // they sell to (buyer names, notes). The id, the kinds and the entity say
  // which item it was.
  qCDebug(logOutbox).noquote() << "[Dispatcher] Executing item: " + describeItem(item);
  std::unique_ptr<BaseHandler> handler;
  std::exception_ptr failure;
  const LivenessToken alive = liveness_.token();
  // Every failure here counts, also an item without a handler, data that does
  // not decode or a handler's own fault: such an item reaches `failed` instead
  // of holding back every later change of its lot or note for good.
  try {
    handler = buildHandler(item.type, item.data);
    auto execute = handler->execute();
    co_await std::move(execute);
    if (!alive) co_return;
    auto success = setOutgoingItemSuccess(item);
    co_await std::move(success);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  // No room to keep what the service answered (or to write the outcome) is
  // no fault of the item: it is neither counted nor given up.
  if (isDiskFull(failure)) std::rethrow_exception(failure);
  const bool network = api::isNetworkFailure(failure);
  auto record = setOutgoingItemRetryOrFailure(item, network, refusalReason(failure));
  const db::OutgoingItemStatus status = co_await std::move(record);
  if (!alive) co_return;
  qCDebug(logOutbox).noquote() << describeError(failure);
  // A given-up change is what a user may ask after, so even a release
  // build, which writes no debug line, logs which item it was.
  if (status == db::OutgoingItemStatus::failed)
    logFailure(logOutbox, QStringLiteral("[Dispatcher] Gave up item: ") + describeItem(item), failure);
  if (!handler) co_return;
  if (status == db::OutgoingItemStatus::failed) {
    auto hook = handler->onFailure();
    co_await std::move(hook);
  } else if (status == db::OutgoingItemStatus::pending) {
    auto hook = handler->onRetry();
    co_await std::move(hook);
  }
}

// --- a full disk

QCoro::Task<> OutgoingDispatcher::keepForLater(std::int64_t itemId, std::exception_ptr error) {
  diskFull_ = true;
  DiskFullNotices::instance().post(kOutboxDiskPlace, error);
  keptClaims_.push_back(itemId);
  const LivenessToken alive = liveness_.token();
  auto releasing = releaseKeptClaims();
  co_await std::move(releasing);
  if (alive && !keptClaims_.empty())
    qCDebug(logOutbox).noquote()
        << QStringLiteral("[Dispatcher] %1 claims kept until there is room").arg(keptClaims_.size());
}

QCoro::Task<> OutgoingDispatcher::releaseKeptClaims() {
  if (keptClaims_.empty()) co_return;
  const std::vector<std::int64_t> ids = keptClaims_;
  const LivenessToken alive = liveness_.token();
  auto releasing = db_.run<void>([ids](db::DbContext& c) {
    for (const std::int64_t id : ids) {
      c.execute(QStringLiteral("UPDATE OutgoingItem SET lock_time = NULL, lock_expires_time = NULL "
                               "WHERE item_id = ?1 AND status = ?2"),
                {id, db::positionOf(db::OutgoingItemStatus::pending)}, {kOutboxWrite});
    }
  });
  try {
    co_await std::move(releasing);
  } catch (const DiskFullError&) {
    // Even the release found no room: the claims stay held here until a
    // later pass can write, and this pass sends nothing.
    if (!alive) co_return;
    diskFull_ = true;
    DiskFullNotices::instance().post(kOutboxDiskPlace, std::current_exception());
    co_return;
  }
  if (!alive) co_return;
  std::erase_if(keptClaims_, [&ids](std::int64_t id) { return std::ranges::find(ids, id) != ids.end(); });
}

// --- outcomes

QCoro::Task<bool> OutgoingDispatcher::setOutgoingItemSuccess(db::OutgoingItemData item) {
  const std::int64_t now = Clock::current().nowUnixSeconds();
  const std::int64_t id = item.itemId;
  const StepMark writing(*this, Step::outcomeWrite);
  auto write = db_.run<std::int64_t>([id, now](db::DbContext& c) {
    // The service has the change, so also an item canceled meanwhile is sent.
    return c.execute(QStringLiteral("UPDATE OutgoingItem SET status = ?1, lock_time = NULL, lock_expires_time = NULL, "
                                    "last_attempt = ?2 WHERE item_id = ?3"),
                     {db::positionOf(db::OutgoingItemStatus::success), now, id}, {kOutboxWrite});
  });
  const std::int64_t changed = co_await std::move(write);
  co_return changed > 0;
}

QCoro::Task<db::OutgoingItemStatus> OutgoingDispatcher::setOutgoingItemRetryOrFailure(db::OutgoingItemData item,
                                                                                      bool isNetworkError,
                                                                                      std::optional<QString> refusal) {
  const std::int64_t attempt = item.failureCount + 1;
  const auto status =
      attempt < item.maxFailureCount && !refusal ? db::OutgoingItemStatus::pending : db::OutgoingItemStatus::failed;
  const std::int64_t now = Clock::current().nowUnixSeconds();
  const std::int64_t wait = attempt * item.retryDelaySecs;
  const std::int64_t retryAt = now + wait;
  const std::int64_t failureCount = isNetworkError ? item.failureCount : attempt;
  qCDebug(logOutbox).noquote()
      << QStringLiteral(
             "setOutgoingItemRetryOrFailure(%1 / %2): isNetworkError == %3, failureCount == %4, "
             "expiresRetryCutoff == %5 (+%6s)")
             .arg(toString(item.entityType), item.entityId.value_or(QStringLiteral("null")),
                  isNetworkError ? QStringLiteral("true") : QStringLiteral("false"))
             .arg(failureCount)
             .arg(utcText(retryAt))
             .arg(wait);
  const std::int64_t id = item.itemId;
  const StepMark writing(*this, Step::outcomeWrite);
  auto write = db_.run<std::optional<std::int64_t>>([=](db::DbContext& c) -> std::optional<std::int64_t> {
    // Only a pending item: one canceled meanwhile stays canceled.
    const auto changed = c.execute(
        QStringLiteral("UPDATE OutgoingItem SET status = ?1, lock_time = NULL, lock_expires_time = NULL, "
                       "failure_count = ?2, last_attempt = ?3, expires_retry_cutoff = ?4 "
                       "WHERE item_id = ?5 AND status = ?6"),
        {db::positionOf(status), failureCount, now, retryAt, id, db::positionOf(db::OutgoingItemStatus::pending)},
        {kOutboxWrite});
    // Given up in the same write as its reason, so nothing shows it without one.
    if (changed > 0 && refusal) db::writeOutboxRefusal(c, id, *refusal);
    if (changed > 0) return db::positionOf(status);
    std::optional<std::int64_t> current;
    c.forEachRow(QStringLiteral("SELECT status FROM OutgoingItem WHERE item_id = ?1"), {id},
                 [&](const db::ResultRow& row) { current = row.intAt(0); });
    return current;
  });
  const std::optional<std::int64_t> stored = co_await std::move(write);
  if (!stored || *stored < 0 || *stored > db::positionOf(db::OutgoingItemStatus::canceled))
    co_return db::OutgoingItemStatus::canceled;
  co_return db::OutgoingItemStatus(*stored);
}

}  // namespace veltrix
