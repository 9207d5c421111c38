// The order-tasks page over 200,000 tasks of 50,000 lots from a real
// database file: time to the first painted list (query, grouping, model
// reset, paint), the time from a filter change to the list redrawn, and the
// longest frame while scrolling end to end by pages and by the scroll bar.
// Run offscreen:
//
//   QT_QPA_PLATFORM=offscreen build/bench/tasks/bench_tasks

#include "bench_support.h"
#include "bench_world.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <chrono>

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

void waitForRows(JobSiteTasksController& controller, std::size_t expected) {
  while (!controller.tasks.get() || controller.tasks.get()->size() != expected) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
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
    waitForRows(*controller, std::size_t(kLots) * kTasksPerLot);
    const auto mapped = Clock::now();
    QCoreApplication::processEvents();
    view->repaint();
    view->table()->viewport()->repaint();
    const auto painted = Clock::now();

    // A filter change: one task name, then the list redrawn.
    const auto changed = Clock::now();
    TaskFilterPrefs prefs;
    prefs.taskNames = {QStringLiteral("Order Cabinets")};
    controller->filters().save(prefs);
    waitForRows(*controller, std::size_t(kLots));
    QCoreApplication::processEvents();
    view->table()->viewport()->repaint();
    const auto filtered = Clock::now();
    controller->filters().clearAll();
    waitForRows(*controller, std::size_t(kLots) * kTasksPerLot);
    QCoreApplication::processEvents();

    // Rows are short here: a "page" is fifty screens, so the walk stays short.
    const bench::ScrollFrames frames = bench::scrollEndToEnd(*view->table(), view->table()->viewport()->height() * 50);
    state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    state.counters["first_paint_ms"] = millis(painted - start);
    state.counters["query_ms"] = millis(mapped - start);
    state.counters["reset_and_paint_ms"] = millis(painted - mapped);
    state.counters["filter_change_ms"] = millis(filtered - changed);
    state.counters["longest_page_frame_ms"] = frames.longestPageMs;
    state.counters["longest_drag_frame_ms"] = frames.longestDragMs;
    state.counters["lines"] = double(view->model()->rowCount());
    view.reset();
    controller.reset();
    locator().remove<LocalState>();
    locator().remove<db::AppDb>();
  }
}
BENCHMARK(BM_OrderTasks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarksIn<QApplication>(argc, argv); }
