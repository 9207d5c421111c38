#pragma once
// A test world for the sync service and the attachment store: the stand-in
// service on loopback, a real database file, the settings store and the
// storage folder in a fresh temporary folder, a manual clock and a free-space
// probe the test sets.

#include "api/api_session.h"
#include "api/veltrix_api.h"
#include "controllers/attachment_service.h"
#include "controllers/local_state.h"
#include "controllers/navigation_controller.h"
#include "controllers/sync_service.h"
#include "core/clock.h"
#include "database/app_db.h"
#include "fake_service/fake_service.h"
#include "platform/free_space.h"
#include "support/test_support.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace veltrix::test {

class TestSession : public api::ApiSession {
 public:
  std::optional<QString> token = QStringLiteral("session-token");
  int revokes = 0;
  std::optional<QString> sessionToken() const override { return token; }
  QString appVersion() const override { return QStringLiteral("1.0.0"); }
  bool isLightMode() const override { return false; }
  void setRoles(const std::set<UserRole>&) override {}
  QCoro::Task<> revokeTokenData() override;
};

// Free space as the test says; a failure when it holds none.
class TestFreeSpace : public FreeSpaceSource {
 public:
  std::optional<std::int64_t> bytes = std::int64_t(50) * 1024 * 1024 * 1024;
  int calls = 0;
  QCoro::Task<std::int64_t> freeBytes(QString path) override;
};

class SyncWorld : public TempDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Goes online (a LocalState on ethernet) or offline (one without a
  // connection); the world starts offline.
  void setOnline(bool online);
  // Reads with SQL on the test's own connection to the database file.
  std::int64_t count(const QString& sql);
  QStringList texts(const QString& sql);
  void exec(const QString& sql);
  // The settings store's "lastSyncServerTime".
  std::optional<QString> storedServerTime();
  // Lets the database jobs sent so far run and answer (the worker answers in
  // the order it was sent), what their answers started (the answers of
  // unawaited requests) go on, and the jobs sent meanwhile answer.
  void settle();
  // The error of one attempt past the 10 s guard; "(no failure)" when it
  // succeeds.
  static std::string attemptFailure(SyncService& sync);

  FakeService service;
  std::shared_ptr<TestSession> session = std::make_shared<TestSession>();
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1714550400LL * 1'000'000, 1'000'000);
  std::shared_ptr<TestFreeSpace> freeSpace = std::make_shared<TestFreeSpace>();
  std::shared_ptr<api::VeltrixApi> api;
  std::shared_ptr<db::AppDb> db;
  std::shared_ptr<AttachmentService> attachments;
  std::shared_ptr<NavigationController> navigation;
  std::shared_ptr<LocalState> localState;
};

// The world with a sync service whose acknowledgements and crawler counts
// the service accepts.
class SyncServiceWorld : public SyncWorld {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<SyncService> sync;
};

// A ZIP archive of the entries in order; a name ending in "/" is a folder.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& entries);

}  // namespace veltrix::test
