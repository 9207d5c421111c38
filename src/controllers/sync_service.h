#pragma once
// Keeps the local database in step with the service: sync attempts at start,
// every 30 s and on request, each storing the fetched results one after the
// other; and the rail's count of crawler communities waiting for review.

#include "controllers/sync_runner.h"
#include "core/liveness.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace veltrix {

class AttachmentService;
class HourlyScheduler;
class NavigationController;
namespace api {
class BodyPipe;
class VeltrixApi;
}  // namespace api
namespace db {
class AppDb;
class Batch;
}  // namespace db
class SettingsStore;
class SyncResults;
class SyncStream;
class Timestamp;

class SyncService : public QObject, public SyncRunner {
  Q_OBJECT
 public:
  // Takes the services it uses once: the database, the API, the attachment
  // downloads started after each sync, the settings store of the last server
  // time, and the rail that shows the crawler count (none: not shown). The
  // first form takes those of the service locator.
  SyncService();
  SyncService(db::AppDb& db, api::VeltrixApi& api, AttachmentService& attachments, SettingsStore& settings,
              NavigationController* rail);
  ~SyncService() override;

  // Starts the service; run once, when it is registered.
  void onInit();
  // The 30 s timer, a first attempt, and the crawler count now and in the
  // local hours 7, 8, 10 and 14.
  void start();

  // One guarded attempt: nothing while nobody is signed in, while an attempt
  // runs, or within 10 whole seconds of the start of the last attempt that
  // ran. Fails with the fetch's or the database's error once the attempt is
  // over, but for a full disk, which it tells the user of (DiskFullNotices);
  // the download run it starts is not awaited.
  QCoro::Task<> trySync() override;
  // Measured on the monotonic clock, so setting the wall clock does not
  // stop the attempts.
  bool isSyncAttemptTooSoon() const;
  // The next attempt is not held back by the 10 s guard.
  void resetLastSyncAttempt() override;
  bool isSyncing() const { return isSyncing_; }

  // Fetches from the last stored server time and stores each result.
  QCoro::Task<> fetchAndSyncData();
  // Asks for the pending crawler count and shows it on the rail; 0 on failure.
  QCoro::Task<> refreshPendingCrawlerCount();
  // Write the result in one transaction, then store its server time.
  QCoro::Task<> processInitialSync(SyncResults result);
  QCoro::Task<> processDeltaSync(SyncResults result);

 private:
  // The batch of one result, and what waits for its commit.
  using AddSteps = void (*)(db::Batch&, const db::AppDb&, const SyncResults&, std::vector<std::function<void()>>&);
  QCoro::Task<> storeResult(SyncResults result, AddSteps addSteps);
  std::optional<Timestamp> readLastServerTime();

  db::AppDb& db_;
  api::VeltrixApi& api_;
  AttachmentService& attachments_;
  SettingsStore& settings_;
  NavigationController* rail_;
  std::unique_ptr<QTimer> timer_;
  std::unique_ptr<HourlyScheduler> scheduler_;
  // The body and decoding of the attempt running, ended if the service goes first.
  struct InFlight {
    std::weak_ptr<api::BodyPipe> body;
    std::weak_ptr<SyncStream> stream;
  };
  InFlight inFlight_;
  bool isSyncing_ = false;
  // Monotonic milliseconds at the start of the last attempt that ran.
  std::optional<std::int64_t> lastSyncAttempt_;
  // Last, so it is the first to go: an attempt resumed afterwards touches nothing.
  Liveness liveness_;
};

}  // namespace veltrix
