// The order-tasks page over 200,000 tasks of 50,000 lots from a real
// database file, five runs, each beside a plain QTableView over a plain
// table model reading the page's own select, narrowed to the columns the
// page shows, from the same file; the two take turns going first, each run
// in a process of its own. Per run: the longest time the UI thread
// went without a turn from opening the page to the whole list painted (its
// first rows come first), the time to the whole list, and the longest frame
// while scrolling end to end by pages and by the scroll bar; then the time
// from a filter change to the list redrawn (its first rows) and to the whole
// list. Each opens in a window already shown, as a page does in the
// program's window. Stalls and frames are timed on the wall clock and as the
// UI thread's own CPU time, the whole list also as the CPU time of all the
// run's threads (the machine may be shared). The aims are printed
// with the worst run and how many runs meet them. Run offscreen:
//
//   QT_QPA_PLATFORM=offscreen build/bench/tasks/bench_tasks

#include "bench_support.h"
#include "bench_world.h"
#include "common/host_window.h"
#include "common/page_beside_plain.h"
#include "common/plain_table.h"
#include "common/stall_probe.h"
#include "common/task_list.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "modules/tasks/order_tasks_controller.h"
#include "modules/tasks/order_tasks_model.h"
#include "modules/tasks/order_tasks_table.h"
#include "modules/tasks/order_tasks_view.h"

using namespace veltrix;
using bench::millis;
using Clock = std::chrono::steady_clock;

namespace {

using bench::kPageWindowSize;
using bench::kStallAimMs;
using bench::kTasksPerLot;

const int kLots = bench::scaled(50'000, bench::smokeLotsPastOneStep(kTasksPerLot));
constexpr int kBuilders = 200;
const int kCommunities = bench::scaled(1'000);

const int kRuns = bench::runs(5);

constexpr double kWholeListAimRatio = 2;
constexpr double kFrameAimRatio = 1.5;

// Until a list other than `shown` is there (its first rows or all of it).
void waitForNewList(JobSiteTasksController& controller, const TaskRows& shown) {
  bench::waitUntil([&] { return controller.tasks.get() && controller.tasks.get() != shown; });
}

void repaint(JobSiteTasksView& view) {
  QCoreApplication::processEvents();
  view.repaint();
  view.table()->viewport()->repaint();
}

bench::PageRun runTasks(const QString& file, const QTemporaryDir& dir, QString* stacks) {
  bench::MemoryMark memory;
  auto db = std::make_shared<db::AppDb>([file] { return file; });
  locator().add<db::AppDb>(db);
  SettingsStore store(QStringLiteral("veltrix"), dir.path());
  locator().emplace<LocalState>(AppInfo{QStringLiteral("Veltrix"), QStringLiteral("1")}, nullptr, store);

  bench::PageRun run;
  bench::HostWindow host(kPageWindowSize);
  bench::StallProbe probe;
  probe.start();
  const auto start = Clock::now();
  const double cpuStart = bench::processCpuMillis();
  auto controller = std::make_shared<JobSiteTasksController>();
  auto view = std::make_unique<JobSiteTasksView>(controller);
  host.show(*view);
  waitForNewList(*controller, nullptr);
  const auto firstRead = Clock::now();
  const std::size_t firstLines = std::size_t(view->model()->rowCount());
  repaint(*view);
  run.firstRowsMs = millis(Clock::now() - start);
  bench::waitForWholeTaskList(*controller, *view, std::size_t(kLots) * kTasksPerLot);
  repaint(*view);
  run.wholeListMs = millis(Clock::now() - start);
  run.wholeListCpuMs = bench::processCpuMillis() - cpuStart;
  probe.stop();
  run.stallMs = double(probe.longestMs());
  run.stallBusyMs = probe.longestBusyMs();
  if (stacks) *stacks = probe.longestStacks();
  run.bytesPerRow = memory.peakBytes() / (double(kLots) * kTasksPerLot);
  run.rows = controller->tasks.get()->size();

  // A filter change: one task name, then the list redrawn.
  const auto changed = Clock::now();
  TaskFilterPrefs prefs;
  prefs.taskNames = {QStringLiteral("Order Cabinets")};
  const TaskRows before = controller->tasks.get();
  controller->filters().save(prefs);
  waitForNewList(*controller, before);
  repaint(*view);
  const auto filtered = Clock::now();
  bench::waitForWholeTaskList(*controller, *view, std::size_t(kLots));
  repaint(*view);
  const auto filteredWhole = Clock::now();
  controller->filters().clearAll();
  bench::waitForWholeTaskList(*controller, *view, std::size_t(kLots) * kTasksPerLot);
  QCoreApplication::processEvents();

  // Rows are short here: a "page" is fifty screens, so the walk stays short.
  const bench::ScrollFrames frames = bench::scrollEndToEnd(*view->table(), view->table()->viewport()->height() * 50);
  run.frameMs = frames.longestMs();
  run.frameBusyMs = frames.longestBusyMs;
  std::printf("  tasks: first rows read %.0f ms (%zu lines); filter change redrawn %.0f ms, its whole list %.0f ms\n",
              millis(firstRead - start), firstLines, millis(filtered - changed), millis(filteredWhole - changed));
  view.reset();
  controller.reset();
  locator().remove<LocalState>();
  locator().remove<db::AppDb>();
  return run;
}

// What the page shows of a task: the builder and market of its group, the
// lot's identifier and address, the community, the task, its stage with the
// lot's stage statuses, and its two dates. The page's select also reads the
// keys it groups and edits by; the plain table reads only what is shown.
const char* const kShownTaskColumns[] = {
    "a.account_name",       "m.market_name",     "js.identifier",        "js.job_address",    "c.community_name",
    "jst.task_name",        "jst.stage_type",    "js.foundation_status", "js.framing_status", "js.preinspection_status",
    "js.mechanical_status", "js.drywall_status", "js.hvac_status",       "jst.created_at",    "jst.task_completed_at"};

// The page's unfiltered select with the shown columns only: the same tables,
// conditions and order.
QString shownTaskSql() {
  const QString pageSql = db::AppDb::unfilteredTaskSql();
  const qsizetype from = pageSql.indexOf(QStringLiteral("\nFROM "));
  if (from < 0) throw std::logic_error("the task select has no FROM line");
  QStringList columns;
  for (const char* column : kShownTaskColumns) columns << QLatin1String(column);
  return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + pageSql.mid(from);
}

bench::PageRun runPlain(const QString& file) {
  return bench::measurePlainTable(file, shownTaskSql(), {QVariant(), qint64(0), qint64(0), qint64(0), qint64(0)},
                                  kPageWindowSize, double(kLots) * kTasksPerLot, 50);
}

void BM_OrderTasks(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = bench::lotWorldFile(
      dir, QStringLiteral("tasks.db"),
      {.markets = 2, .builders = kBuilders, .communities = kCommunities, .lots = kLots, .tasksPerLot = kTasksPerLot});
  bench::runPageBesidePlain(
      state,
      {QStringLiteral("Order tasks, %1 tasks of %2 lots").arg(kLots * kTasksPerLot).arg(kLots), "BM_OrderTasks", file},
      kRuns, [&](QString* stacks) { return runTasks(file, dir, stacks); }, [&] { return runPlain(file); },
      {{"longest UI stall from open to whole list", bench::Aim::stallUnder(kStallAimMs)},
       {"longest UI stall from open to whole list, own CPU", bench::Aim::stallBusyUnder(kStallAimMs)},
       {"whole list on screen vs the plain table", bench::Aim::wholeListRatio(kWholeListAimRatio)},
       {"whole list on screen vs the plain table, process CPU", bench::Aim::wholeListCpuRatio(kWholeListAimRatio)},
       {"longest scroll frame vs the plain table", bench::Aim::frameRatio(kFrameAimRatio)},
       {"longest scroll frame vs the plain table, own CPU", bench::Aim::frameBusyRatio(kFrameAimRatio)}});
}
BENCHMARK(BM_OrderTasks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarksIn<QApplication>(argc, argv); }
