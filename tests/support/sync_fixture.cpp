/*
 * Builds and takes down the world a sync test runs in. SetUp puts the manual clock in place,
 * starts the fake service, then makes and registers the services in turn, the attachment service
 * last. TearDown lets running work end before it lets go of the same objects. The SQL helpers send
 * jobs to AppDb and block on runTask, so they need the db that SetUp makes.
 */
#include "support/sync_fixture.h"

#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_paths.h"
#include "helpers/storage_extensions.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace veltrix::test {

QCoro::Task<> TestSession::revokeTokenData() {
  ++revokes;
  token.reset();
  co_return;
}

QCoro::Task<std::int64_t> TestFreeSpace::freeBytes(QString) {
  // Counted before the check, so a probe that fails counts too.
  ++calls;
  if (!bytes) throw FreeSpaceError("no number");
  co_return *bytes;
}

void SyncWorld::SetUp() {
  TempDirTest::SetUp();
  Clock::setCurrent(clock);
  ASSERT_TRUE(service.start());
  runTask(db::AppPaths::initAt(tempPath()));
  SettingsStore::container(QStringLiteral("veltrix"), tempPath());
  locator().add<api::ApiSession>(session);
  // The address stands in the environment only while the API client is made, so it does not stay
  // behind for later code in the process.
  qputenv("VELTRIX_API_URL", service.baseUrl().toUtf8());
  api = api::getAppApi();
  qunsetenv("VELTRIX_API_URL");
  locator().add<api::VeltrixApi>(api);
  const QString file = tempFile(QStringLiteral("veltrix-v011.db"));
  db = std::make_shared<db::AppDb>([file] { return file; });
  locator().add<db::AppDb>(db);
  navigation = std::make_shared<NavigationController>();
  locator().add<NavigationController>(navigation);
  setOnline(false);
  attachments = std::make_shared<AttachmentService>(freeSpace);
  locator().add<AttachmentService>(attachments);
  attachments->onInit();
  // Opens the file and creates the schema before the test reads it.
  runTask(db->dbSetting().select().get());
}

void SyncWorld::TearDown() {
  // The wait reads attachments and settle() sends jobs to db, so both come before anything is
  // closed or reset.
  waitUntil([this] { return !attachments->isDownloading(); });
  settle();
  attachments->onClose();
  locator().clear();
  attachments.reset();
  localState.reset();
  navigation.reset();
  db.reset();
  api.reset();
  SettingsStore::closeAll();
  db::AppPaths::resetForTests();
  Clock::setCurrent(nullptr);
}

void SyncWorld::setOnline(bool online) {
  // A change of connection swaps the whole LocalState: whoever kept a pointer to the former one
  // does not see the change.
  locator().remove<LocalState>();
  localState.reset();
  const QList<ConnectionKind> kinds =
      online ? QList<ConnectionKind>{ConnectionKind::ethernet} : QList<ConnectionKind>{};
  localState =
      std::make_shared<LocalState>(AppInfo{}, std::make_shared<ManualConnectivitySource>(kinds), getStorageInstance());
  locator().add<LocalState>(localState);
}

// Through the database's own worker: a second connection would contend for
// the file's locks with the writes under test.
std::int64_t SyncWorld::count(const QString& sql) {
  // Each row overwrites value, so the last one wins and a query without rows gives -1: rows 3 and
  // 5 give 5, not 8.
  return runTask(db->run<std::int64_t>([sql](db::DbContext& c) {
    std::int64_t value = -1;
    c.forEachRow(sql, {}, [&value](const db::ResultRow& row) { value = row.intAt(0); });
    return value;
  }));
}

QStringList SyncWorld::texts(const QString& sql) {
  return runTask(db->run<QStringList>([sql](db::DbContext& c) {
    QStringList values;
    c.forEachRow(sql, {}, [&values](const db::ResultRow& row) {
      // A NULL column becomes the text NULL, so a stored string of those letters reads the same.
      values.append(row.isNull(0) ? QStringLiteral("NULL") : row.textAt(0));
    });
    return values;
  }));
}

void SyncWorld::exec(const QString& sql) {
  runTask(db->run<std::int64_t>([sql](db::DbContext& c) { return c.execute(sql); }));
}

std::optional<QString> SyncWorld::storedServerTime() {
  return getStorageInstance().readString(SettingsKeys::kLastSyncServerTime);
}

void SyncWorld::settle() {
  const auto databaseCaughtUp = [this] { runTask(db->run<int>([](db::DbContext&) { return 0; })); };
  databaseCaughtUp();
  passAQuietSpell();
  databaseCaughtUp();
}

void SyncServiceWorld::SetUp() {
  SyncWorld::SetUp();
  service.on("POST", QStringLiteral("/sync/ack"), FakeResponse::empty());
  service.on("GET", QStringLiteral("/crawler/community/pending"), FakeResponse::json("0"));
  sync = std::make_unique<SyncService>();
}

// A wait past the limit also comes back as text, since TaskTimeout is a std::exception; anything
// thrown of another kind goes on to the caller.
std::string SyncWorld::attemptFailure(SyncService& sync) {
  sync.resetLastSyncAttempt();
  try {
    runTask(sync.trySync());
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no failure)";
}

void SyncServiceWorld::TearDown() {
  // Work the sync service started gets its time while sync still exists; the base settles again
  // afterwards.
  settle();
  sync.reset();
  SyncWorld::TearDown();
}

QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& entries) {
  QByteArray data;
  QBuffer buffer(&data);
  QuaZip zip(&buffer);
  EXPECT_TRUE(zip.open(QuaZip::mdCreate));
  for (const auto& [name, bytes] : entries) {
    QuaZipFile file(&zip);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
    file.write(bytes);
    file.close();
  }
  // Closing writes the archive's central directory, so data is not a complete ZIP before this.
  zip.close();
  return data;
}

}  // namespace veltrix::test
