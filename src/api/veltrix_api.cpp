#include "api/veltrix_api.h"

#include "api/api_config.h"
#include "api/sync_api.h"
#include "api/job_site_api.h"
#include "api/reports_api.h"
#include "api/import_api.h"
#include "api/database_snapshot.h"
#include "api/http_client_error.h"
#include "api/veltrix_interceptor.h"
#include "core/async.h"
#include "database/app_paths.h"

#include <QDebug>
#include <QTemporaryDir>
#include <QTimer>

namespace veltrix::api {

using namespace std::chrono_literals;

VeltrixApi::VeltrixApi(std::optional<QString> basePathOverride, std::vector<std::shared_ptr<Interceptor>> interceptors)
    : client_(std::make_unique<HttpClient>(BaseOptions{basePathOverride.value_or(defaultServiceAddress())})),
      uploadTimer_(std::make_unique<QTimer>()),
      databaseFile_([] { return db::AppPaths::isInitialized() ? db::getDatabaseFile() : QString(); }) {
  for (auto& interceptor : interceptors) client_->addInterceptor(std::move(interceptor));
  uploadTimer_->setSingleShot(true);
  uploadTimer_->setInterval(5000ms);
  QObject::connect(uploadTimer_.get(), &QTimer::timeout, [this] { spawn(doClientDatabaseUpload()); });
}

VeltrixApi::~VeltrixApi() = default;

SyncApi VeltrixApi::getSyncApi() { return SyncApi(*client_); }
JobSiteApi VeltrixApi::getJobSiteApi() { return JobSiteApi(*client_); }
ReportsApi VeltrixApi::getReportsApi() { return ReportsApi(*client_); }
ImportApi VeltrixApi::getImportApi() { return ImportApi(*client_); }

void VeltrixApi::scheduleDatabaseUpload() { uploadTimer_->start(); }

void VeltrixApi::setDatabaseUploadDelay(std::chrono::milliseconds delay) { uploadTimer_->setInterval(delay); }

void VeltrixApi::setDatabaseFileProvider(std::function<QString()> provider) { databaseFile_ = std::move(provider); }

QCoro::Task<> VeltrixApi::doClientDatabaseUpload() {
  const QString source = databaseFile_ ? databaseFile_() : QString();
  if (source.isEmpty()) co_return;
  QTemporaryDir folder;
  const QString snapshot = folder.filePath(QStringLiteral("upload.db"));
  QString reason;
  if (!folder.isValid() || !snapshotDatabase(source, snapshot, &reason)) {
    qDebug().noquote() << "Database upload skipped:" << reason;
    co_return;
  }
  try {
    RequestOptions options;
    options.method = "POST";
    options.path = QStringLiteral("/upload_database");
    options.contentType = "multipart/form-data";
    options.body.kind = RequestBody::Kind::Multipart;
    options.body.multipart.append(MultipartField::file(QStringLiteral("file"), snapshot));
    auto upload = client_->fetch(std::move(options));
    co_await std::move(upload);
  } catch (const std::exception& e) {
    qDebug().noquote() << "Database upload failed:" << e.what();
  }
}

std::shared_ptr<VeltrixApi> getAppApi() {
  auto api = std::make_shared<VeltrixApi>(basePathOverride());
  VeltrixApi* raw = api.get();
  api->client().addInterceptor(
      std::make_shared<VeltrixInterceptor>(api->client(), [raw] { raw->scheduleDatabaseUpload(); }));
  api->client().options().receiveTimeout = 100s;
  api->client().options().connectTimeout = 10s;
  return api;
}

}  // namespace veltrix::api
