/*
 * Runs a whole client inside the test process and takes it apart again. SetUp() starts the fake
 * service and points the client at it and at the temporary folder through environment variables;
 * start() then hands the test's own platform pieces to the start-up and fetches the window from
 * the service locator. The locator, the settings stores and the environment belong to the process,
 * so TearDown() resets them.
 */
#include "app_fixture.h"

#include "app/startup.h"
#include "app/veltrix_app.h"
#include "controllers/navigation_service.h"
#include "controllers/session_storage.h"
#include "controllers/sync_service.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "database/app_paths.h"
#include "fake_service/sample_data.h"
#include "helpers/storage_extensions.h"
#include "navigation/build_desktop.h"
#include "navigation/navigator_host.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"
#include "platform/connectivity.h"
#include "platform/crash_reporter.h"
#include "platform/desktop_shell.h"
#include "platform/token_store.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix::test {

void AppTest::SetUp() {
  TempDirTest::SetUp();
  ASSERT_TRUE(service.start());
  qputenv("VELTRIX_DATA_DIR", tempPath().toUtf8());
  qputenv("VELTRIX_API_URL", service.baseUrl().toUtf8());
  tokens = std::make_shared<MemoryTokenStore>();
  reporter = std::make_shared<RecordingCrashReporter>();
  connectivity = std::make_shared<ManualConnectivitySource>(QList<ConnectionKind>{ConnectionKind::wifi});
  service.on("POST", QStringLiteral("/login/user_check"), FakeResponse::json(R"({"needs_mfa":false})"));
}

// Both waits are skipped when the locator holds no such service, as in a test that never started
// the client. They use EXPECT, so a wait that times out still lets the clean-up below run.
void AppTest::TearDown() {
  // Work in flight finishes before its services go.
  if (auto* sync = locator().find<SyncService>()) {
    EXPECT_TRUE(waitUntil([sync] { return !sync->isSyncing(); }));
  }
  if (auto* outbox = locator().find<OutgoingDispatcher>()) {
    EXPECT_TRUE(waitUntil([outbox] { return outbox->isIdle(); }));
  }
  shutDownApplication();
  locator().clear();
  SettingsStore::closeAll();
  db::AppPaths::resetForTests();
  qunsetenv("VELTRIX_DATA_DIR");
  qunsetenv("VELTRIX_API_URL");
}

PlatformServices AppTest::platform() const {
  PlatformServices platform;
  platform.updater = updater;
  platform.tokens = tokens;
  platform.connectivity = connectivity;
  // Made anew on each call, with no handle kept; the other pieces are shared with the fixture's
  // members, so a test can reach them while the client runs.
  platform.shell = std::make_shared<RecordingDesktopShell>();
  platform.crashReporter = reporter;
  return platform;
}

void AppTest::start() {
  runTask(startApplication(platform()));
  keepWindow();
}

void AppTest::keepWindow() {
  window = locator().find<VeltrixApp>();
  ASSERT_NE(window, nullptr);
  window->resize(1280, 800);
}

void AppTest::storeSession(const User& user, std::set<UserRole> roles) {
  runTask(tokens->write(QStringLiteral("stored-token")));
  SettingsStore store(QStringLiteral("veltrix"), tempPath());
  StorageExtensions::writeUser(store, SettingsKeys::kUser, user);
  session::writeRoles(store, roles);
  store.flush();
}

User AppTest::storeSampleSession() {
  const auto demo = sample::sampleUsers()[0];
  sample::serveSample(service);
  // The same text that storeSession() writes as the token: change both together.
  sample::openSession(QStringLiteral("stored-token"), demo);
  storeSession(demo.user, {UserRole::globalAdmin});
  return demo.user;
}

void AppTest::startSynced() {
  storeSampleSession();
  // Runs after the sample is served, so an override has it to change.
  shapeSampleWorld();
  start();
  window->show();
  // Both conditions are needed: no sync is running before the first one begins either, and rows
  // may appear while it is still under way.
  ASSERT_TRUE(
      waitUntil([this] { return count(QStringLiteral("JobSite")) > 0 && !locator().get<SyncService>().isSyncing(); }));
}

// Both arguments go into the SQL as they stand, so text values in `where` need their own quotes.
// The default gives "WHERE 1", which counts every row.
std::int64_t AppTest::count(const QString& table, const QString& where) {
  const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where);
  return runTask(locator().get<db::AppDb>().run<std::int64_t>([sql](db::DbContext& c) {
    std::int64_t n = 0;
    c.forEachRow(sql, {}, [&n](const db::ResultRow& r) { n = r.intAt(0); });
    return n;
  }));
}

QString AppTest::currentPath() const { return locator().get<NavigationService>().currentPath(); }
QWidget* AppTest::page() const { return window->navigator()->currentPage(); }
// Null when the current page is another kind of widget.
BuildDesktop* AppTest::frame() const { return qobject_cast<BuildDesktop*>(page()); }

void SampleClientTest::SetUp() {
  AppTest::SetUp();
  startSynced();
  window->activateWindow();
}

void SampleClientTest::TearDown() {
  // Dialogs are dismissed while the client still runs; the base TearDown() shuts it down.
  for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
  AppTest::TearDown();
}

}  // namespace veltrix::test
