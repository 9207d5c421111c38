#include "controllers/sync_service.h"

#include "api/api_session.h"
#include "api/body_pipe.h"
#include "api/crawler_api.h"
#include "api/http_types.h"
#include "api/sync_api.h"
#include "api/veltrix_api.h"
#include "controllers/attachment_service.h"
#include "controllers/background.h"
#include "controllers/navigation_controller.h"
#include "controllers/sync_batches.h"
#include "controllers/sync_fetch.h"
#include "controllers/sync_stream.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/disk_full.h"
#include "core/failure_log.h"
#include "core/hourly_scheduler.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "helpers/storage_extensions.h"
#include "model/sync_response.h"

#include <QFuture>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <chrono>

namespace veltrix {

namespace {

using namespace std::chrono_literals;

constexpr auto kSyncInterval = 30s;
constexpr std::int64_t kMinSecondsBetweenAttempts = 10;
// The name a sync attempt goes by among the places that found the disk full.
const QString kSyncDiskPlace = QStringLiteral("Sync");

QCoro::Task<> acknowledge(api::SyncApi syncApi, wire::List<std::int64_t> keys) {
  auto sending = syncApi.ack(std::move(keys));
  co_await std::move(sending);
}

// The first result of an answer, "initial", written from the stream in one
// transaction.
QCoro::Task<> writeStreamedResult(db::AppDb& db, std::shared_ptr<SyncStream> stream) {
  db::Batch batch;
  sync::addInitialClearing(batch, db);
  batch.add([stream](db::DbContext& context) { stream->insertStreamedRows(context); });
  sync::AfterCommit afterCommit;
  sync::addKeptLocalRows(batch, afterCommit);
  auto writing = db.batch(std::move(batch));
  co_await std::move(writing);
  for (const auto& action : afterCommit) action();
}

}  // namespace

SyncService::SyncService()
    : SyncService(locator().get<db::AppDb>(), locator().get<api::VeltrixApi>(), locator().get<AttachmentService>(),
                  getStorageInstance(), &locator().get<NavigationController>()) {}

SyncService::SyncService(db::AppDb& db, api::VeltrixApi& api, AttachmentService& attachments, SettingsStore& settings,
                         NavigationController* rail)
    : db_(db), api_(api), attachments_(attachments), settings_(settings), rail_(rail) {}

// An attempt still running when the service goes would leave the decoding
// waiting for a body and the database's worker for rows.
SyncService::~SyncService() {
  if (auto body = inFlight_.body.lock()) body->fail();
  if (auto stream = inFlight_.stream.lock()) stream->cancel();
}

void SyncService::onInit() { start(); }

void SyncService::start() {
  timer_ = std::make_unique<QTimer>();
  timer_->setInterval(kSyncInterval);
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, this, [this] { spawn(trySync()); });
  timer_->start();
  spawn(trySync());
  scheduler_ = std::make_unique<HourlyScheduler>();
  scheduler_->schedule({7, 8, 10, 14}, [this] { spawn(refreshPendingCrawlerCount()); });
  spawn(refreshPendingCrawlerCount());
}

bool SyncService::isSyncAttemptTooSoon() const {
  if (!lastSyncAttempt_) return false;
  const std::int64_t elapsed = (Clock::current().monotonicMillis() - *lastSyncAttempt_) / 1000;
  return elapsed <= kMinSecondsBetweenAttempts;
}

void SyncService::resetLastSyncAttempt() { lastSyncAttempt_.reset(); }

QCoro::Task<> SyncService::trySync() {
  if (!api::isSignedIn()) co_return;
  if (isSyncAttemptTooSoon()) co_return;
  if (isSyncing_) co_return;
  qCDebug(logSync) << "Running sync...";
  isSyncing_ = true;
  lastSyncAttempt_ = Clock::current().monotonicMillis();
  const LivenessToken alive = liveness_.token();
  std::exception_ptr failure;
  try {
    auto syncing = fetchAndSyncData();
    co_await std::move(syncing);
    if (!alive) co_return;
    spawn(attachments_.startDownloads());
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  isSyncing_ = false;
  qCDebug(logSync) << "Finish sync...";
  // A full disk ends the attempt cleanly: nothing was committed, the user is
  // told, and the next attempt starts over once there is room.
  if (isDiskFull(failure)) {
    DiskFullNotices::instance().post(kSyncDiskPlace, failure);
    co_return;
  }
  if (failure) std::rethrow_exception(failure);
  DiskFullNotices::instance().recovered(kSyncDiskPlace);
}

std::optional<Timestamp> SyncService::readLastServerTime() {
  try {
    return StorageExtensions::readDate(settings_);
  } catch (const std::exception& e) {
    // A value no sync can use would fail every attempt from now on: forget
    // it and ask for everything once.
    logFailure(logSync, "Unreadable last sync server time, asking for a full sync", std::current_exception());
    settings_.remove(SettingsKeys::kLastSyncServerTime);
    return std::nullopt;
  }
}

QCoro::Task<> SyncService::fetchAndSyncData() {
  auto& api = api_;
  auto& db = db_;
  const std::optional<Timestamp> lastServerTime = readLastServerTime();

  // The answer is decoded while it arrives, and the first result may be
  // written while the rest is still read; its transaction commits only once
  // the whole answer has arrived and decoded.
  auto body = std::make_shared<api::BodyPipe>();
  auto stream = std::make_shared<SyncStream>(db);
  inFlight_ = {body, stream};
  const LivenessToken alive = liveness_.token();
  auto fetching = fetchSyncBody(api, lastServerTime, body);
  auto decoding = decodeSyncAnswer(stream, body);
  std::exception_ptr writeFailure;
  bool firstWritten = false;
  try {
    auto deciding = stream->streaming();
    // A service gone meanwhile broke the body off and stopped the stream: the two calls end soon.
    if (co_await std::move(deciding) && alive) {
      auto writing = writeStreamedResult(db, stream);
      co_await std::move(writing);
      firstWritten = true;
    }
  } catch (...) {
    writeFailure = std::current_exception();
    stream->cancel();
  }
  std::shared_ptr<const SyncResponse> answer;
  std::exception_ptr decodeFailure;
  try {
    answer = co_await std::move(decoding);
  } catch (...) {
    decodeFailure = std::current_exception();
  }
  std::exception_ptr fetchFailure;
  try {
    co_await std::move(fetching);
  } catch (...) {
    fetchFailure = std::current_exception();
  }
  if (!alive) {
    releaseInBackground(std::move(answer));
    co_return;
  }
  inFlight_ = {};
  // A failed call breaks the body off, so its error is the one to tell,
  // unless the call ended because the decoding stopped first; a failed write
  // stops the decoding, so its error comes before the decoding's. A full disk
  // is told whatever the call made of the stopped reading.
  const bool callEndedByReader = body->readerGaveUp() && (writeFailure || decodeFailure);
  std::exception_ptr failure = isDiskFull(writeFailure)             ? writeFailure
                               : fetchFailure && !callEndedByReader ? fetchFailure
                               : writeFailure                       ? writeFailure
                               : decodeFailure                      ? decodeFailure
                                                                    : fetchFailure;
  if (failure) {
    releaseInBackground(std::move(answer));
    std::rethrow_exception(failure);
  }

  try {
    if (const auto& results = answer->results()) {
      for (std::size_t i = 0; i < results->size(); ++i) {
        const SyncResults& result = (*results)[i];
        if (i == 0 && firstWritten) {
          // Only a committed result moves the next fetch on; on disk at once, as storeResult does.
          StorageExtensions::writeDate(settings_, result.serverTime());
          if (!settings_.flush())
            qCWarning(logSync) << "The last sync server time waits to be written to the settings file";
        } else if (result.syncType() == QLatin1String("delta")) {
          auto storing = processDeltaSync(result);
          co_await std::move(storing);
        } else if (result.syncType() == QLatin1String("initial")) {
          auto storing = processInitialSync(result);
          co_await std::move(storing);
        }
        if (!alive) break;
        // The service waits for the keys of every result, whatever its type.
        if (!result.syncKeys().empty()) spawn(acknowledge(api.getSyncApi(), result.syncKeys()));
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Freeing a large answer takes long enough to be felt on the UI thread.
  releaseInBackground(std::move(answer));
  if (failure && alive) std::rethrow_exception(failure);
}

QCoro::Task<> SyncService::processInitialSync(SyncResults result) {
  return storeResult(std::move(result), &sync::addInitialSteps);
}

QCoro::Task<> SyncService::processDeltaSync(SyncResults result) {
  return storeResult(std::move(result), &sync::addDeltaSteps);
}

QCoro::Task<> SyncService::storeResult(SyncResults result, AddSteps addSteps) {
  auto& db = db_;
  db::Batch batch;
  sync::AfterCommit afterCommit;
  addSteps(batch, db, result, afterCommit);
  const LivenessToken alive = liveness_.token();
  auto writing = db.batch(std::move(batch));
  co_await std::move(writing);
  if (!alive) co_return;
  for (const auto& action : afterCommit) action();
  // Only a committed result moves the next fetch on. The time is on disk
  // before the next result is read, so a crash loses at most the time of the
  // one result just committed (fetched and applied once more, to the same end).
  StorageExtensions::writeDate(settings_, result.serverTime());
  if (!settings_.flush()) qCWarning(logSync) << "The last sync server time waits to be written to the settings file";
}

QCoro::Task<> SyncService::refreshPendingCrawlerCount() {
  std::int64_t count = 0;
  const LivenessToken alive = liveness_.token();
  try {
    auto crawlerApi = api_.getCrawlerApi();
    auto asking = crawlerApi.getCrawlerPendingCount();
    const auto answer = co_await std::move(asking);
    count = answer.data.value_or(0);
  } catch (...) {
    count = 0;
  }
  if (!alive) co_return;
  if (rail_) rail_->pendingCrawlerCount.set(int(count));
}

}  // namespace veltrix
