#pragma once
// The dashboard's state: the field and market activity read from the service
// when the page opens and every 300 s while it stays open, and the lot stage
// counts per market that follow the local database.

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "core/periodic_timer.h"
#include "database/organisation_rows.h"
#include "model/activity_summary.h"

namespace veltrix {

namespace api {
class VeltrixApi;
}
namespace db {
class AppDb;
}
class LocalState;

inline constexpr std::chrono::seconds kActivityRefreshPeriod{300};

// The services the dashboard works with: the local database (the stage
// counts), the service's API (the activity) and the program's state (the
// look, whose switch rebuilds the grids).
struct DashboardServices {
  db::AppDb& db;
  api::VeltrixApi& api;
  LocalState& state;
  // The registered ones.
  static DashboardServices fromLocator();
};

// One bar of the market chart.
struct ActivityCount {
  QString label;
  std::int64_t count = 0;
  bool operator==(const ActivityCount&) const = default;
};

// One series of the market chart.
struct ActivitySeries {
  QString name;
  std::vector<ActivityCount> counts;
  bool operator==(const ActivitySeries&) const = default;
};

// The two series of the market chart, in answer order: lots updated, then created.
std::vector<ActivitySeries> buildMarketSeries(const std::vector<MarketActivityEntry>& entries);

class ActivityController {
 public:
  explicit ActivityController(DashboardServices services, PeriodicTimerFactory timers = qtPeriodicTimers());
  ~ActivityController();
  ActivityController(const ActivityController&) = delete;
  ActivityController& operator=(const ActivityController&) = delete;

  Observable<QString> marketTitle{QStringLiteral("Weekly Activity")};
  Observable<QString> fieldDateRange{QString()};
  Observable<std::optional<std::vector<FieldActivityEntry>>> fieldEntries;
  Observable<QString> marketDateRange{QString()};
  Observable<std::optional<std::vector<MarketActivityEntry>>> marketEntries;
  Observable<std::optional<std::vector<ActivitySeries>>> marketSeries;
  // Changes with every switch of the look, so the field grid is built anew.
  Observable<int> fieldGridKey{0};
  // Whether the chart part of the optional module has been looked for. The
  // first page to ask loads the module on the thread pool, so the page is
  // drawn meanwhile; the chart is made once this is true.
  Observable<bool> chartsLookedFor{false};

  // Reads the activity; a failed read changes nothing shown. A read that
  // starts while one runs is skipped.
  QCoro::Task<> getActivity();
  // Shows an activity answer.
  void applyActivity(const ActivitySummary& summary);
  bool isRefreshing() const { return refreshTimer_ && refreshTimer_->isActive(); }

 private:
  void connectLightModeEvent();
  QCoro::Task<> lookForCharts();

  DashboardServices services_;
  std::unique_ptr<PeriodicTimer> refreshTimer_;
  Subscription lightMode_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool reading_ = false;
};

class BuilderStageCountController {
 public:
  explicit BuilderStageCountController(DashboardServices services);
  ~BuilderStageCountController();

  Observable<QString> stageSubtitle{QStringLiteral("by Market")};
  Observable<std::optional<std::vector<db::GetLotStageBuilderTotalsResult>>> totals;
  Observable<int> gridKey{0};

  void applyTotals(const std::vector<db::GetLotStageBuilderTotalsResult>& rows);

 private:
  Subscription totalsSub_;
  Subscription lightMode_;
};

// The page's controller: registers the activity and stage-count controllers
// while it lives.
class DashboardController {
 public:
  // The route's: the registered services.
  explicit DashboardController(PeriodicTimerFactory timers = qtPeriodicTimers());
  explicit DashboardController(DashboardServices services, PeriodicTimerFactory timers = qtPeriodicTimers());
  ~DashboardController();
  DashboardController(const DashboardController&) = delete;
  DashboardController& operator=(const DashboardController&) = delete;

  ActivityController& activity();
  BuilderStageCountController& stageCounts();
};

}  // namespace veltrix
