/*
 * Supplies the query behind the market list and the state of the dialog that adds a market, both
 * from the services given to the constructor. The dialog sends the entered name to the API and
 * takes the new market from the answer.
 */
#include "modules/market/market_controller.h"

#include "api/market_api.h"
#include "api/veltrix_api.h"
#include "database/app_db.h"
#include "model/market_result.h"
#include "modules/common/name_dialog_controller.h"
#include "modules/common/org_common.h"

namespace veltrix {

namespace {
constexpr int kMarketNameLimit = 50;
constexpr int kMarketFieldHeight = 44;
}  // namespace

MarketController::MarketController(OrgServices services) : services_(services) {}

db::Query<db::MarketListData> MarketController::getMarkets() const {
  // The flag limits the list to assigned markets, so a global admin passes false.
  return services_.db.getMarketList(!userIsGlobalAdmin());
}

std::shared_ptr<NameDialogController> MarketController::newMarketDialog() const {
  NameDialogTexts texts{.title = QStringLiteral("Add Market"),
                        .bodyName = QStringLiteral("newMarketBody"),
                        .label = QStringLiteral("Market name"),
                        .maxLength = kMarketNameLimit,
                        .fieldHeight = kMarketFieldHeight,
                        .failure = QStringLiteral("Failed to create new market")};
  // The API is captured by reference, so it has to outlive the dialog controller that keeps this
  // callback.
  auto send = [&api = services_.api](QString name) { return api.getMarketApi().newMarket(name); };
  return std::make_shared<NameDialogController>(
      std::move(texts),
      createNamedRecord<MarketResult>(send, services_.db.market(), &MarketResult::market, &Market::marketId));
}

QString divisionCountText(std::int64_t count) {
  return count == 0 ? QStringLiteral("No associated divisions") : QString::number(count) + QStringLiteral(" Divisions");
}

}  // namespace veltrix
