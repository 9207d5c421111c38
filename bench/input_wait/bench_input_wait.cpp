// What the user's input waits for as a page opens: the whole client,
// signed in as a global administrator over a local database of 100,000 lots
// and the stand-in service on loopback, its lot page up and settled, opens
// the dashboard by a click on "Dashboard" in the rail, which also starts a
// sync attempt (the last one was long enough ago). From just before the
// click until the page is whole, the sync over and the page quiet, the
// pointer moves a pixel to and fro on the button every few milliseconds,
// each move through the window system's queue as a real one comes
// (common/input_wait_probe.h). Each move's wait until the client took it up
// is timed on the wall clock and as the UI thread's own CPU time meanwhile
// (its thread clock: a busy machine's waits for a core left out); the aim is
// held to the most CPU time any move waited for.
//
// The first open of the dashboard happens once in a process, so each run is
// a process of its own (common/run_alone.h); the program prints each run,
// the moves that waited longer than a frame (every move with
// VELTRIX_BENCH_EVENTS set), and the aim with how many runs meet it. With
// VELTRIX_BENCH_STACKS set, the UI thread's stacks in the longest wait are
// printed too. Run offscreen, or on a display with its drawing and its
// accessibility bridge (QT_QPA_PLATFORM=xcb), as the program meets them:
//
//   QT_QPA_PLATFORM=offscreen build/bench/input_wait/bench_input_wait

#include "bench_support.h"
#include "bench_world.h"
#include "common/dashboard_activity.h"
#include "common/host_window.h"
#include "common/input_wait_probe.h"
#include "common/run_alone.h"
#include "common/run_figures.h"
#include "common/stall_probe.h"
#include "common/stand_in.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/startup.h"
#include "app/veltrix_app.h"
#include "controllers/session_storage.h"
#include "controllers/sync_runner.h"
#include "controllers/sync_service.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_paths.h"
#include "helpers/storage_extensions.h"
#include "model/serializers.h"
#include "model/user.h"
#include "modules/dashboard/dashboard_controller.h"
#include "modules/dashboard/dashboard_view.h"
#include "modules/lotgrid/lot_grid_controller.h"
#include "modules/lotgrid/lot_grid_table.h"
#include "modules/lotgrid/lot_grid_view.h"
#include "navigation/build_desktop.h"
#include "navigation/nav_rail.h"
#include "navigation/navigator_host.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"
#include "platform/connectivity.h"
#include "platform/crash_reporter.h"
#include "platform/desktop_shell.h"
#include "platform/token_store.h"
#include "platform/updater.h"

using namespace veltrix;

namespace {

using bench::InputWait;
using bench::kStallAimMs;
using bench::waitUntil;

const int kLots = bench::scaled(100'000);
const int kRuns = bench::runs(5);
const char kBenchmarkName[] = "BM_DashboardFromTheRail";
const char kOpen[] = "open";
// The page is quiet once this long has passed with it whole and the sync over.
constexpr int kQuietMs = 500;
// Before the click: the lot page's last work done, the pointer already moving.
constexpr int kBeforeClickMs = 300;
// A wait longer than a frame is listed on its own.
constexpr double kListedWaitMs = 16;
constexpr std::int64_t kUserId = 1;
// A click's times, far from those of the probe's moves.
constexpr int kClickTime = 1 << 30;

void runFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  waitUntil([&clock, ms] { return clock.elapsed() >= ms; });
}

// The world's user 1, assigned to every community, as the settings keep a signed-in user.
User signedInUser() {
  UserBuilder builder;
  builder.userId(kUserId)
      .userType(UserType::internal)
      .username(QStringLiteral("ann"))
      .email(QStringLiteral("ann@example.com"))
      .firstName(QStringLiteral("Ann"))
      .lastName(QStringLiteral("Lee"))
      .isEnabled(true);
  return builder.build();
}

// The stand-in's answers: a sync with nothing new since the stored time, and the week's activity.
QByteArray nothingNew() {
  return R"({"results":[{"sync_type":"delta","server_time":"2024-05-01T09:00:00.000000Z","sync_keys":[]}]})";
}
QByteArray weeklyActivity() {
  return QByteArray::fromStdString(standardSerializers().toJson(bench::activityOf(200)).dump());
}

// Updates are not checked here.
class NoUpdates final : public Updater {
 public:
  void setFeedUrl(const QUrl&) override {}
  void setCheckInterval(std::chrono::seconds) override {}
  void checkInBackground() override {}
};

// A data folder as a signed-in administrator's client leaves it: the world's
// database file in place, the user, the roles and the last sync time stored.
void prepareDataFolder(const QTemporaryDir& folder, const QString& worldFile) {
  qputenv("VELTRIX_DATA_DIR", folder.path().toUtf8());
  bench::runTask(db::AppPaths::init());
  if (!QFile::copy(worldFile, db::getDatabaseFile())) throw std::runtime_error("the world file could not be copied");
  SettingsStore store(QStringLiteral("veltrix"), folder.path());
  StorageExtensions::writeUser(store, SettingsKeys::kUser, signedInUser());
  session::writeRoles(store, {UserRole::globalAdmin});
  StorageExtensions::writeDate(store, Timestamp::fromUnixSeconds(1'714'550'400, true));
  if (!store.flush()) throw std::runtime_error("the settings could not be written");
}

BuildDesktop* shownFrame() {
  return qobject_cast<BuildDesktop*>(locator().get<VeltrixApp>().navigator()->currentPage());
}

// The lot page with every lot in its table, and the background work of the
// start (the first sync, the outbox) over.
bool lotPageSettled() {
  BuildDesktop* frame = shownFrame();
  auto* view = frame ? qobject_cast<LotGridView*>(frame->page()) : nullptr;
  auto* grid = locator().find<LotGridController>();
  auto* sync = locator().find<SyncService>();
  auto* outbox = locator().find<OutgoingDispatcher>();
  if (!view || !grid || !sync || !outbox) return false;
  return grid->isComplete() && grid->status() == LotGridStatus::data &&
         view->table()->model()->rowCount() == int(grid->groups().lines.size()) && sync->isSyncAttemptTooSoon() &&
         !sync->isSyncing() && outbox->isIdle();
}

QToolButton* railButton(const QString& label) {
  for (QToolButton* button : shownFrame()->rail()->destinationButtons()) {
    if (button->text() == label) return button;
  }
  throw std::runtime_error("the rail shows no " + label.toStdString());
}

bool dashboardSettled() {
  BuildDesktop* frame = shownFrame();
  auto* view = frame ? qobject_cast<DashboardView*>(frame->page()) : nullptr;
  auto* controller = locator().find<DashboardController>();
  return view && controller && bench::isWhole(*view, *controller) && !locator().get<SyncService>().isSyncing();
}

// A click of the left button at `at` of the window, as the window system gives it.
void click(QWindow& window, QPoint at) {
  const QPoint global = window.mapToGlobal(at);
  qt_handleMouseEvent(&window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier,
                      kClickTime);
  qt_handleMouseEvent(&window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier,
                      kClickTime + 1);
}

struct OpenRun {
  double clickMs = 0;      // the click's own turn
  double clickBusyMs = 0;  // the UI thread's CPU time in it
  double wholeMs = 0;      // from the click to the page whole
  std::vector<InputWait> waits;
  QString stacks;  // what the UI thread ran in the longest wait

  const InputWait* longest() const {
    const auto most = std::max_element(waits.begin(), waits.end(),
                                       [](const InputWait& a, const InputWait& b) { return a.busyMs < b.busyMs; });
    return most == waits.end() ? nullptr : &*most;
  }
  double mostBusyMs() const { return longest() ? longest()->busyMs : 0; }
  double longestWaitMs() const {
    double most = 0;
    for (const InputWait& w : waits) most = std::max(most, w.waitMs);
    return most;
  }

  QByteArray figures() const {
    QByteArray line = QByteArray::number(clickMs, 'f', 3) + ' ' + QByteArray::number(clickBusyMs, 'f', 3) + ' ' +
                      QByteArray::number(wholeMs, 'f', 3) + ' ' + stacks.toUtf8().toPercentEncoding() + ' ';
    for (const InputWait& w : waits) {
      line += QByteArray::number(w.atMs, 'f', 3) + ':' + QByteArray::number(w.waitMs, 'f', 3) + ':' +
              QByteArray::number(w.busyMs, 'f', 3) + ' ';
    }
    return line;
  }
  static OpenRun parse(const QByteArray& line) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() < 4) throw std::runtime_error("a run printed unreadable figures");
    OpenRun run{parts[0].toDouble(),
                parts[1].toDouble(),
                parts[2].toDouble(),
                {},
                QString::fromUtf8(QByteArray::fromPercentEncoding(parts[3]))};
    for (qsizetype i = 4; i < parts.size(); ++i) {
      const QList<QByteArray> wait = parts[i].split(':');
      if (wait.size() == 3) run.waits.push_back({wait[0].toDouble(), wait[1].toDouble(), wait[2].toDouble()});
    }
    return run;
  }
};

// One open, in a process of its own: the client started over a copy of the world.
OpenRun openFromTheRail(const QString& worldFile) {
  QTemporaryDir folder;
  prepareDataFolder(folder, worldFile);
  const bench::StandIn service(nothingNew(), [](test::FakeService& s) {
    s.on("GET", QStringLiteral("/reports/dashboard/activity"), test::FakeResponse::json(weeklyActivity()));
  });
  if (!service.started()) throw std::runtime_error("the stand-in did not start");
  qputenv("VELTRIX_API_URL", service.baseUrl().toUtf8());
  PlatformServices platform;
  platform.tokens = std::make_shared<MemoryTokenStore>();
  bench::runTask(platform.tokens->write(QStringLiteral("bench-session")));
  platform.connectivity = std::make_shared<ManualConnectivitySource>(QList<ConnectionKind>{ConnectionKind::wifi});
  platform.shell = std::make_shared<RecordingDesktopShell>();
  platform.crashReporter = std::make_shared<RecordingCrashReporter>();
  platform.updater = std::make_shared<NoUpdates>();
  bench::runTask(startApplication(platform));
  auto& window = locator().get<VeltrixApp>();
  window.resize(bench::kPageWindowSize);
  waitUntil(&lotPageSettled);
  runFor(kBeforeClickMs);
  // A user opens the dashboard a while after the last sync attempt: the
  // attempt the rail starts runs, as it does once 10 s have passed.
  locator().get<SyncRunner>().resetLastSyncAttempt();

  QToolButton* dashboard = railButton(QStringLiteral("Dashboard"));
  QWindow& handle = *window.windowHandle();
  const QPoint onButton = dashboard->mapTo(&window, dashboard->rect().center());
  OpenRun run;
  {
    bench::InputWaitProbe probe(handle, onButton, qEnvironmentVariableIsSet("VELTRIX_BENCH_STACKS"));
    probe.start();
    runFor(kBeforeClickMs);
    probe.mark();
    QElapsedTimer clock;
    clock.start();
    const double cpu = bench::threadCpuMillis();
    click(handle, onButton);
    run.clickMs = double(clock.nsecsElapsed()) / 1e6;
    run.clickBusyMs = bench::threadCpuMillis() - cpu;
    waitUntil(&dashboardSettled);
    run.wholeMs = double(clock.nsecsElapsed()) / 1e6;
    runFor(kQuietMs);
    probe.stop();
    run.waits = probe.waits();
    run.stacks = probe.longestStacks();
  }

  waitUntil([] { return !locator().get<SyncService>().isSyncing() && locator().get<OutgoingDispatcher>().isIdle(); });
  shutDownApplication();
  locator().clear();
  SettingsStore::closeAll();
  return run;
}

void printRun(int number, const OpenRun& run) {
  const InputWait* longest = run.longest();
  std::printf(
      "  run %d: the click's turn %.0f ms (own CPU %.0f ms), page whole %.0f ms after the click; %zu moves until "
      "quiet, the longest wait %.0f ms, the most own CPU while a move waited %.0f ms (at +%.0f ms) | load %s\n",
      number, run.clickMs, run.clickBusyMs, run.wholeMs, run.waits.size(), run.longestWaitMs(), run.mostBusyMs(),
      longest ? longest->atMs : 0.0, qPrintable(bench::loadAverage()));
  const bool every = qEnvironmentVariableIsSet("VELTRIX_BENCH_EVENTS");
  int shorter = 0;
  for (const InputWait& w : run.waits) {
    if (every || w.waitMs > kListedWaitMs) {
      std::printf("    move at %+.0f ms: waited %.1f ms (own CPU %.1f ms)\n", w.atMs, w.waitMs, w.busyMs);
    } else {
      ++shorter;
    }
  }
  if (shorter > 0) std::printf("    %d other moves waited at most %.0f ms each\n", shorter, kListedWaitMs);
  std::fflush(stdout);
}

// Registered alone: each run is this program started again for one open.
void BM_DashboardFromTheRail(benchmark::State& state) {
  if (bench::one_run::side() == kOpen) {
    for (auto _ : state) {
      const OpenRun run = openFromTheRail(qEnvironmentVariable(bench::kWorldFileVariable));
      bench::one_run::printFigures(run.figures());
    }
    return;
  }
  QTemporaryDir dir;
  const QString world = bench::lotWorldFile(dir, QStringLiteral("world.db"),
                                            {.markets = 12, .communities = 300, .lots = kLots, .assignedUser = true});
  for (auto _ : state) {
    std::vector<OpenRun> runs;
    const QString loadBefore = bench::loadAverage();
    try {
      for (int i = 0; i < kRuns; ++i) {
        runs.push_back(OpenRun::parse(bench::one_run::runAlone(kBenchmarkName, kOpen, world)));
        printRun(i + 1, runs.back());
      }
    } catch (const std::exception& error) {
      state.SkipWithError(error.what());
      return;
    }
    const auto worst = std::max_element(
        runs.begin(), runs.end(), [](const OpenRun& a, const OpenRun& b) { return a.mostBusyMs() < b.mostBusyMs(); });
    double longestWait = 0;
    int met = 0;
    for (const OpenRun& run : runs) {
      longestWait = std::max(longestWait, run.longestWaitMs());
      met += run.mostBusyMs() <= kStallAimMs;
    }
    if (qEnvironmentVariableIsSet("VELTRIX_BENCH_STACKS")) {
      std::printf("What the UI thread ran in the longest wait:\n%s", qPrintable(worst->stacks));
    }
    std::printf(
        "Dashboard opened from the rail, %d lots: longest input wait %.0f ms, own CPU while a move waited %.0f ms "
        "(worst of %zu runs); aim at most %.0f ms own CPU: met in %d of %zu runs | load %s before, %s after\n",
        kLots, longestWait, worst->mostBusyMs(), runs.size(), kStallAimMs, met, runs.size(), qPrintable(loadBefore),
        qPrintable(bench::loadAverage()));
    std::fflush(stdout);
    state.counters["worst_own_cpu_ms"] = worst->mostBusyMs();
    state.counters["longest_wait_ms"] = longestWait;
  }
}
BENCHMARK(BM_DashboardFromTheRail)->Iterations(1)->Unit(benchmark::kMillisecond);

// The program's application, named as the client names it.
struct ClientApplication : QApplication {
  ClientApplication(int& argc, char** argv) : QApplication(argc, argv) { configureApplication(); }
};

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarksIn<ClientApplication>(argc, argv); }
