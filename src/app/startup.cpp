#include "app/startup.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QTimer>

#include "api/api_session.h"
#include "api/conversions.h"
#include "api/network_failure.h"
#include "api/veltrix_api.h"
#include "app/veltrix_app.h"
#include "controllers/app_api_session.h"
#include "controllers/attachment_service.h"
#include "controllers/auth_service.h"
#include "controllers/local_state.h"
#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "controllers/sync_runner.h"
#include "controllers/sync_service.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "core/startup_trace.h"
#include "database/app_db.h"
#include "database/app_paths.h"
#include "helpers/clean_staging_path.h"
#include "modules/session_pages.h"
#include "navigation/route_table.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"
#include "platform/app_info.h"
#include "platform/build_settings.h"
#include "platform/connectivity.h"
#include "platform/crash_reporter.h"
#include "platform/desktop_shell.h"
#include "platform/directory_sign_in.h"
#include "platform/token_store.h"
#include "platform/updater.h"
#include "widgets/screen.h"

namespace veltrix {

namespace {

QCoro::Task<> deleteAllLocalData() {
  auto deleting = locator().get<db::AppDb>().deleteAllData();
  co_await std::move(deleting);
}

QCoro::Task<> storeSignedInUser(User user) {
  auto writing = locator().get<db::AppDb>().user().insertOnConflictUpdate(api::toCompanion(user));
  co_await std::move(writing);
}

// Who looks at the rail and may open the administrative routes.
RailAudience currentAudience() {
  RailAudience audience;
  if (const auto* auth = locator().find<AuthService>()) {
    audience.isGlobalAdmin = auth->isGlobalAdmin();
    audience.isAnyAdmin = auth->isAnyAdmin();
    audience.isExternal = auth->isUserExternal();
  }
  audience.isPhone = Screen::isPhone();
  return audience;
}

// Every navigation from the rail also starts a sync attempt.
void syncFromRail() {
  if (auto* sync = locator().find<SyncRunner>()) spawn(sync->trySync());
}

// The crash reports name the signed-in user and follow every change of it.
void connectSentryAuthListener(AuthService& auth, CrashReporter& reporter) {
  const auto apply = [&reporter](const std::optional<User>& user) {
    if (!user) {
      reporter.setUser(std::nullopt);
    } else {
      reporter.setUser(CrashUser{user->username(), user->email()});
    }
  };
  auth.user.watch(apply).release();
  apply(auth.user.get());
}

// The window, shown by the crash reporter's start.
void showApplication() {
  markStartup(QStringLiteral("services started"));
  auto window = std::make_shared<VeltrixApp>();
  locator().add<VeltrixApp>(window);
  window->show();
  markStartup(QStringLiteral("window built"));
}

QCoro::Task<> startOrQuit() {
  try {
    auto starting = startApplication();
    co_await std::move(starting);
  } catch (...) {
    qCritical().noquote() << "Start-up failed: " + describeError(std::current_exception());
    QCoreApplication::exit(1);
  }
}

}  // namespace

void configureApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("Veltrix"));
  QCoreApplication::setOrganizationName(QStringLiteral("Orvell"));
  QCoreApplication::setApplicationVersion(QStringLiteral(VELTRIX_VERSION));
  // The one supported locale, whatever the machine's.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

int runApplication(QApplication& app) {
  // Started inside the event loop, so a failed start can end it.
  QTimer::singleShot(0, &app, [] { spawn(startOrQuit()); });
  const int code = app.exec();
  shutDownApplication();
  return code;
}

QCoro::Task<> startApplication(PlatformServices platform) {
  markStartup(QStringLiteral("event loop running"));
  auto preparingFolders = db::AppPaths::init();
  co_await std::move(preparingFolders);

  SettingsStore& store = getStorageInstance();
  auto loadingStore = store.initialize();
  co_await std::move(loadingStore);

  const AppInfo info = AppInfo::fromApplication();
  if (!platform.tokens) platform.tokens = makeSessionTokenStore(info.name);
  SessionDatabase database{&deleteAllLocalData, &storeSignedInUser};
  auto& auth = locator().add<AuthService>(std::make_shared<AuthService>(store, platform.tokens, database));
  auto loadingSession = auth.initialize();
  co_await std::move(loadingSession);
  markStartup(QStringLiteral("session read"));

  if (!platform.connectivity) platform.connectivity = std::make_shared<NetworkInformationSource>();
  auto& state = locator().emplace<LocalState>(info, platform.connectivity, store);
  locator().add<api::ApiSession>(std::make_shared<AppApiSession>(auth, state));

  locator().add<api::VeltrixApi>(api::getAppApi());

  auto preparingDatabase = db::prepareDatabaseFiles();
  co_await std::move(preparingDatabase);
  locator().add<db::AppDb>(std::make_shared<db::AppDb>([] { return db::getDatabaseFile(); }));
  locator().get<api::VeltrixApi>().setDatabaseFileProvider([] { return db::getDatabaseFile(); });

  locator().emplace<AttachmentService>().onInit();

  auto& rail = locator().emplace<NavigationController>();
  rail.audience = &currentAudience;
  rail.onRailNavigation = &syncFromRail;
  // The rail follows the signed-in user and the roles.
  auth.user.watch([&rail](const std::optional<User>&) { rail.changes.set(rail.changes.get() + 1); }).release();
  auth.roles.watch([&rail](const std::set<UserRole>&) { rail.changes.set(rail.changes.get() + 1); }).release();

  // The loading page and the rail ask for syncs through the runner.
  auto sync = std::make_shared<SyncService>();
  locator().add<SyncService>(sync);
  locator().add<SyncRunner>(sync);
  sync->onInit();

  locator().emplace<OutgoingDispatcher>(locator().get<db::AppDb>(), state.isOnline).start();

  if (!platform.shell) platform.shell = std::make_shared<SystemDesktopShell>();
  locator().add<DesktopShell>(platform.shell);
  if (!platform.directory) {
    platform.directory = std::make_shared<OAuthDirectorySignIn>(
        DirectorySignInSettings::fromBuild(buildSettings()), *platform.shell);
  }
  locator().add<DirectorySignIn>(platform.directory);

  RoutePages pages = sessionRoutePages();
  locator().emplace<NavigationService>(auth.hasToken() ? QStringLiteral("/lots") : QStringLiteral("/login"),
                                       makeRouteTable(&currentAudience, std::move(pages)));

  if (!platform.updater) platform.updater = std::make_shared<FeedUpdater>(info.version);
  locator().add<Updater>(platform.updater);
  startUpdater(*platform.updater, info.name, QUrl(buildSettings().updateFeedUrl));

  spawn(cleanStagingPath(db::AppPaths::attachmentStaging(), std::chrono::seconds(2)));

  if (!platform.crashReporter) platform.crashReporter = std::make_shared<HttpCrashReporter>();
  locator().add<CrashReporter>(platform.crashReporter);
  CrashReporterOptions options;
  options.address = buildSettings().crashReportAddress;
  options.release = info.version;
  options.isNetworkFailure = [](std::exception_ptr error) { return api::isNetworkFailure(error); };
  CrashReporter* reporter = platform.crashReporter.get();
  const bool show = platform.showWindow;
  reporter->start(options, [reporter, show] {
    connectSentryAuthListener(locator().get<AuthService>(), *reporter);
    if (show) showApplication();
  });
}

void shutDownApplication() {
  locator().remove<VeltrixApp>();
  locator().remove<CrashReporter>();
  locator().remove<Updater>();
  locator().remove<NavigationService>();
  locator().remove<DirectorySignIn>();
  locator().remove<DesktopShell>();
  locator().remove<OutgoingDispatcher>();
  locator().remove<SyncRunner>();
  locator().remove<SyncService>();
  locator().remove<NavigationController>();
  if (auto* attachments = locator().find<AttachmentService>()) attachments->onClose();
  locator().remove<AttachmentService>();
  locator().remove<db::AppDb>();
  locator().remove<api::VeltrixApi>();
  locator().remove<api::ApiSession>();
  locator().remove<LocalState>();
  locator().remove<AuthService>();
}

}  // namespace veltrix
