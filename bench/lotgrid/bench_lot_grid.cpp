// The lot grid over 100,000 lots in 2,000 communities from a real database
// file: time to the first painted grid (query, mapping, grouping, model
// reset, paint of all lots; and of the first communities' lots, shown first), the longest frame while scrolling end to end by pages and
// by the scroll bar, and the peak memory per lot. Run offscreen:
//
//   QT_QPA_PLATFORM=offscreen build/bench/lotgrid/bench_lot_grid

#include "bench_support.h"
#include "bench_world.h"
#include "process_memory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <chrono>

#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "modules/lotgrid/lot_grid_controller.h"
#include "modules/lotgrid/lot_grid_rows.h"
#include "modules/lotgrid/lot_grid_table.h"
#include "modules/lotgrid/lot_grid_view.h"

using namespace veltrix;
using bench::millis;
using bench::runToEnd;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLots = 100'000;
constexpr int kCommunities = 2'000;
constexpr int kBuilders = 50;

struct Grid {
  std::unique_ptr<SettingsStore> store;
  std::shared_ptr<LotGridController> controller;
  std::unique_ptr<LotGridView> view;
};

void BM_LotGrid(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = bench::lotWorldFile(
      dir, QStringLiteral("grid.db"),
      {.markets = 1, .builders = kBuilders, .communities = kCommunities, .lots = kLots, .assignedUser = true});
  for (auto _ : state) {
    // The peak counts from here: seeding the file is not the grid's memory.
    bench::resetPeakMemory();
    const double baseline = bench::procStatusKilobytes("VmRSS") * 1024.0;
    db::AppDb db([file] { return file; });
    Grid grid;
    grid.store = std::make_unique<SettingsStore>(QStringLiteral("veltrix"), dir.path());
    auto& local = locator().emplace<LocalState>(AppInfo{QStringLiteral("Veltrix"), QStringLiteral("1")}, nullptr,
                                                *grid.store);
    local.setUserQuery(1);
    local.showCompleted.set(true);

    // The lot query alone, read the way the grid reads it, to tell the
    // database's share of the first paint from the mapping's.
    const auto queryStart = Clock::now();
    const std::size_t read = runToEnd(db.getLotsForUser(std::nullopt, 1).get()).size();
    const double queryMs = millis(Clock::now() - queryStart);
    {
      auto rows = runToEnd(db.getLotsForUser(std::nullopt, 1).get());
      const auto sorting = Clock::now();
      sortLots(rows);
      state.counters["sort_ms"] = millis(Clock::now() - sorting);
    }

    const auto start = Clock::now();
    grid.controller = std::make_shared<LotGridController>(LotGridServices{db, *grid.store, local});
    grid.view = std::make_unique<LotGridView>(grid.controller);
    grid.view->resize(1400, 900);
    grid.view->show();
    while (grid.controller->status() != LotGridStatus::data) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The lots of the first communities, painted while the rest is read.
    grid.view->repaint();
    grid.view->table()->viewport()->repaint();
    const auto firstPainted = Clock::now();
    while (!grid.controller->isComplete() || grid.controller->status() != LotGridStatus::data) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const auto mapped = Clock::now();
    grid.view->repaint();
    QCoreApplication::processEvents();
    auto* table = grid.view->table();
    table->viewport()->repaint();
    const auto painted = Clock::now();

    // Scrolling end to end: page by page, then by the scroll bar.
    const bench::ScrollFrames frames = bench::scrollEndToEnd(*table, table->viewport()->height());
    state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    state.counters["first_paint_ms"] = millis(painted - start);
    state.counters["first_lots_painted_ms"] = millis(firstPainted - start);
    state.counters["query_and_mapping_ms"] = millis(mapped - start);
    state.counters["reset_and_paint_ms"] = millis(painted - mapped);
    state.counters["longest_page_frame_ms"] = frames.longestPageMs;
    state.counters["longest_drag_frame_ms"] = frames.longestDragMs;
    state.counters["peak_bytes_per_lot"] = (bench::procStatusKilobytes("VmHWM") * 1024.0 - baseline) / kLots;
    state.counters["rows"] = double(grid.view->model().rowCount());
    state.counters["lot_query_ms"] = queryMs;
    state.counters["lots_read"] = double(read);
    grid.view.reset();
    grid.controller.reset();
    locator().remove<LocalState>();
  }
}
BENCHMARK(BM_LotGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarksIn<QApplication>(argc, argv); }
