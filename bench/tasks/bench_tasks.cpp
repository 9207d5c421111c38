// The order-tasks page over 200,000 tasks of 50,000 lots from a real
// database file: time to the first painted list (its first rows: query,
// grouping, model reset, paint) and to the whole list, the time from a
// filter change to the list redrawn (its first rows) and to the whole list,
// and the longest frame while scrolling end to end by pages and by the
// scroll bar.
// Run offscreen:
//
//   QT_QPA_PLATFORM=offscreen build/bench/tasks/bench_tasks

#include "bench_support.h"
#include "bench_world.h"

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

constexpr double kFirstPaintAimMs = 200;
constexpr double kFilterAimMs = 100;
constexpr double kFrameAimMs = 16;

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

void BM_OrderTasks(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = bench::lotWorldFile(
      dir, QStringLiteral("tasks.db"),
      {.markets = 2, .builders = kBuilders, .communities = kCommunities, .lots = kLots, .tasksPerLot = kTasksPerLot});
  for (auto _ : state) {
    auto db = std::make_shared<db::AppDb>([file] { return file; });
    locator().add<db::AppDb>(db);
    SettingsStore store(QStringLiteral("veltrix"), dir.path());
    locator().emplace<LocalState>(AppInfo{QStringLiteral("Veltrix"), QStringLiteral("1")}, nullptr, store);

    const auto start = Clock::now();
    auto controller = std::make_shared<JobSiteTasksController>();
    auto view = std::make_unique<JobSiteTasksView>(controller);
    view->resize(1400, 900);
    view->show();
    waitForNewList(*controller, nullptr);
    const auto firstRead = Clock::now();
    const std::size_t firstLines = std::size_t(view->model()->rowCount());
    repaint(*view);
    const auto painted = Clock::now();
    waitForRows(*controller, std::size_t(kLots) * kTasksPerLot);
    repaint(*view);
    const auto whole = Clock::now();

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
    state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    state.counters["first_paint_ms"] = millis(painted - start);
    state.counters["first_rows_read_ms"] = millis(firstRead - start);
    state.counters["first_lines"] = double(firstLines);
    state.counters["whole_list_ms"] = millis(whole - start);
    state.counters["filter_change_ms"] = millis(filtered - changed);
    state.counters["filter_whole_list_ms"] = millis(filteredWhole - changed);
    state.counters["longest_page_frame_ms"] = frames.longestPageMs;
    state.counters["longest_drag_frame_ms"] = frames.longestDragMs;
    std::printf("\nOrder tasks, %d tasks of %d lots\n", kLots * kTasksPerLot, kLots);
    std::printf("first rows painted %.0f ms (read %.0f ms, %zu lines), whole list %.0f ms\n", millis(painted - start),
                millis(firstRead - start), firstLines, millis(whole - start));
    std::printf("filter change redrawn %.0f ms, its whole list %.0f ms\n", millis(filtered - changed),
                millis(filteredWhole - changed));
    std::printf("longest frames: page jump %.1f ms, drag %.1f ms\n", frames.longestPageMs, frames.longestDragMs);
    std::printf("aim: first paint under %.0f ms: %s\n", kFirstPaintAimMs,
                millis(painted - start) < kFirstPaintAimMs ? "met" : "not met");
    std::printf("aim: filter change redrawn under %.0f ms: %s\n", kFilterAimMs,
                millis(filtered - changed) < kFilterAimMs ? "met" : "not met");
    std::printf("aim: no scroll frame over %.0f ms: %s\n", kFrameAimMs,
                std::max(frames.longestPageMs, frames.longestDragMs) <= kFrameAimMs ? "met" : "not met");
    state.counters["lines"] = double(view->model()->rowCount());
    view.reset();
    controller.reset();
    locator().remove<LocalState>();
    locator().remove<db::AppDb>();
  }
}
BENCHMARK(BM_OrderTasks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarksIn<QApplication>(argc, argv); }
