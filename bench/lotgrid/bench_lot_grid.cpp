// The lot grid over 100,000 lots in 2,000 communities from a real database
// file: time to the first painted grid (query, mapping, grouping, model
// reset, paint), the longest frame while scrolling end to end by pages and
// by the scroll bar, and the peak memory per lot. Run offscreen:
//
//   QT_QPA_PLATFORM=offscreen build/bench/lotgrid/bench_lot_grid

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "modules/lotgrid/lot_grid_controller.h"
#include "modules/lotgrid/lot_grid_rows.h"
#include "modules/lotgrid/lot_grid_table.h"
#include "modules/lotgrid/lot_grid_view.h"

using namespace veltrix;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLots = 100'000;
constexpr int kCommunities = 2'000;
constexpr int kBuilders = 50;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A memory figure of the process from /proc/self/status, in bytes: "VmHWM:"
// is the peak resident size, "VmRSS:" the current one.
double statusBytes(const QByteArray& field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').front().toDouble() * 1024;
  }
  return 0;
}

template <typename T>
T wait(QCoro::Task<T> task) {
  std::optional<T> value;
  bool done = false;
  auto drive = [](QCoro::Task<T> t, std::optional<T>& v, bool& d) -> Detached {
    v.emplace(co_await std::move(t));
    d = true;
  };
  drive(std::move(task), value, done);
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return std::move(*value);
}

void fill(db::AppDb& db) {
  wait(db.transaction<int>([](db::DbContext& c) {
    const QString at = QStringLiteral("2024-01-01T00:00:00.000Z");
    c.execute(QStringLiteral("INSERT INTO Market (market_id, market_name, is_user_assigned, created_at, updated_at) "
                             "VALUES (1, 'Central', 1, ?1, ?1)"),
              {at});
    // The signed-in user, assigned to every community below.
    c.execute(QStringLiteral("INSERT INTO User (user_id, user_type, username, email, first_name, last_name, full_name, "
                             "is_enabled) VALUES (1, 0, 'ann', 'ann@example.com', 'Ann', 'Lee', 'Ann Lee', 1)"));
    for (int b = 1; b <= kBuilders; ++b) {
      c.execute(QStringLiteral("INSERT INTO Account (account_id, market_id, account_name, created_at, updated_at) "
                               "VALUES (?1, 1, ?2, ?3, ?3)"),
                {std::int64_t(b), QStringLiteral("Builder %1").arg(b), at});
    }
    for (int i = 1; i <= kCommunities; ++i) {
      c.execute(QStringLiteral("INSERT INTO Community (community_id, market_id, community_name, created_at, updated_at) "
                               "VALUES (?1, 1, ?2, ?3, ?3)"),
                {std::int64_t(i), QStringLiteral("Community %1").arg(i), at});
      c.execute(QStringLiteral("INSERT INTO CommunityAssignment (community_assignment_id, assignment_role, "
                               "assignment_type, community_id, assigned_entity_id, created_at, created_by, updated_at, "
                               "updated_by) VALUES (?1, 1, 0, ?1, 1, ?2, 1, ?2, 1)"),
                {std::int64_t(i), at});
    }
    for (int i = 0; i < kLots; ++i) {
      const std::int64_t community = 1 + i % kCommunities;
      c.execute(QStringLiteral("INSERT INTO JobSite (job_site_id_external, community_id, account_id, identifier, "
                               "identifier_method, lot, block, job_address, foundation_status, framing_status, "
                               "mechanical_status, drywall_status, foundation_updated_at, max_status_updated_at, "
                               "created_at, created_by, updated_at, updated_by, sync_status) VALUES (?1, ?2, ?3, ?4, 2, "
                               "?5, 'A', ?6, ?7, ?8, ?9, ?10, ?11, ?11, ?11, 1, ?11, 1, 1)"),
                {QStringLiteral("lot-%1").arg(i), community, std::int64_t(1 + community % kBuilders),
                 QStringLiteral("%1-A").arg(i / kCommunities + 1), QString::number(i / kCommunities + 1),
                 QStringLiteral("%1 Main Street").arg(i), std::int64_t(i % 3), std::int64_t(i % 5),
                 std::int64_t(i % 6), std::int64_t(i % 6), at});
    }
    return 0;
  }));
}

struct Grid {
  std::unique_ptr<SettingsStore> store;
  std::shared_ptr<LotGridController> controller;
  std::unique_ptr<LotGridView> view;
};

void BM_LotGrid(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("grid.db"));
  {
    db::AppDb seed([file] { return file; });
    fill(seed);
  }
  for (auto _ : state) {
    // The peak counts from here: seeding the file is not the grid's memory.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    clear.close();
    const double baseline = statusBytes("VmRSS:");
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
    const std::size_t read = wait(db.getLotsForUser(std::nullopt, 1).get()).size();
    const double queryMs = ms(Clock::now() - queryStart);
    {
      auto rows = wait(db.getLotsForUser(std::nullopt, 1).get());
      const auto sorting = Clock::now();
      sortLots(rows);
      state.counters["sort_ms"] = ms(Clock::now() - sorting);
    }

    const auto start = Clock::now();
    grid.controller = std::make_shared<LotGridController>(LotGridServices{db, *grid.store, local});
    grid.view = std::make_unique<LotGridView>(grid.controller);
    grid.view->resize(1400, 900);
    grid.view->show();
    while (grid.controller->status() != LotGridStatus::data) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const auto mapped = Clock::now();
    grid.view->repaint();
    QCoreApplication::processEvents();
    auto* table = grid.view->table();
    table->viewport()->repaint();
    const auto painted = Clock::now();

    // Scrolling end to end: page by page, then by the scroll bar in 200 steps.
    double longestPage = 0;
    QScrollBar* bar = table->verticalScrollBar();
    for (int value = 0; value < bar->maximum(); value += table->viewport()->height()) {
      const auto t0 = Clock::now();
      bar->setValue(value);
      table->viewport()->repaint();
      longestPage = std::max(longestPage, ms(Clock::now() - t0));
    }
    double longestDrag = 0;
    const int steps = 200;
    for (int i = 0; i <= steps; ++i) {
      const auto t0 = Clock::now();
      bar->setValue(int(double(bar->maximum()) * i / steps));
      table->viewport()->repaint();
      longestDrag = std::max(longestDrag, ms(Clock::now() - t0));
    }
    state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    state.counters["first_paint_ms"] = ms(painted - start);
    state.counters["query_and_mapping_ms"] = ms(mapped - start);
    state.counters["reset_and_paint_ms"] = ms(painted - mapped);
    state.counters["longest_page_frame_ms"] = longestPage;
    state.counters["longest_drag_frame_ms"] = longestDrag;
    state.counters["peak_bytes_per_lot"] = (statusBytes("VmHWM:") - baseline) / kLots;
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

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
