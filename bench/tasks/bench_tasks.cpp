// The order-tasks page over 200,000 tasks of 50,000 lots from a real
// database file: time to the first painted list (query, grouping, model
// reset, paint), the time from a filter change to the list redrawn, and the
// longest frame while scrolling end to end by pages and by the scroll bar.
// Run offscreen:
//
//   QT_QPA_PLATFORM=offscreen build/bench/tasks/bench_tasks

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QScrollBar>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "modules/tasks/order_tasks_controller.h"
#include "modules/tasks/order_tasks_model.h"
#include "modules/tasks/order_tasks_table.h"
#include "modules/tasks/order_tasks_view.h"

using namespace veltrix;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLots = 50'000;
constexpr int kTasksPerLot = 4;
constexpr int kBuilders = 200;
constexpr int kCommunities = 1'000;
const char* const kTaskNames[] = {"Order Cabinets", "Schedule Drywall", "Order Countertops", "Book HVAC Startup"};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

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
    for (int m = 1; m <= 2; ++m) {
      c.execute(QStringLiteral("INSERT INTO Market (market_id, market_name, is_user_assigned, created_at, updated_at) "
                               "VALUES (?1, ?2, 1, ?3, ?3)"),
                {std::int64_t(m), QStringLiteral("Market %1").arg(m), at});
    }
    for (int b = 1; b <= kBuilders; ++b) {
      c.execute(QStringLiteral("INSERT INTO Account (account_id, market_id, account_name, created_at, updated_at) "
                               "VALUES (?1, ?2, ?3, ?4, ?4)"),
                {std::int64_t(b), std::int64_t(1 + b % 2), QStringLiteral("Builder %1").arg(b, 3, 10, QLatin1Char('0')),
                 at});
    }
    for (int i = 1; i <= kCommunities; ++i) {
      c.execute(QStringLiteral("INSERT INTO Community (community_id, market_id, community_name, created_at, updated_at) "
                               "VALUES (?1, 1, ?2, ?3, ?3)"),
                {std::int64_t(i), QStringLiteral("Community %1").arg(i), at});
    }
    std::int64_t taskId = 1;
    for (int i = 0; i < kLots; ++i) {
      const QString lot = QStringLiteral("lot-%1").arg(i);
      c.execute(QStringLiteral("INSERT INTO JobSite (job_site_id_external, community_id, account_id, identifier, "
                               "identifier_method, lot, block, job_address, foundation_status, framing_status, "
                               "mechanical_status, drywall_status, created_at, created_by, updated_at, updated_by, "
                               "sync_status) VALUES (?1, ?2, ?3, ?4, 2, ?5, 'A', ?6, ?7, ?8, ?9, ?10, ?11, 1, ?11, 1, 1)"),
                {lot, std::int64_t(1 + i % kCommunities), std::int64_t(1 + i % kBuilders),
                 QStringLiteral("%1-A").arg(i), QString::number(i), QStringLiteral("%1 Main Street").arg(i),
                 std::int64_t(i % 3), std::int64_t(i % 5), std::int64_t(i % 6), std::int64_t(i % 6), at});
      for (int t = 0; t < kTasksPerLot; ++t) {
        c.execute(QStringLiteral("INSERT INTO JobSiteTask (job_site_task_id, division_id, job_site_id_external, "
                                 "stage_type, task_name, created_at, created_by, updated_at, updated_by, sync_status) "
                                 "VALUES (?1, 1, ?2, ?3, ?4, ?5, 1, ?5, 1, 1)"),
                  {taskId++, lot, std::int64_t(t % 6), QString::fromUtf8(kTaskNames[t]), at});
      }
    }
    return 0;
  }));
}

void waitForRows(JobSiteTasksController& controller, std::size_t expected) {
  while (!controller.tasks.get() || controller.tasks.get()->size() != expected) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void BM_OrderTasks(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tasks.db"));
  {
    db::AppDb seed([file] { return file; });
    fill(seed);
  }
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

    double longestPage = 0;
    QScrollBar* bar = view->table()->verticalScrollBar();
    for (int value = 0; value < bar->maximum(); value += view->table()->viewport()->height() * 50) {
      const auto t0 = Clock::now();
      bar->setValue(value);
      view->table()->viewport()->repaint();
      longestPage = std::max(longestPage, ms(Clock::now() - t0));
    }
    double longestDrag = 0;
    const int steps = 200;
    for (int i = 0; i <= steps; ++i) {
      const auto t0 = Clock::now();
      bar->setValue(int(double(bar->maximum()) * i / steps));
      view->table()->viewport()->repaint();
      longestDrag = std::max(longestDrag, ms(Clock::now() - t0));
    }
    state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    state.counters["first_paint_ms"] = ms(painted - start);
    state.counters["query_ms"] = ms(mapped - start);
    state.counters["reset_and_paint_ms"] = ms(painted - mapped);
    state.counters["filter_change_ms"] = ms(filtered - changed);
    state.counters["longest_page_frame_ms"] = longestPage;
    state.counters["longest_drag_frame_ms"] = longestDrag;
    state.counters["lines"] = double(view->model()->rowCount());
    view.reset();
    controller.reset();
    locator().remove<LocalState>();
    locator().remove<db::AppDb>();
  }
}
BENCHMARK(BM_OrderTasks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
