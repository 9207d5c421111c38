/*
 * Feeds the dashboard's observables from two sources. The activity is read over the API at once
 * and again on a timer, and the answer is spread over the observables in one pass; the stage
 * totals arrive from a watched database query. The page's controller registers both parts in the
 * locator and looks them up there. Coroutines can outlast their controller, so each holds a shared
 * flag and checks it before touching a member again.
 */
#include "modules/dashboard/dashboard_controller.h"

#include <QLoggingCategory>

#include "api/reports_api.h"
#include "api/veltrix_api.h"
#include "controllers/background.h"
#include "controllers/local_state.h"
#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "helpers/helpers.h"
#include "optional/chart_maker.h"
#include "optional/optional_module.h"

namespace veltrix {

namespace {

// Calls `onChange` after each switch of the look, while the subscription lives.
Subscription watchLightMode(LocalState& state, std::function<void()> onChange) {
  // The new value is dropped: callers only need to know that the look changed.
  return state.isLightMode.watch([onChange = std::move(onChange)](const bool&) { onChange(); });
}

QString period(const Timestamp& start, const Timestamp& end) {
  return QStringLiteral("(") + getDateRange(start, end) + QStringLiteral(")");
}

}  // namespace

// The struct holds references and owns nothing, so the registered services must outlive each
// controller built from it.
DashboardServices DashboardServices::fromLocator() {
  return {locator().get<db::AppDb>(), locator().get<api::VeltrixApi>(), locator().get<LocalState>()};
}

// Both series follow the order of the entries, so one index means the same market in each. A
// market with 5 lots updated and 2 created gives 5 in the first series and 2 in the second.
std::vector<ActivitySeries> buildMarketSeries(const std::vector<MarketActivityEntry>& entries) {
  ActivitySeries updated{QStringLiteral("Lots Updated"), {}};
  ActivitySeries created{QStringLiteral("Lots Created"), {}};
  for (const auto& entry : entries) {
    updated.counts.push_back({entry.marketName(), entry.lotsUpdatedCount()});
    created.counts.push_back({entry.marketName(), entry.lotsCreatedCount()});
  }
  return {std::move(updated), std::move(created)};
}

ActivityController::ActivityController(DashboardServices services, PeriodicTimerFactory timers)
    : services_(services), refreshTimer_(timers()) {
  connectLightModeEvent();
  // An earlier page may have looked for the module already; then the flag is set directly and no
  // background work starts.
  if (OptionalModule::isLookedFor()) chartsLookedFor.set(true);
  else spawn(lookForCharts());
  spawn(getActivity());
  refreshTimer_->start(kActivityRefreshPeriod, [this] { spawn(getActivity()); });
}

// The flag falls first, so a read or a module search still suspended returns without using the
// destroyed object.
ActivityController::~ActivityController() {
  *alive_ = false;
  refreshTimer_->stop();
}

QCoro::Task<> ActivityController::lookForCharts() {
  const std::shared_ptr<bool> alive = alive_;
  // Loading maps and relocates the chart library and what it needs, which
  // would hold the UI thread for many frames.
  auto loading = runInBackground([] { OptionalModule::part<ChartMaker>(); });
  co_await std::move(loading);
  if (*alive) chartsLookedFor.set(true);
}

void ActivityController::connectLightModeEvent() {
  lightMode_ = watchLightMode(services_.state, [this] { fieldGridKey.set(fieldGridKey.get() + 1); });
}

// Clears reading_ only after the alive check, because the member is gone once the controller is.
// The failure is caught here, so reading_ is reset after a failed read too and the next tick can
// try again.
QCoro::Task<> ActivityController::getActivity() {
  if (reading_) co_return;
  reading_ = true;
  const std::shared_ptr<bool> alive = alive_;
  std::optional<ActivitySummary> answer;
  try {
    api::ReportsApi reports = services_.api.getReportsApi();
    auto reading = reports.getActivity();
    answer = (co_await std::move(reading)).data;
  } catch (...) {
    logFailure(logUi, "Reading the dashboard activity failed", std::current_exception());
  }
  if (!*alive) co_return;
  reading_ = false;
  if (answer) applyActivity(*answer);
}

void ActivityController::applyActivity(const ActivitySummary& summary) {
  const FieldActivitySummary& field = summary.field();
  const MarketActivitySummary& market = summary.market();
  fieldDateRange.set(period(field.startDate(), field.endDate()));
  fieldEntries.set(field.entries().items());
  marketDateRange.set(period(market.startDate(), market.endDate()));
  const std::vector<MarketActivityEntry>& markets = market.entries().items();
  marketEntries.set(markets);
  // Comes after marketEntries: the chart redraws on the series but asks the entries whether an
  // answer has come.
  marketSeries.set(buildMarketSeries(markets));
  // A single market is named and the period left out; no market or several give the general title,
  // which needs marketDateRange set above.
  marketTitle.set(markets.size() == 1 ? QStringLiteral("Weekly Activity for ") + markets.front().marketName()
                                      : QStringLiteral("Weekly Activity by Market ") + marketDateRange.get());
}

BuilderStageCountController::BuilderStageCountController(DashboardServices services) {
  lightMode_ = watchLightMode(services.state, [this] { gridKey.set(gridKey.get() + 1); });
  // Until the first rows arrive totals stays empty, which the table shows as loading. A failed
  // count is only logged and leaves the last totals in place.
  totalsSub_ = services.db.getLotStageBuilderTotals().watch(
      [this](const std::vector<db::GetLotStageBuilderTotalsResult>& rows) { applyTotals(rows); },
      [](std::exception_ptr error) { logFailure(logUi, "Counting the lot stages failed", error); });
}

BuilderStageCountController::~BuilderStageCountController() = default;

void BuilderStageCountController::applyTotals(const std::vector<db::GetLotStageBuilderTotalsResult>& rows) {
  totals.forceSet(rows);
  stageSubtitle.set(rows.size() == 1 ? QStringLiteral("for ") + rows.front().marketName : QStringLiteral("by Market"));
}

DashboardController::DashboardController(PeriodicTimerFactory timers)
    : DashboardController(DashboardServices::fromLocator(), std::move(timers)) {}

DashboardController::DashboardController(DashboardServices services, PeriodicTimerFactory timers) {
  locator().add<ActivityController>(std::make_shared<ActivityController>(services, std::move(timers)));
  locator().emplace<BuilderStageCountController>(services);
}

// Takes out what the constructor registered, so activity() and stageCounts() may only be used
// while this object lives.
DashboardController::~DashboardController() {
  locator().remove<ActivityController>();
  locator().remove<BuilderStageCountController>();
}

ActivityController& DashboardController::activity() { return locator().get<ActivityController>(); }
BuilderStageCountController& DashboardController::stageCounts() { return locator().get<BuilderStageCountController>(); }

}  // namespace veltrix
