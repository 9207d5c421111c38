#pragma once
// The dashboard as the benchmarks open it: the activity answer they show
// (`fieldUsers` field managers and `markets` markets, decoded as the
// service's answer is), and when the page is whole.

#include <nlohmann/json.hpp>

#include <string>

#include "model/activity_summary.h"
#include "model/serializers.h"
#include "modules/dashboard/dashboard_controller.h"
#include "modules/dashboard/dashboard_view.h"
#include "optional/chart_maker.h"
#include "optional/optional_module.h"

namespace veltrix::bench {

inline ActivitySummary activityOf(int fieldUsers, int markets = 12) {
  nlohmann::ordered_json field = nlohmann::ordered_json::array();
  for (int i = 0; i < fieldUsers; ++i) {
    field.push_back({{"user_id", 1000 + i},
                     {"full_name", "Field Manager " + std::to_string(i)},
                     {"market_names", "Market 01, Market 02"},
                     {"community_count", i % 7},
                     {"active_lot_count", i % 40},
                     {"status_updates_count", i % 90},
                     {"lots_updated_count", i % 30},
                     {"lots_created_count", i % 4}});
  }
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (int m = 1; m <= markets; ++m) {
    entries.push_back({{"market_id", m},
                       {"market_name", "Market " + std::to_string(m)},
                       {"lots_updated_count", m * 11},
                       {"lots_created_count", m * 2}});
  }
  const nlohmann::ordered_json answer = {
      {"field", {{"entries", field}, {"start_date", "2026-03-02T06:00:00Z"}, {"end_date", "2026-03-08T06:00:00Z"}}},
      {"market", {{"entries", entries}, {"start_date", "2026-03-02T06:00:00Z"}, {"end_date", "2026-03-08T06:00:00Z"}}}};
  return standardSerializers().fromJson<ActivitySummary>(answer);
}

// Every card filled, the counts read and the chart drawn (or its module
// found missing).
inline bool isWhole(const DashboardView& view, DashboardController& controller) {
  if (!view.isBuilt() || !controller.stageCounts().totals.get()) return false;
  if (!controller.activity().chartsLookedFor.get()) return false;
  const QWidget* chart = view.marketGraph()->chartView<QWidget>();
  return chart ? chart->isVisible() : !OptionalModule::part<ChartMaker>();
}

}  // namespace veltrix::bench
