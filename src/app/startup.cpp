#include "app/startup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "api/api_session.h"
#include "api/conversions.h"
#include "api/network_failure.h"
#include "api/veltrix_api.h"
#include "app/data_folder_in_use.h"
#include "app/update_notice.h"
#include "app/veltrix_app.h"
#include "controllers/app_api_session.h"
#include "controllers/attachment_service.h"
#include "controllers/auth_service.h"
#include "controllers/background.h"
#include "controllers/local_state.h"
#include "controllers/lot_grid_query.h"
#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "controllers/sync_runner.h"
#include "controllers/sync_service.h"
#include "core/async.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "core/startup_trace.h"
#include "core/turn_steps.h"
#include "database/app_db.h"
#include "database/app_paths.h"
#include "helpers/clean_staging_path.h"
#include "helpers/helpers.h"
#include "model/user.h"
#include "modules/builder/org_pages.h"
#include "modules/community/community_pages.h"
#include "modules/dashboard/admin_pages.h"
#include "modules/lot_detail/lot_detail_pages.h"
#include "modules/lotgrid/lot_grid_pages.h"
#include "modules/session_pages.h"
#include "modules/tasks/tasks_pages.h"
#include "navigation/navigator_host.h"
#include "navigation/route_table.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"
#include "platform/app_info.h"
#include "platform/build_settings.h"
#include "platform/connectivity.h"
#include "platform/crash_reporter.h"
#include "platform/data_folder_claim.h"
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
  const auto& auth = locator().get<AuthService>();
  audience.isGlobalAdmin = auth.isGlobalAdmin();
  audience.isAnyAdmin = auth.isAnyAdmin();
  audience.isExternal = auth.isUserExternal();
  audience.isPhone = Screen::isPhone();
  return audience;
}

// Every navigation from the rail also starts a sync attempt: once the page
// it opens is up and the input that came meanwhile is taken up, so that the
// click's turn, and what follows it before the user's next key, is only the
// page's.
void syncFromRail() {
  inALaterTurn(qApp, [] {
    if (auto* sync = locator().find<SyncRunner>()) spawn(sync->trySync());
  });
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

// The latest a background start waits for the first frame: a window shown
// minimised may draw none.
constexpr auto kLatestBackgroundStart = std::chrono::seconds(3);

// Background work that the first page does not need (syncing, sending the
// outbox, the attachments' upkeep) starts once the window has drawn its
// first frame, so the first page is built, read and drawn without it
// competing for the UI thread and the database's worker. What it reads
// first (the network state) is asked for then, and it starts on the answer.
// Without a window it starts when start-up ends.
class BackgroundStarts {
 public:
  // Awaited on release, before the rest starts.
  void first(std::function<QCoro::Task<>()> ask) { first_ = std::move(ask); }
  void add(std::function<void()> start) {
    if (started_) {
      start();
    } else {
      pending_.push_back(std::move(start));
    }
  }
  void release() {
    if (std::exchange(released_, true)) return;
    spawn(startAll(generation_));
  }
  // Shut-down: what has not started never will.
  void reset() {
    pending_.clear();
    first_ = nullptr;
    released_ = false;
    started_ = false;
    ++generation_;
  }

 private:
  QCoro::Task<> startAll(int generation) {
    if (auto ask = std::exchange(first_, nullptr)) {
      auto asking = ask();
      co_await std::move(asking);
    }
    // Shut down meanwhile.
    if (generation != generation_) co_return;
    started_ = true;
    for (auto& start : std::exchange(pending_, {})) start();
  }

  std::function<QCoro::Task<>()> first_;
  std::vector<std::function<void()>> pending_;
  bool released_ = false;
  bool started_ = false;
  int generation_ = 0;
};

BackgroundStarts& backgroundStarts() {
  static BackgroundStarts starts;
  return starts;
}

// The window, made (hidden) with the route stack, shown by the crash reporter's start.
void showApplication() {
  markStartup(QStringLiteral("services started"));
  auto& window = locator().get<VeltrixApp>();
  QObject::connect(&window, &VeltrixApp::firstFrameDrawn, [] { backgroundStarts().release(); });
  QTimer::singleShot(kLatestBackgroundStart, &window, [] { backgroundStarts().release(); });
  window.show();
  markStartup(QStringLiteral("window built"));
}

QCoro::Task<> startOrQuit() {
  try {
    auto starting = startApplication();
    co_await std::move(starting);
  } catch (const DataFolderInUse& inUse) {
    if (inUse.handedOver()) {
      qCInfo(logApp).noquote() << "Handed over to the Veltrix window already open with the data folder"
                               << inUse.folder();
      QCoreApplication::exit(0);
    } else {
      qCWarning(logApp).noquote() << "Start-up ended: the Veltrix window already open with the data folder"
                                  << inUse.folder() << "did not answer";
      showDataFolderInUse(inUse.folder(), [] { QCoreApplication::exit(1); });
    }
  } catch (...) {
    qCCritical(logApp).noquote() << "Start-up failed: " + describeError(std::current_exception());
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
  endApplication();
  return code;
}

void endApplication() {
  // Work that can be dropped stops at its next step, also what the
  // services' shut-down waits for; the rest is waited for.
  endingBackgroundWork();
  shutDownApplication();
  waitForBackgroundWork();
}

namespace {

// What the steps hand on to the steps after them.
struct Startup {
  PlatformServices platform;
  AppInfo info;
  SettingsStore* store = nullptr;
  AuthService* auth = nullptr;
  // The keyring's answer, under way while the steps that do not need it run.
  std::optional<QCoro::Task<>> sessionRead = std::nullopt;
  // Set once the answer is in; what runs meanwhile stops then.
  bool sessionDone = false;
  LocalState* state = nullptr;
  // The user whose first page was made while the keyring answered, and the
  // lot grid's query before it, put back when that page is dropped.
  std::optional<std::int64_t> madeAheadFor = std::nullopt;
  LotGridQuery queryBeforeAhead = NullLotGridQuery{};
};

// One step of start-up and what undoes it. Start-up runs the steps in this
// order; shut-down undoes all of them in reverse (undoing a step that never
// ran changes nothing), so a service is torn down before anything it uses.
struct Step {
  const char* name;  // for the start-up trace
  QCoro::Task<> (*start)(Startup& s);
  void (*stop)();
};

template <typename Service>
void removeService() {
  locator().remove<Service>();
}
void noUndo() {}

// The font database is filled from the system's font configuration, slow to
// read: a worker thread fills it while the next steps run (the look, the
// first to draw text, waits for it if it is still filling).
QCoro::Task<> fillFontDatabase(Startup&) {
  spawn(runInBackground([] { QFontDatabase::families(); }));
  co_return;
}

// A page's first date text (a period in a title) would load the locale's
// calendar data on the UI thread: the thread pool does it once the window
// has drawn its first frame, long before a user opens such a page.
QCoro::Task<> prepareDates(Startup&) {
  backgroundStarts().add([] { spawn(runInBackground(&prepareDateFormatting)); });
  co_return;
}

QCoro::Task<> prepareFolders(Startup&) {
  auto preparing = db::AppPaths::init();
  co_await std::move(preparing);
}

// The running client's window, asked to come forward by a later start on
// its data folder. Not shown yet, it comes up in front by itself.
void bringWindowForward() {
  auto* window = locator().find<VeltrixApp>();
  if (!window || !window->isVisible()) return;
  window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window->raise();
  window->activateWindow();
  // A dialog of its own window open over it stays in front of it.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) {
    modal->raise();
    modal->activateWindow();
  }
}

// One client per data folder, taken before the settings or the database are
// read: a later start hands over to the client holding it and ends. The
// holder may have just let it go, so a hand-over nobody answers tries once more.
QCoro::Task<> claimDataFolder(Startup& s) {
  if (!s.platform.dataFolder) s.platform.dataFolder = std::make_shared<LockedDataFolder>();
  const std::shared_ptr<DataFolderClaim> claim = s.platform.dataFolder;
  const QString folder = db::AppPaths::storage();
  if (!claim->take(folder)) {
    auto handing = claim->handOver();
    const bool handedOver = co_await std::move(handing);
    if (handedOver || !claim->take(folder)) throw DataFolderInUse(folder, handedOver);
  }
  claim->onHandOver(&bringWindowForward);
  locator().add<DataFolderClaim>(claim);
}
void releaseDataFolder() {
  if (auto* claim = locator().find<DataFolderClaim>()) claim->release();
  locator().remove<DataFolderClaim>();
}

QCoro::Task<> loadSettings(Startup& s) {
  s.store = &getStorageInstance();
  auto loading = s.store->initialize();
  co_await std::move(loading);
}

QCoro::Task<> readSession(AuthService& auth, bool& done) {
  auto loading = auth.initialize();
  co_await std::move(loading);
  done = true;
  markStartup(QStringLiteral("session read"));
}

// Starts reading the session; the keyring answers over D-Bus while the steps
// up to awaitSession run.
QCoro::Task<> startSession(Startup& s) {
  if (!s.platform.tokens) s.platform.tokens = makeSessionTokenStore(s.info.name);
  SessionDatabase database{&deleteAllLocalData, &storeSignedInUser};
  s.auth = &locator().add<AuthService>(std::make_shared<AuthService>(*s.store, s.platform.tokens, database));
  s.sessionRead = readSession(*s.auth, s.sessionDone);
  co_return;
}

// Every font the look's style sheet names (its sizes and weights in the
// application's family), once each.
std::vector<QFont> styleSheetFonts() {
  static const QRegularExpression size(QStringLiteral(R"(font-size:\s*(\d+)px)"));
  static const QRegularExpression weight(QStringLiteral(R"(font-weight:\s*(\d+|bold))"));
  std::vector<QFont> fonts;
  for (const QString& rule : qApp->styleSheet().split(QLatin1Char('}'))) {
    const QRegularExpressionMatch sized = size.match(rule);
    if (!sized.hasMatch()) continue;
    QFont font = QApplication::font();
    font.setPixelSize(sized.captured(1).toInt());
    if (const QRegularExpressionMatch weighted = weight.match(rule); weighted.hasMatch()) {
      const QString value = weighted.captured(1);
      font.setWeight(value == QStringLiteral("bold") ? QFont::Bold : QFont::Weight(value.toInt()));
    }
    if (std::find(fonts.begin(), fonts.end(), font) == fonts.end()) fonts.push_back(font);
  }
  return fonts;
}

// The look's fonts, each loaded and shaped once (a font's first use does
// it): the first page draws some of them.
std::vector<std::function<void()>> fontWarmUps() {
  std::vector<std::function<void()>> steps;
  for (const QFont& font : styleSheetFonts()) {
    steps.push_back([font] { QFontMetrics(font).horizontalAdvance(QStringLiteral("Lots")); });
  }
  return steps;
}

// One turn of the event loop: what waits for it (answers of other threads
// among them) runs first.
QCoro::Task<> nextTurn() {
  auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
  co_await std::move(turn);
}

// Choosing the first route and everything that reads the session wait for
// it. Meanwhile the UI thread, idle otherwise, loads the fonts the first
// page draws, a step at a time, so the answer is taken up as soon as it comes.
QCoro::Task<> awaitSession(Startup& s) {
  // An answer that came while the page was built is taken up before any warm-up.
  auto firstTurn = nextTurn();
  co_await std::move(firstTurn);
  int made = 0;
  if (!s.sessionDone) {
    for (const auto& step : fontWarmUps()) {
      step();
      ++made;
      auto turn = nextTurn();
      co_await std::move(turn);
      if (s.sessionDone) break;
    }
  }
  if (startupTraceOn()) markStartup(QStringLiteral("made ahead while the session is read: %1").arg(made));
  auto reading = std::move(*s.sessionRead);
  s.sessionRead.reset();
  co_await std::move(reading);
}

// The platform's network state, asked for once the window has drawn:
// finding its backends (loading their plugins) runs on the thread pool. The
// answer applies at once, without the quiet-time wait of a change.
QCoro::Task<> askNetworkState(std::shared_ptr<ConnectivitySource> source) {
  // The source is held here, so that the last hold is never let go on the pool.
  auto preparing = runInBackground([raw = source.get()] { raw->prepare(); });
  co_await std::move(preparing);
  auto* state = locator().find<LocalState>();
  if (!state) co_return;  // shut down meanwhile
  source->start();
  state->updateConnectionState();
}

QCoro::Task<> startLocalState(Startup& s) {
  if (!s.platform.connectivity) s.platform.connectivity = std::make_shared<NetworkInformationSource>();
  s.state = &locator().emplace<LocalState>(s.info, s.platform.connectivity, *s.store);
  backgroundStarts().first([source = s.platform.connectivity] { return askNetworkState(source); });
  co_return;
}

QCoro::Task<> startApiSession(Startup& s) {
  locator().add<api::ApiSession>(std::make_shared<AppApiSession>(*s.auth, *s.state));
  co_return;
}

QCoro::Task<> startApi(Startup&) {
  locator().add<api::VeltrixApi>(api::getAppApi()).setDatabaseFileProvider([] { return db::getDatabaseFile(); });
  co_return;
}

QCoro::Task<> openDatabase(Startup&) {
  auto preparing = db::prepareDatabaseFiles();
  co_await std::move(preparing);
  auto& db = locator().add<db::AppDb>(std::make_shared<db::AppDb>([] { return db::getDatabaseFile(); }));
  // While the rest starts: the first page's reads find the file open.
  db.openAhead();
}

QCoro::Task<> startAttachments(Startup&) {
  auto& attachments = locator().emplace<AttachmentService>();
  backgroundStarts().add([&attachments] { attachments.onInit(); });
  co_return;
}
void stopAttachments() {
  // A start-up that failed before this step leaves nothing to close.
  if (auto* attachments = locator().find<AttachmentService>()) attachments->onClose();
  locator().remove<AttachmentService>();
}

QCoro::Task<> startRail(Startup& s) {
  auto& rail = locator().emplace<NavigationController>();
  rail.audience = &currentAudience;
  rail.onRailNavigation = &syncFromRail;
  // The rail follows the signed-in user and the roles.
  s.auth->user.watch([&rail](const std::optional<User>&) { rail.changes.set(rail.changes.get() + 1); }).release();
  s.auth->roles.watch([&rail](const std::set<UserRole>&) { rail.changes.set(rail.changes.get() + 1); }).release();
  co_return;
}

// The loading page and the rail ask for syncs through the runner.
QCoro::Task<> startSync(Startup&) {
  auto sync = std::make_shared<SyncService>();
  locator().add<SyncService>(sync);
  locator().add<SyncRunner>(sync);
  backgroundStarts().add([sync = sync.get()] { sync->onInit(); });
  co_return;
}
void stopSync() {
  locator().remove<SyncRunner>();
  locator().remove<SyncService>();
}

QCoro::Task<> startOutbox(Startup& s) {
  auto& outbox = locator().emplace<OutgoingDispatcher>(locator().get<db::AppDb>(), s.state->isOnline);
  backgroundStarts().add([&outbox] { outbox.start(); });
  co_return;
}

QCoro::Task<> startDesktopShell(Startup& s) {
  if (!s.platform.shell) s.platform.shell = std::make_shared<SystemDesktopShell>();
  locator().add<DesktopShell>(s.platform.shell);
  co_return;
}

QCoro::Task<> startDirectorySignIn(Startup& s) {
  if (!s.platform.directory) {
    s.platform.directory =
        std::make_shared<OAuthDirectorySignIn>(DirectorySignInSettings::fromBuild(buildSettings()), *s.platform.shell);
  }
  locator().add<DirectorySignIn>(s.platform.directory);
  co_return;
}

// What every first page needs, whoever is signed in, made while the keyring
// answers: the stored look with its style sheet parsed, and the fonts.
QCoro::Task<> prepareLook(Startup& s) {
  // The first page is built in the stored look.
  applyStoredLook(*s.state);
  QWidget sample;
  sample.ensurePolished();
  QFontMetrics(sample.font()).horizontalAdvance(QStringLiteral("Lots"));
  co_return;
}

// The route stack, which builds the page of its first path at once, in the
// window (hidden till the end of start-up), made first for it.
void makeNavigation(const QString& firstPath) {
  if (!locator().find<VeltrixApp>()) locator().add<VeltrixApp>(std::make_shared<VeltrixApp>());
  auto& window = locator().get<VeltrixApp>();
  RoutePages pages = sessionRoutePages();
  pages.merge(lotGridRoutePages());
  pages.merge(lotDetailRoutePages());
  pages.merge(communityRoutePages());
  pages.merge(adminRoutePages());
  pages.merge(taskRoutePages());
  pages.merge(orgRoutePages());
  window.attach(locator().emplace<NavigationService>(firstPath, makeRouteTable(&currentAudience, std::move(pages)),
                                                     window.navigator()));
}

const QString kSignedInPath = QStringLiteral("/lots");
const QString kSignedOutPath = QStringLiteral("/login");

// While the keyring answers, the settings already name the user of the last
// session (no secret): that user's first page is made then, hidden, with its
// frame and icons, as the keyring's answer mostly keeps the session. Nothing
// is shown and nothing sent before the answer.
QCoro::Task<> makeFirstPageAhead(Startup& s) {
  const std::optional<User> stored = s.auth->user.get();
  if (s.sessionDone || !stored) co_return;
  s.madeAheadFor = stored->userId();
  s.queryBeforeAhead = s.state->lotGridQuery.get();
  makeNavigation(kSignedInPath);
  markStartup(QStringLiteral("first page made ahead"));
}

// The first route, chosen by the session: the page made ahead when it is
// the one the session opens, else a new one as without it (the page made
// ahead goes, deferred, and what it changed is put back first).
QCoro::Task<> startNavigation(Startup& s) {
  const QString path = s.auth->hasToken() ? kSignedInPath : kSignedOutPath;
  if (locator().find<NavigationService>()) {
    const std::optional<User> user = s.auth->user.get();
    if (path == kSignedInPath && user && user->userId() == s.madeAheadFor) co_return;
    locator().remove<NavigationService>();
    s.state->lotGridQuery.forceSet(s.queryBeforeAhead);
    markStartup(QStringLiteral("page made ahead dropped"));
  }
  makeNavigation(path);
}

QCoro::Task<> startUpdates(Startup& s) {
  if (!s.platform.updater) s.platform.updater = std::make_shared<FeedUpdater>(s.info.version);
  locator().add<Updater>(s.platform.updater);
  startUpdater(*s.platform.updater, s.info.name, QUrl(buildSettings().updateFeedUrl),
               [](const UpdateEvent& event) { showUpdateNotice(event); });
  co_return;
}

QCoro::Task<> cleanStaging(Startup&) {
  spawn(cleanStagingPath(db::AppPaths::attachmentStaging(), std::chrono::seconds(2)));
  co_return;
}

// The first page takes up what its reads brought while it was built, as
// their answers wait for a turn of the event loop: the window then shows it
// with its rows at once.
QCoro::Task<> takeUpFirstPage(Startup&) { return nextTurn(); }

// The crash reporter's start shows the window.
QCoro::Task<> startCrashReportsAndWindow(Startup& s) {
  if (!s.platform.crashReporter) s.platform.crashReporter = std::make_shared<HttpCrashReporter>();
  locator().add<CrashReporter>(s.platform.crashReporter);
  CrashReporterOptions options;
  options.address = buildSettings().crashReportAddress;
  options.release = s.info.version;
  options.isNetworkFailure = [](std::exception_ptr error) { return api::isNetworkFailure(error); };
  CrashReporter* reporter = s.platform.crashReporter.get();
  const bool show = s.platform.showWindow;
  reporter->start(options, [reporter, show] {
    connectSentryAuthListener(locator().get<AuthService>(), *reporter);
    if (show) {
      showApplication();
    } else {
      backgroundStarts().release();
    }
  });
  co_return;
}
void stopCrashReportsAndWindow() {
  locator().remove<VeltrixApp>();
  locator().remove<CrashReporter>();
}

// Counts shut-downs, so a start-up under way sees one.
int& startupRun() {
  static int run = 0;
  return run;
}

const Step kSteps[] = {
    {"prepareDates", &prepareDates, &noUndo},
    {"prepareFolders", &prepareFolders, &noUndo},
    {"claimDataFolder", &claimDataFolder, &releaseDataFolder},
    // After the claim: a second start, which hands over and ends within
    // milliseconds, neither reads the fonts nor waits for them as it ends.
    {"fillFontDatabase", &fillFontDatabase, &noUndo},
    {"loadSettings", &loadSettings, &noUndo},
    // Before the keyring is asked: loading the keyring's library holds up
    // every thread start meanwhile, the database's own among them.
    {"openDatabase", &openDatabase, &removeService<db::AppDb>},
    {"startSession", &startSession, &removeService<AuthService>},
    {"startLocalState", &startLocalState, &removeService<LocalState>},
    {"startApiSession", &startApiSession, &removeService<api::ApiSession>},
    {"startApi", &startApi, &removeService<api::VeltrixApi>},
    {"startAttachments", &startAttachments, &stopAttachments},
    {"startRail", &startRail, &removeService<NavigationController>},
    {"startSync", &startSync, &stopSync},
    {"startOutbox", &startOutbox, &removeService<OutgoingDispatcher>},
    {"startDesktopShell", &startDesktopShell, &removeService<DesktopShell>},
    {"startDirectorySignIn", &startDirectorySignIn, &removeService<DirectorySignIn>},
    {"prepareLook", &prepareLook, &noUndo},
    {"makeFirstPageAhead", &makeFirstPageAhead, &removeService<NavigationService>},
    {"awaitSession", &awaitSession, &noUndo},
    {"startNavigation", &startNavigation, &removeService<NavigationService>},
    {"startUpdates", &startUpdates, &removeService<Updater>},
    {"cleanStaging", &cleanStaging, &noUndo},
    {"takeUpFirstPage", &takeUpFirstPage, &noUndo},
    {"startCrashReportsAndWindow", &startCrashReportsAndWindow, &stopCrashReportsAndWindow},
};

}  // namespace

QCoro::Task<> startApplication(PlatformServices platform) {
  markStartup(QStringLiteral("event loop running"));
  const int run = startupRun();
  Startup s{std::move(platform), AppInfo::fromApplication()};
  static const QByteArray endAfter = qgetenv(kEndAfterStepVariable);
  for (const Step& step : kSteps) {
    auto starting = step.start(s);
    co_await std::move(starting);
    // Shut down meanwhile (the keyring answers late): the steps left would
    // use services that are gone.
    if (run != startupRun()) co_return;
    if (startupTraceOn()) markStartup(QStringLiteral("step done: ") + QLatin1String(step.name));
    if (endAfter == step.name) {
      QCoreApplication::exit(0);
      co_return;
    }
  }
}

QStringList startupStepNames() {
  QStringList names;
  for (const Step& step : kSteps) names << QLatin1String(step.name);
  return names;
}

void shutDownApplication() {
  ++startupRun();
  backgroundStarts().reset();
  for (auto step = std::rbegin(kSteps); step != std::rend(kSteps); ++step) step->stop();
}

}  // namespace veltrix
