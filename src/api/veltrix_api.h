#pragma once
// The root of the REST client: the one HTTP client of the program and the
// endpoint objects made on it.

#include "api/http_client.h"
#include "core/liveness.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;
class QTimer;

namespace veltrix::api {

class SessionApi;
class RegisterApi;
class UserApi;
class SyncApi;
class JobSiteApi;
class TeamApi;
class ReportsApi;
class ImportApi;
class AccountApi;
class DivisionApi;
class MarketApi;
class CommunityApi;
class CrawlerApi;

class VeltrixApi {
 public:
  // The base address is the override when given, else the built-in address.
  explicit VeltrixApi(std::optional<QString> basePathOverride,
                      std::vector<std::shared_ptr<Interceptor>> interceptors = {});
  ~VeltrixApi();
  VeltrixApi(const VeltrixApi&) = delete;
  VeltrixApi& operator=(const VeltrixApi&) = delete;

  HttpClient& client() { return *client_; }

  // A new endpoint object on the one HTTP client, at every call.
  SessionApi getSessionApi();
  RegisterApi getRegisterApi();
  UserApi getUserApi();
  SyncApi getSyncApi();
  JobSiteApi getJobSiteApi();
  TeamApi getTeamApi();
  ReportsApi getReportsApi();
  ImportApi getImportApi();
  AccountApi getAccountApi();
  DivisionApi getDivisionApi();
  MarketApi getMarketApi();
  CommunityApi getCommunityApi();
  CrawlerApi getCrawlerApi();

  // Uploads a snapshot of the local database to the service; failures are
  // logged and otherwise ignored.
  QCoro::Task<> doClientDatabaseUpload();
  // Runs doClientDatabaseUpload once the delay has passed without a new call.
  void scheduleDatabaseUpload();
  void setDatabaseUploadDelay(std::chrono::milliseconds delay);
  // Where the local database file is.
  void setDatabaseFileProvider(std::function<QString()> provider);

 private:
  std::unique_ptr<HttpClient> client_;
  std::unique_ptr<QTimer> uploadTimer_;
  std::function<QString()> databaseFile_;
  // The folders of the snapshots being uploaded, removed with the client
  // also while an upload still waits for its answer: a copy of the user's
  // database never stays behind in the temporary folder.
  std::vector<std::weak_ptr<QTemporaryDir>> snapshotFolders_;
  Liveness liveness_;
};

// Builds the program's one VeltrixApi: base address from basePathOverride(),
// the Veltrix interceptor, connect time-out 10 s and receive time-out 100 s.
std::shared_ptr<VeltrixApi> getAppApi();

}  // namespace veltrix::api
