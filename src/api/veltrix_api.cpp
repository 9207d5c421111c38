/*
 * Owns the HTTP client, makes the endpoint objects on it and uploads a snapshot of the local
 * database after a quiet delay. The interceptor added in getAppApi starts the upload timer, whose
 * timeout spawns the upload: a worker thread copies the file, then SessionApi sends the copy. An
 * upload can outlast this object, so it checks a liveness token after the copy, and the destructor
 * removes the snapshot folders still held.
 */
#include "api/veltrix_api.h"

#include "api/account_api.h"
#include "api/api_config.h"
#include "api/community_api.h"
#include "api/crawler_api.h"
#include "api/database_snapshot.h"
#include "api/division_api.h"
#include "api/http_client_error.h"
#include "api/import_api.h"
#include "api/job_site_api.h"
#include "api/market_api.h"
#include "api/register_api.h"
#include "api/reports_api.h"
#include "api/session_api.h"
#include "api/sync_api.h"
#include "api/team_api.h"
#include "api/user_api.h"
#include "api/veltrix_interceptor.h"
#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "database/app_paths.h"
#include "model/success_response.h"

#include <QFuture>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace veltrix::api {

using namespace std::chrono_literals;

// The default file provider gives an empty path while AppPaths is not initialised, and the upload
// then does nothing.
VeltrixApi::VeltrixApi(std::optional<QString> basePathOverride, std::vector<std::shared_ptr<Interceptor>> interceptors)
    : client_(std::make_unique<HttpClient>(BaseOptions{basePathOverride.value_or(defaultServiceAddress())})),
      uploadTimer_(std::make_unique<QTimer>()),
      databaseFile_([] { return db::AppPaths::isInitialized() ? db::getDatabaseFile() : QString(); }) {
  for (auto& interceptor : interceptors) client_->addInterceptor(std::move(interceptor));
  uploadTimer_->setSingleShot(true);
  // A coarse timer may fire up to 5% early; the delay is a promise.
  uploadTimer_->setTimerType(Qt::PreciseTimer);
  uploadTimer_->setInterval(5000ms);
  QObject::connect(uploadTimer_.get(), &QTimer::timeout, [this] { spawn(doClientDatabaseUpload()); });
}

VeltrixApi::~VeltrixApi() {
  for (const auto& held : snapshotFolders_) {
    if (const auto folder = held.lock()) folder->remove();
  }
}

SessionApi VeltrixApi::getSessionApi() { return SessionApi(*client_); }
RegisterApi VeltrixApi::getRegisterApi() { return RegisterApi(*client_); }
UserApi VeltrixApi::getUserApi() { return UserApi(*client_); }
SyncApi VeltrixApi::getSyncApi() { return SyncApi(*client_); }
JobSiteApi VeltrixApi::getJobSiteApi() { return JobSiteApi(*client_); }
TeamApi VeltrixApi::getTeamApi() { return TeamApi(*client_); }
ReportsApi VeltrixApi::getReportsApi() { return ReportsApi(*client_); }
ImportApi VeltrixApi::getImportApi() { return ImportApi(*client_); }
AccountApi VeltrixApi::getAccountApi() { return AccountApi(*client_); }
DivisionApi VeltrixApi::getDivisionApi() { return DivisionApi(*client_); }
MarketApi VeltrixApi::getMarketApi() { return MarketApi(*client_); }
CommunityApi VeltrixApi::getCommunityApi() { return CommunityApi(*client_); }
CrawlerApi VeltrixApi::getCrawlerApi() { return CrawlerApi(*client_); }

// Starting a running timer restarts it: with the default 5 s, calls at 0 s and 3 s lead to one
// upload at 8 s.
void VeltrixApi::scheduleDatabaseUpload() { uploadTimer_->start(); }

// On a running timer this also begins the wait anew, with the new delay.
void VeltrixApi::setDatabaseUploadDelay(std::chrono::milliseconds delay) { uploadTimer_->setInterval(delay); }

void VeltrixApi::setDatabaseFileProvider(std::function<QString()> provider) { databaseFile_ = std::move(provider); }

QCoro::Task<> VeltrixApi::doClientDatabaseUpload() {
  const QString source = databaseFile_ ? databaseFile_() : QString();
  if (source.isEmpty()) co_return;
  // The coroutine holds the folder until it ends, and QTemporaryDir then deletes it from disk; the
  // member list has only weak pointers, which do not prolong that.
  const auto folder = std::make_shared<QTemporaryDir>();
  std::erase_if(snapshotFolders_, [](const auto& held) { return held.expired(); });
  snapshotFolders_.push_back(folder);
  const QString snapshot = folder->filePath(QStringLiteral("upload.db"));
  // Shared with the worker, so the string exists as long as either side uses it. The first text
  // stands when the folder could not be made.
  auto reason = std::make_shared<QString>(QStringLiteral("no temporary folder"));
  bool taken = false;
  if (folder->isValid()) {
    // The copy reads the whole file: off the UI thread.
    QFuture<bool> copying =
        QtConcurrent::run([source, snapshot, reason] { return snapshotDatabase(source, snapshot, reason.get()); });
    auto waiting = qCoro(copying).waitForFinished();
    // Taken before the wait, because liveness_ may be gone afterwards; with a dead token no member
    // may be touched.
    const LivenessToken alive = liveness_.token();
    co_await std::move(waiting);
    if (!alive) co_return;
    taken = copying.result();
  }
  if (!taken) {
    qCWarning(logApi).noquote() << "Database upload skipped:" << *reason;
    co_return;
  }
  try {
    auto upload = getSessionApi().uploadDatabase(snapshot);
    // After this wait only locals and the log are used, so the token is not asked again.
    co_await std::move(upload);
  } catch (const std::exception& e) {
    logFailure(logApi, "Database upload failed", std::current_exception());
  }
}

std::shared_ptr<VeltrixApi> getAppApi() {
  auto api = std::make_shared<VeltrixApi>(basePathOverride());
  VeltrixApi* raw = api.get();
  // The callback holds a raw pointer to avoid a cycle: the api owns the client, the client holds
  // the interceptor, and a shared pointer back would keep all three alive.
  api->client().addInterceptor(
      std::make_shared<VeltrixInterceptor>(api->client(), [raw] { raw->scheduleDatabaseUpload(); }));
  api->client().options().receiveTimeout = 100s;
  api->client().options().connectTimeout = 10s;
  return api;
}

}  // namespace veltrix::api
