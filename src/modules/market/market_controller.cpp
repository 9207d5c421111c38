#include "modules/market/market_controller.h"

#include "database/app_db.h"
#include "modules/common/org_common.h"

namespace veltrix {

db::Query<db::MarketListData> MarketController::getMarkets() const { return appDb().getMarketList(!userIsGlobalAdmin()); }

QString divisionCountText(std::int64_t count) {
  return count == 0 ? QStringLiteral("No associated divisions") : QString::number(count) + QStringLiteral(" Divisions");
}

}  // namespace veltrix
