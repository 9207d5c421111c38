/*
 * Saves the entered name as a new market: the API creates it, and the market in its answer is
 * written to the local table.
 */
#include "modules/market/new_market_dialog_controller.h"

#include "api/conversions.h"
#include "api/market_api.h"
#include "api/veltrix_api.h"
#include "database/app_db.h"
#include "model/market_result.h"
#include "modules/common/community_common.h"

namespace veltrix {

namespace {
const QString kNewMarketFailure = QStringLiteral("Failed to create new market");
}  // namespace

QCoro::Task<bool> NewMarketDialogController::saveNewMarket() {
  const auto name = enteredName.get();
  // Without a name nothing is sent, and the result is false.
  if (!name || name->isEmpty()) co_return false;
  auto call = [name = *name]() { return appApi().getMarketApi().newMarket(name); };
  auto has = [](const MarketResult& r) { return r.market().has_value(); };
  auto store = [](const MarketResult& r) -> QCoro::Task<> {
    // An upsert: a market already in the table is updated rather than refused.
    auto writing = appDb().market().insertOnConflictUpdate(api::toCompanion(*r.market()));
    co_await std::move(writing);
  };
  auto saving = runSave<MarketResult>(state, kNewMarketFailure, call, has, store);
  co_return co_await std::move(saving);
}

}  // namespace veltrix
