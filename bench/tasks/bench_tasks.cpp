// The order-tasks page over 200,000 tasks of 50,000 lots from a real
// database file, five runs in one process, each beside a plain QTableView
// over a plain table model reading the page's own select from the same file;
// the two take turns going first. Per run: the longest time the UI thread
// went without a turn from opening the page to the whole list painted (its
// first rows come first), the time to the whole list, and the longest frame
// while scrolling end to end by pages and by the scroll bar; then the time
// from a filter change to the list redrawn (its first rows) and to the whole
// list. The aims are printed with the worst run and how many runs meet them.
// Run offscreen:
//
//   QT_QPA_PLATFORM=offscreen build/bench/tasks/bench_tasks

#include "bench_support.h"
#include "bench_world.h"
#include "common/plain_table.h"
#include "common/run_figures.h"
#include "common/stall_probe.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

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

constexpr int kLots = 50'000;
constexpr int kTasksPerLot = 4;
constexpr int kBuilders = 200;
constexpr int kCommunities = 1'000;

constexpr int kRuns = 5;
const QSize kWindow(1400, 900);

constexpr double kStallAimMs = 50;
constexpr double kWholeListAimRatio = 2;
constexpr double kFrameAimRatio = 1.5;

// Until the whole list of that many rows is there.
void waitForRows(JobSiteTasksController& controller, std::size_t expected) {
  while (!controller.tasks.get() || !controller.tasksComplete() || controller.tasks.get()->size() != expected) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// Until a list other than `shown` is there (its first rows or all of it).
void waitForNewList(JobSiteTasksController& controller, const TaskRows& shown) {
  while (!controller.tasks.get() || controller.tasks.get() == shown) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void repaint(JobSiteTasksView& view) {
  QCoreApplication::processEvents();
  view.repaint();
  view.table()->viewport()->repaint();
}

// The page's select, with every filter list empty (the page's unfiltered list).
const QString kPlainSql = QStringLiteral(R"(
SELECT js.job_site_id_external, js.identifier, js.lot, js.block, js.job_address, js.identifier_method,
       js.account_id, js.foundation_status, js.framing_status, js.preinspection_status, js.mechanical_status,
       js.drywall_status, js.hvac_status, jst.job_site_task_id, jst.stage_type, jst.task_name, jst.task_completed_at,
       jst.created_at, m.market_id, c.community_name, a.account_name, m.market_name
FROM JobSiteTask AS jst
  INNER JOIN JobSite AS js ON js.job_site_id_external = jst.job_site_id_external
  INNER JOIN Account AS a ON a.account_id = js.account_id
  INNER JOIN Community AS c ON c.community_id = js.community_id
  INNER JOIN Market AS m ON m.market_id = a.market_id
WHERE (?1 IS NULL OR task_completed_at IS NULL OR (task_completed_at > ?1))
  AND (?2 = 0 OR task_name IN ())
  AND (?3 = 0 OR m.market_id IN ())
  AND (?4 = 0 OR a.account_id IN ())
  AND (?5 IS FALSE OR jst.task_completed_at IS NULL)
  AND m.is_user_assigned = 1
  AND js.job_site_completed_at IS NULL
ORDER BY a.account_name, c.community_name, js.identifier, jst.job_site_task_id)");

bench::PageRun runTasks(const QString& file, const QTemporaryDir& dir, QString* stacks) {
  bench::MemoryMark memory;
  auto db = std::make_shared<db::AppDb>([file] { return file; });
  locator().add<db::AppDb>(db);
  SettingsStore store(QStringLiteral("veltrix"), dir.path());
  locator().emplace<LocalState>(AppInfo{QStringLiteral("Veltrix"), QStringLiteral("1")}, nullptr, store);

  bench::PageRun run;
  bench::StallProbe probe;
  probe.start();
  const auto start = Clock::now();
  auto controller = std::make_shared<JobSiteTasksController>();
  auto view = std::make_unique<JobSiteTasksView>(controller);
  view->resize(kWindow);
  view->show();
  waitForNewList(*controller, nullptr);
  const auto firstRead = Clock::now();
  const std::size_t firstLines = std::size_t(view->model()->rowCount());
  repaint(*view);
  run.firstRowsMs = millis(Clock::now() - start);
  waitForRows(*controller, std::size_t(kLots) * kTasksPerLot);
  repaint(*view);
  run.wholeListMs = millis(Clock::now() - start);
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
  waitForRows(*controller, std::size_t(kLots));
  repaint(*view);
  const auto filteredWhole = Clock::now();
  controller->filters().clearAll();
  waitForRows(*controller, std::size_t(kLots) * kTasksPerLot);
  QCoreApplication::processEvents();

  // Rows are short here: a "page" is fifty screens, so the walk stays short.
  const bench::ScrollFrames frames = bench::scrollEndToEnd(*view->table(), view->table()->viewport()->height() * 50);
  run.frameMs = std::max(frames.longestPageMs, frames.longestDragMs);
  std::printf("  tasks: first rows read %.0f ms (%zu lines); filter change redrawn %.0f ms, its whole list %.0f ms\n",
              millis(firstRead - start), firstLines, millis(filtered - changed), millis(filteredWhole - changed));
  view.reset();
  controller.reset();
  locator().remove<LocalState>();
  locator().remove<db::AppDb>();
  return run;
}

bench::PageRun runPlain(const QString& file) {
  bench::MemoryMark memory;
  bench::PageRun run;
  bench::PlainTable plain(file, kPlainSql, {QVariant(), qint64(0), qint64(0), qint64(0), qint64(0)});
  bench::StallProbe probe;
  probe.start();
  const bench::PlainRun opened = plain.open(kWindow);
  probe.stop();
  run.wholeListMs = opened.wholeListMs;
  run.stallMs = double(probe.longestMs());
  run.stallBusyMs = probe.longestBusyMs();
  run.bytesPerRow = memory.peakBytes() / (double(kLots) * kTasksPerLot);
  run.rows = opened.rows;
  QTableView& view = plain.view();
  const bench::ScrollFrames frames = bench::scrollEndToEnd(view, view.viewport()->height() * 50);
  run.frameMs = std::max(frames.longestPageMs, frames.longestDragMs);
  return run;
}

void BM_OrderTasks(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = bench::lotWorldFile(
      dir, QStringLiteral("tasks.db"),
      {.markets = 2, .builders = kBuilders, .communities = kCommunities, .lots = kLots, .tasksPerLot = kTasksPerLot});
  for (auto _ : state) {
    bench::PageRuns runs(QStringLiteral("Order tasks, %1 tasks of %2 lots").arg(kLots * kTasksPerLot).arg(kLots));
    QString worstStacks;
    double worstStall = -1;
    for (int i = 0; i < kRuns; ++i) {
      // The two take turns going first, so neither always meets a warmer cache.
      bench::PageRun page;
      bench::PageRun plain;
      QString stacks;
      if (i % 2 == 0) {
        page = runTasks(file, dir, &stacks);
        plain = runPlain(file);
      } else {
        plain = runPlain(file);
        page = runTasks(file, dir, &stacks);
      }
      if (page.stallMs > worstStall) {
        worstStall = page.stallMs;
        worstStacks = stacks;
      }
      runs.add(page, plain);
    }
    runs.print();
    runs.printAim("longest UI stall from open to whole list", bench::Aim::stallUnder(kStallAimMs));
    runs.printAim("whole list on screen vs the plain table", bench::Aim::wholeListRatio(kWholeListAimRatio));
    runs.printAim("longest scroll frame vs the plain table", bench::Aim::frameRatio(kFrameAimRatio));
    if (qEnvironmentVariableIsSet("VELTRIX_BENCH_STACKS")) {
      std::printf("\nWhat the UI thread ran in the longest stall:\n%s", qPrintable(worstStacks));
    }
    state.SetIterationTime(runs.worst().wholeListMs / 1000.0);
    state.counters["worst_stall_ms"] = runs.worst().stallMs;
    state.counters["worst_whole_list_ms"] = runs.worst().wholeListMs;
  }
}
BENCHMARK(BM_OrderTasks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarksIn<QApplication>(argc, argv); }
