// The dashboard over a large local database: the first drawing of all tiles
// (the stage counts over 50,000 lots, the field grid of 200 users and the
// market chart) should stay under 300 ms, and one activity refresh (decoding
// the answer, filling the grid and chart, drawing them) under 50 ms. The
// very first drawing in the process (nothing of the page made before) is
// printed on its own, beside the bare stage-count query over the same file:
// its aim is 300 ms of wall time, or at most twice that query's time. It is
// one figure per process: run the program several times to count runs.
//
//   QT_QPA_PLATFORM=offscreen build/bench/dashboard/bench_dashboard

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <memory>

#include "bench_support.h"
#include "common/bench_session.h"
#include "common/dashboard_activity.h"
#include "common/log_copy.h"
#include "common/plain_table.h"
#include "common/run_figures.h"
#include "smoke_mode.h"
#include "support/test_support.h"

#include "api/veltrix_api.h"
#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "model/serializers.h"
#include "modules/dashboard/dashboard_controller.h"
#include "modules/dashboard/dashboard_view.h"
#include "platform/connectivity.h"
#include "widgets/theme.h"

using namespace veltrix;
using bench::activityOf;

namespace {

const int kLots = bench::scaled(50'000);
constexpr int kFieldUsers = 200;
constexpr int kMarkets = 12;
constexpr int kAccounts = 40;
constexpr int kCommunities = 300;

Timestamp at(std::int64_t seconds) { return Timestamp::fromUnixSeconds(seconds, true); }

template <typename Companion>
Companion audited(Companion c) {
  c.createdAt = at(1'700'000'000);
  c.createdBy = 1;
  c.updatedAt = at(1'700'000'000);
  c.updatedBy = 1;
  return c;
}

void fillDatabase(db::AppDb& database) {
  bool done = false;
  auto fill = [](db::AppDb& d, bool& finished) -> Detached {
    auto writing = d.run<int>([&d](db::DbContext& c) {
      return c.transaction([&d](db::DbContext& t) {
        for (int m = 1; m <= kMarkets; ++m) {
          db::MarketCompanion market;
          market.marketId = m;
          market.marketName = QStringLiteral("Market %1").arg(m, 2, 10, QLatin1Char('0'));
          market.isUserAssigned = true;
          d.market().insertIn(t, audited(market));
        }
        for (int a = 1; a <= kAccounts; ++a) {
          db::AccountCompanion account;
          account.accountId = a;
          account.marketId = 1 + a % kMarkets;
          account.accountName = QStringLiteral("Builder %1").arg(a);
          d.account().insertIn(t, audited(account));
        }
        for (int c = 1; c <= kCommunities; ++c) {
          db::CommunityCompanion community;
          community.communityId = c;
          community.marketId = 1 + c % kMarkets;
          community.communityName = QStringLiteral("Community %1").arg(c);
          d.community().insertIn(t, audited(community));
        }
        for (int i = 0; i < kLots; ++i) {
          db::JobSiteCompanion lot;
          lot.jobSiteIdExternal = QStringLiteral("lot-%1").arg(i);
          lot.communityId = 1 + i % kCommunities;
          lot.accountId = 1 + i % kAccounts;
          lot.identifier = QStringLiteral("L%1").arg(i);
          lot.identifierMethod = IdentifierMethod::manual;
          lot.foundationStatus = i % 3 ? FoundationStatus::complete : FoundationStatus::inProgress;
          lot.framingStatus = i % 4 ? FramingStatus::complete : FramingStatus::none;
          lot.drywallStatus = i % 5 == 0 ? DrywallStatus::hung : DrywallStatus::none;
          lot.createdAt = at(1'700'000'000);
          lot.updatedAt = at(1'700'000'000);
          d.jobSite().insertIn(t, lot);
        }
        return 0;
      });
    });
    co_await std::move(writing);
    finished = true;
  };
  fill(database, done);
  bench::waitUntil([&done] { return done; });
}

// An address nothing listens on: the page's reads are the database's, and a
// stray request fails at once instead of waiting.
const char kNoService[] = "http://127.0.0.1:9";

struct World {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("bench.db"));
  std::shared_ptr<db::AppDb> database;
  World() {
    SettingsStore::container(QStringLiteral("veltrix"), dir.path());
    qputenv("VELTRIX_API_URL", kNoService);
    locator().add<api::ApiSession>(std::make_shared<bench::BenchSession>());
    locator().add<api::VeltrixApi>(api::getAppApi());
    locator().add<LocalState>(std::make_shared<LocalState>(
        AppInfo{}, std::make_shared<ManualConnectivitySource>(QList<ConnectionKind>{}), getStorageInstance()));
    database = std::make_shared<db::AppDb>([file = path] { return file; });
    locator().add<db::AppDb>(database);
    fillDatabase(*database);
    // The copy of the filling's log goes on after it: not under the first draw.
    bench::waitForLogCopied(path);
  }
};

World& world() {
  static World instance;
  return instance;
}

PeriodicTimerFactory manualTimers() {
  return [] { return std::make_unique<ManualPeriodicTimer>(); };
}

// Opening the page: controllers, the stage-count query over every lot, the
// activity of 200 users and 12 markets, and drawing the whole page.
void openAndDraw(const ActivitySummary& activity) {
  auto controller = std::make_shared<DashboardController>(manualTimers());
  DashboardView view(controller);
  view.resize(1400, 900);
  controller->activity().applyActivity(activity);
  bench::waitUntil([&controller] { return controller->stageCounts().totals.get().has_value(); });
  QPixmap drawn = view.grab();
  benchmark::DoNotOptimize(drawn);
}

constexpr double kColdAimMs = 300;
constexpr double kColdAimRatio = 2;

// Registered first, so that it is the first drawing in the process.
void BM_DashboardColdFirstDraw(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  world();
  const ActivitySummary activity = activityOf(kFieldUsers);
  for (auto _ : state) {
    const auto start = Clock::now();
    openAndDraw(activity);
    const double drawMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const auto queried = Clock::now();
    int columns = 0;
    const auto cells = bench::readCells(world().path, db::OrganisationQueries::lotStageTotalsSql(), {}, columns);
    const double bareMs = std::chrono::duration<double, std::milli>(Clock::now() - queried).count();
    benchmark::DoNotOptimize(cells);
    const bool met = drawMs <= kColdAimMs || drawMs <= kColdAimRatio * bareMs;
    std::printf(
        "Dashboard first draw, cold (first in its process), %d lots: %.0f ms wall; the bare stage-count query "
        "%.0f ms (%.2fx); aim at most %.0f ms or at most %.0fx the bare query: %s | load %s\n",
        kLots, drawMs, bareMs, drawMs / std::max(0.1, bareMs), kColdAimMs, kColdAimRatio, met ? "met" : "not met",
        qPrintable(bench::loadAverage()));
    std::fflush(stdout);
    state.SetIterationTime(drawMs / 1000.0);
    state.counters["bare_query_ms"] = bareMs;
  }
}
BENCHMARK(BM_DashboardColdFirstDraw)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(bench::briefWhenSmoke);

void BM_DashboardFirstDraw(benchmark::State& state) {
  world();
  const ActivitySummary activity = activityOf(kFieldUsers);
  for (auto _ : state) openAndDraw(activity);
}
BENCHMARK(BM_DashboardFirstDraw)->Unit(benchmark::kMillisecond)->Iterations(10)->Apply(bench::briefWhenSmoke);

// One refresh tick on an open page: decoding a 200-user answer, filling the
// grid and the chart, and drawing both tiles again.
void BM_ActivityRefresh(benchmark::State& state) {
  world();
  auto controller = std::make_shared<DashboardController>(manualTimers());
  DashboardView view(controller);
  view.resize(1400, 900);
  controller->activity().applyActivity(activityOf(kFieldUsers));
  bench::waitUntil([&controller] { return controller->stageCounts().totals.get().has_value(); });
  view.grab();
  const nlohmann::ordered_json answer = standardSerializers().toJson(activityOf(kFieldUsers));
  int round = 0;
  for (auto _ : state) {
    ActivitySummary next = standardSerializers().fromJson<ActivitySummary>(answer);
    // A different answer each time, so nothing is skipped as unchanged.
    if (++round % 2) next = activityOf(kFieldUsers - 1);
    controller->activity().applyActivity(next);
    QPixmap field = view.fieldTile()->grab();
    QPixmap chart = view.marketTile()->grab();
    benchmark::DoNotOptimize(field);
    benchmark::DoNotOptimize(chart);
  }
}
BENCHMARK(BM_ActivityRefresh)->Unit(benchmark::kMillisecond)->Iterations(20)->Apply(bench::briefWhenSmoke);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  veltrix::test::findOptionalModuleInTheBuild();
  veltrix::bench::waitAsBenchmarksDo();
  GlobalTheme::setThemeMode(ThemeMode::dark);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  locator().clear();
  return 0;
}
