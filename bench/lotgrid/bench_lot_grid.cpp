// The lot grid over 100,000 lots in 2,000 communities from a real database
// file, five runs, each beside a plain QTableView over a plain table model
// reading the grid's own select (the shown columns only) from the same file;
// the two take turns going first, each run in a process of its own. Per run: the longest time the UI
// thread went without a turn from opening the page to the whole list painted
// (the first communities' lots come first), the time to the whole list, the
// peak memory per lot, and the longest frame while scrolling end to end by
// pages and by the scroll bar. Each opens in a window already shown, as a
// page does in the program's window. Stalls and frames are timed on the wall
// clock and as the UI thread's own CPU time, the whole list also as the CPU
// time of all the run's threads (the machine may be shared). The
// aims are printed with the worst run and how many runs meet them. Run
// offscreen:
//
//   QT_QPA_PLATFORM=offscreen build/bench/lotgrid/bench_lot_grid

#include "bench_support.h"
#include "bench_world.h"
#include "common/host_window.h"
#include "common/page_beside_plain.h"
#include "common/plain_table.h"
#include "common/stall_probe.h"
#include "process_memory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "modules/common/column_provider.h"
#include "modules/lotgrid/lot_grid_controller.h"
#include "modules/lotgrid/lot_grid_table.h"
#include "modules/lotgrid/lot_grid_view.h"

using namespace veltrix;
using bench::millis;
using Clock = std::chrono::steady_clock;

namespace {

using bench::kPageWindowSize;
using bench::kStallAimMs;
using bench::waitUntil;

const int kLots = bench::scaled(100'000, bench::smokeLotsPastOneStep());
const int kCommunities = bench::scaled(2'000);
constexpr int kBuilders = 50;
const int kRuns = bench::runs(5);

constexpr double kWholeListAimRatio = 2;
constexpr double kBytesPerLotAim = 1024;
constexpr double kFrameAimRatio = 1.5;

// The stored column behind each grid column, for the plain select.
const char* sqlColumnOf(const QString& key) {
  static const std::pair<const char*, const char*> kColumns[] = {
      {"foundation", "foundation_status"},
      {"framing", "framing_status"},
      {"preinspection", "preinspection_status"},
      {"mechanical", "mechanical_status"},
      {"hvac", "hvac_status"},
      {"drywall", "drywall_status"},
      {"backsplash", "backsplash_status"},
      {"cabinets", "cabinet_status"},
      {"carpet", "carpet_status"},
      {"countertops", "countertop_status"},
      {"tile", "tile_status"},
      {"wood", "wood_status"},
      {"order_entry", "order_entry_completed_at"},
      {"sheet_vinyl", "sheet_vinyl_status"},
      {"lvt_lvp", "lvt_lvp_status"},
      {"lot_complete", "job_site_completed_at"},
  };
  for (const auto& [k, column] : kColumns) {
    if (key == QLatin1String(k)) return column;
  }
  return nullptr;
}

// The grid's select for the user's lots, with the columns the grid shows
// (those of the default configuration, which the benchmark's user has).
QString plainSql() {
  QStringList shown{QStringLiteral("js.job_site_id_external"), QStringLiteral("c.community_name"),
                    QStringLiteral("a.account_name"), QStringLiteral("js.identifier")};
  for (const auto& c : defaultLotGridConfig().columns()) {
    if (!c.isVisible().value_or(true)) continue;
    if (const char* column = sqlColumnOf(c.key())) shown << QStringLiteral("js.") + QLatin1String(column);
  }
  return QStringLiteral(R"(
SELECT %1,
  COALESCE((SELECT SUM(1) FROM JobSiteNote AS jsn
            WHERE jsn.job_site_id_external = js.job_site_id_external AND jsn.is_pending_delete = 0), 0) AS note_count
FROM Community AS c
  INNER JOIN JobSite AS js ON js.community_id = c.community_id
  INNER JOIN Account AS a ON js.account_id = a.account_id
  INNER JOIN Market AS m ON c.market_id = m.market_id
WHERE c.community_id IN (SELECT community_id FROM CommunityAssignmentUser WHERE user_id = ?1)
  AND (?2 IS NULL OR job_site_completed_at IS NULL OR (julianday(job_site_completed_at) > julianday(?2)))
ORDER BY c.community_name, a.account_name, js.identifier)")
      .arg(shown.join(QStringLiteral(", ")));
}

bench::PageRun runGrid(const QString& file, const QTemporaryDir& dir, QString* stacks) {
  bench::MemoryMark memory;
  db::AppDb db([file] { return file; });
  SettingsStore store(QStringLiteral("veltrix"), dir.path());
  auto& local = locator().emplace<LocalState>(AppInfo{QStringLiteral("Veltrix"), QStringLiteral("1")}, nullptr, store);
  local.setUserQuery(1);
  local.showCompleted.set(true);

  bench::PageRun run;
  bench::HostWindow host(kPageWindowSize);
  bench::StallProbe probe;
  probe.start();
  const auto start = Clock::now();
  const double cpuStart = bench::processCpuMillis();
  auto controller = std::make_shared<LotGridController>(LotGridServices{db, store, local});
  auto view = std::make_unique<LotGridView>(controller);
  host.show(*view);
  waitUntil([&] { return controller->status() == LotGridStatus::data; });
  view->repaint();
  run.firstRowsMs = millis(Clock::now() - start);
  auto* table = view->table();
  // The whole list is on screen once the table holds every line.
  waitUntil([&] {
    return controller->isComplete() && controller->status() == LotGridStatus::data &&
           table->model()->rowCount() == int(controller->groups().lines.size());
  });
  QCoreApplication::processEvents();
  view->repaint();
  table->viewport()->repaint();
  run.wholeListMs = millis(Clock::now() - start);
  run.wholeListCpuMs = bench::processCpuMillis() - cpuStart;
  probe.stop();
  run.stallMs = double(probe.longestMs());
  run.stallBusyMs = probe.longestBusyMs();
  if (stacks) *stacks = probe.longestStacks();
  run.bytesPerRow = memory.peakBytes() / kLots;
  run.rows = std::size_t(controller->groups().rows->size());
  const bench::ScrollFrames frames = bench::scrollEndToEnd(*table, table->viewport()->height());
  run.frameMs = frames.longestMs();
  run.frameBusyMs = frames.longestBusyMs;
  view.reset();
  controller.reset();
  locator().remove<LocalState>();
  return run;
}

bench::PageRun runPlain(const QString& file) {
  return bench::measurePlainTable(file, plainSql(), {qint64(1), QVariant()}, kPageWindowSize, kLots, 1);
}

void BM_LotGrid(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = bench::lotWorldFile(
      dir, QStringLiteral("grid.db"),
      {.markets = 1, .builders = kBuilders, .communities = kCommunities, .lots = kLots, .assignedUser = true});
  bench::runPageBesidePlain(
      state, {QStringLiteral("Lot grid, %1 lots in %2 communities").arg(kLots).arg(kCommunities), "BM_LotGrid", file},
      kRuns, [&](QString* stacks) { return runGrid(file, dir, stacks); }, [&] { return runPlain(file); },
      {{"longest UI stall from open to whole list", bench::Aim::stallUnder(kStallAimMs)},
       {"longest UI stall from open to whole list, own CPU", bench::Aim::stallBusyUnder(kStallAimMs)},
       {"whole list on screen vs the plain table", bench::Aim::wholeListRatio(kWholeListAimRatio)},
       {"whole list on screen vs the plain table, process CPU", bench::Aim::wholeListCpuRatio(kWholeListAimRatio)},
       {"bytes per lot (peak)", bench::Aim::bytesPerRowUnder(kBytesPerLotAim)},
       {"longest scroll frame vs the plain table", bench::Aim::frameRatio(kFrameAimRatio)},
       {"longest scroll frame vs the plain table, own CPU", bench::Aim::frameBusyRatio(kFrameAimRatio)}});
}
BENCHMARK(BM_LotGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarksIn<QApplication>(argc, argv); }
