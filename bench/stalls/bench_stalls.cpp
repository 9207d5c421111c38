// The UI thread's longest stall in what the list benchmarks do not open:
// the dashboard's first open in a window that already shows something
// (100,000 lots), leaving the order-tasks page (300,000 tasks) and the lot
// grid (300,000 lots), a change of the tasks filter, and a one-letter global
// search over 100,000 lots. Each stall is timed on the wall clock and as
// the UI thread's own CPU time (the machine may be shared), and each aim is
// printed with the worst run and how many runs meet it. The dashboard's
// first open happens once in a process: run the program several times to
// count its runs. With VELTRIX_BENCH_STACKS set, the UI thread's stacks in
// each scenario's longest stall are printed too. Run offscreen:
//
//   QT_QPA_PLATFORM=offscreen build/bench/stalls/bench_stalls

#include "bench_support.h"
#include "bench_world.h"
#include "common/bench_session.h"
#include "common/dashboard_activity.h"
#include "common/host_window.h"
#include "common/run_figures.h"
#include "common/stall_probe.h"
#include "common/task_list.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "api/veltrix_api.h"
#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "helpers/helpers.h"
#include "modules/dashboard/dashboard_controller.h"
#include "modules/dashboard/dashboard_view.h"
#include "modules/lotgrid/lot_grid_controller.h"
#include "modules/lotgrid/lot_grid_table.h"
#include "modules/lotgrid/lot_grid_view.h"
#include "modules/tasks/order_tasks_controller.h"
#include "modules/tasks/order_tasks_model.h"
#include "modules/tasks/order_tasks_table.h"
#include "modules/tasks/order_tasks_view.h"
#include "navigation/search_bar.h"
#include "platform/connectivity.h"
#include "widgets/theme.h"

using namespace veltrix;

namespace {

using bench::kPageWindowSize;
using bench::kStallAimMs;
using bench::kTasksPerLot;
using bench::waitUntil;

const int kTaskLots = bench::scaled(75'000, bench::smokeLotsPastOneStep(kTasksPerLot));
const int kGridLots = bench::scaled(300'000, bench::smokeLotsPastOneStep());
const int kDashboardLots = bench::scaled(100'000);
const int kRuns = bench::runs(3);
// How long the dashboard's activity answer takes to come, as a reply over
// loopback at the soonest.
constexpr int kReplyMs = 10;
// An address nothing listens on: a stray request fails at once.
const char kNoService[] = "http://127.0.0.1:9";

struct Stall {
  double wallMs = 0;
  double busyMs = 0;
  QString stacks;  // what the UI thread ran in the longest gap
};

// After a page goes, what it left behind has run: the database's answers
// to what it asked (given back in the order asked), the work it left on the
// thread pool, and its deferred deletes.
void settle() {
  bench::runTask(locator().get<db::AppDb>().run<int>([](db::DbContext&) { return 0; }));
  waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; });
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The longest stall while `act` runs (it spins the loop itself).
Stall probed(const std::function<void()>& act) {
  bench::StallProbe probe;
  probe.start();
  act();
  probe.stop();
  return {double(probe.longestMs()), probe.longestBusyMs(), probe.longestStacks()};
}

void printStalls(const QString& what, const std::vector<Stall>& runs) {
  double wall = 0;
  double busy = 0;
  int met = 0;
  const Stall* worst = nullptr;
  for (const Stall& s : runs) {
    wall = std::max(wall, s.wallMs);
    busy = std::max(busy, s.busyMs);
    met += s.busyMs <= kStallAimMs;
    if (!worst || s.wallMs > worst->wallMs) worst = &s;
  }
  if (worst && qEnvironmentVariableIsSet("VELTRIX_BENCH_STACKS")) {
    std::printf("What the UI thread ran in the longest stall of %s:\n%s", qPrintable(what), qPrintable(worst->stacks));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    std::printf("  %s, run %zu: %.0f ms (own CPU %.0f ms)\n", qPrintable(what), i + 1, runs[i].wallMs, runs[i].busyMs);
  }
  std::printf(
      "%s: longest UI stall %.0f ms, own CPU %.0f ms (worst of %zu runs); aim at most %.0f ms own CPU: met in "
      "%d of %zu runs | load %s\n",
      qPrintable(what), wall, busy, runs.size(), kStallAimMs, met, runs.size(), qPrintable(bench::loadAverage()));
  std::fflush(stdout);
}

// The services every page here finds registered.
struct Services {
  std::shared_ptr<db::AppDb> db;
  SettingsStore store;
  Services(const QString& file, const QTemporaryDir& dir)
      : db(std::make_shared<db::AppDb>([file] { return file; })), store(QStringLiteral("veltrix"), dir.path()) {
    qputenv("VELTRIX_API_URL", kNoService);
    locator().add<db::AppDb>(db);
    locator().add<api::ApiSession>(std::make_shared<bench::BenchSession>());
    locator().add<api::VeltrixApi>(api::getAppApi());
    auto& local =
        locator().emplace<LocalState>(AppInfo{QStringLiteral("Veltrix"), QStringLiteral("1")},
                                      std::make_shared<ManualConnectivitySource>(QList<ConnectionKind>{}), store);
    local.setUserQuery(1);
    local.showCompleted.set(true);
  }
  ~Services() {
    locator().remove<LocalState>();
    locator().remove<api::VeltrixApi>();
    locator().remove<api::ApiSession>();
    locator().remove<db::AppDb>();
  }
};

// A page leaves as the navigation lets it go: hidden, then deleted on the
// next turn, its controller with it.
template <typename View, typename Controller>
void leave(std::unique_ptr<View>& view, std::shared_ptr<Controller>& controller) {
  view->hide();
  view.release()->deleteLater();
  controller.reset();
  settle();
}

// --- the dashboard's first open

// Registered first: the dashboard is opened for the first time in the
// process, in a window that is up and drawn, as a user meets it after the
// first page. From the click to the whole page drawn with its counts, its
// field grid and its chart.
void BM_DashboardFirstOpen(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = bench::lotWorldFile(dir, QStringLiteral("dashboard.db"),
                                           {.markets = 12, .communities = 300, .lots = kDashboardLots});
  Services services(file, dir);
  const ActivitySummary answer = bench::activityOf(200);
  bench::HostWindow host(kPageWindowSize);
  std::vector<Stall> runs;
  for (auto _ : state) {
    std::unique_ptr<DashboardView> view;
    std::shared_ptr<DashboardController> controller;
    runs.push_back(probed([&] {
      controller = std::make_shared<DashboardController>();
      view = std::make_unique<DashboardView>(controller);
      host.show(*view);
      // The answer comes as a reply from the network does: never in the turn of the click.
      QTimer::singleShot(kReplyMs, [&] { controller->activity().applyActivity(answer); });
      waitUntil([&] { return bench::isWhole(*view, *controller); });
      QCoreApplication::processEvents();
      view->repaint();
    }));
    leave(view, controller);
  }
  printStalls(QStringLiteral("Dashboard first open, %1 lots").arg(kDashboardLots), runs);
}
BENCHMARK(BM_DashboardFirstOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- the order-tasks page: a filter change, then leaving it

void waitForWholeTasks(JobSiteTasksController& controller, const JobSiteTasksView& view, std::size_t expected) {
  bench::waitForWholeTaskList(controller, view, expected);
  QCoreApplication::processEvents();
  view.table()->viewport()->repaint();
}

void BM_TasksFilterAndLeave(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = bench::lotWorldFile(
      dir, QStringLiteral("tasks.db"),
      {.markets = 2, .builders = 200, .communities = 1'000, .lots = kTaskLots, .tasksPerLot = kTasksPerLot});
  Services services(file, dir);
  const std::size_t all = std::size_t(kTaskLots) * kTasksPerLot;
  std::vector<Stall> filtered;
  std::vector<Stall> left;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      bench::HostWindow host(kPageWindowSize);
      auto controller = std::make_shared<JobSiteTasksController>();
      auto view = std::make_unique<JobSiteTasksView>(controller);
      host.show(*view);
      waitForWholeTasks(*controller, *view, all);
      // One task name, then every task again: the whole list replaced twice.
      filtered.push_back(probed([&] {
        TaskFilterPrefs prefs;
        prefs.taskNames = {QStringLiteral("Order Cabinets")};
        controller->filters().save(prefs);
        waitForWholeTasks(*controller, *view, std::size_t(kTaskLots));
        controller->filters().clearAll();
        waitForWholeTasks(*controller, *view, all);
      }));
      left.push_back(probed([&] { leave(view, controller); }));
    }
  }
  printStalls(QStringLiteral("Tasks filter change, %1 tasks").arg(all), filtered);
  printStalls(QStringLiteral("Leaving the order tasks, %1 tasks").arg(all), left);
}
BENCHMARK(BM_TasksFilterAndLeave)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- leaving the lot grid

void BM_LotGridLeave(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = bench::lotWorldFile(
      dir, QStringLiteral("grid.db"), {.communities = bench::scaled(2'000), .lots = kGridLots, .assignedUser = true});
  Services services(file, dir);
  auto& local = locator().get<LocalState>();
  std::vector<Stall> left;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      bench::HostWindow host(kPageWindowSize);
      auto controller = std::make_shared<LotGridController>(LotGridServices{*services.db, services.store, local});
      auto view = std::make_unique<LotGridView>(controller);
      host.show(*view);
      waitUntil([&] {
        return controller->isComplete() && controller->status() == LotGridStatus::data &&
               view->table()->model()->rowCount() == int(controller->groups().lines.size());
      });
      QCoreApplication::processEvents();
      view->table()->viewport()->repaint();
      left.push_back(probed([&] { leave(view, controller); }));
    }
  }
  printStalls(QStringLiteral("Leaving the lot grid, %1 lots").arg(kGridLots), left);
}
BENCHMARK(BM_LotGridLeave)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- a one-letter search

void BM_OneLetterSearch(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file =
      bench::lotWorldFile(dir, QStringLiteral("search.db"), {.markets = 1, .communities = 300, .lots = kDashboardLots});
  Services services(file, dir);
  std::vector<Stall> runs;
  std::size_t shown = 0;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      bench::HostWindow host(kPageWindowSize);
      auto* bar = new SearchTypeAhead;
      auto page = std::make_unique<QWidget>();
      auto* row = new QHBoxLayout(page.get());
      row->addWidget(bar);
      row->addStretch(1);
      host.show(*page);
      QCoreApplication::processEvents();
      runs.push_back(probed([&] {
        // The key goes through the application to the field, as a typed one does.
        QTest::keyClick(bar->field(), Qt::Key_M);
        waitUntil([&] { return bar->isAnswered() && bar->box() && bar->box()->isVisible(); });
        QCoreApplication::processEvents();
        bar->window()->repaint();
      }));
      shown = bar->results().size();
      page.reset();
      settle();
    }
  }
  printStalls(QStringLiteral("Search for one letter, %1 results of %2 lots").arg(shown).arg(kDashboardLots), runs);
}
BENCHMARK(BM_OneLetterSearch)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  test::findOptionalModuleInTheBuild();
  bench::waitAsBenchmarksDo();
  GlobalTheme::setThemeMode(ThemeMode::dark);
  GlobalTheme::applyToApplication();
  // Done by the program on its thread pool after its first frame, so before
  // a user opens a second page.
  prepareDateFormatting();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  locator().clear();
  return 0;
}
