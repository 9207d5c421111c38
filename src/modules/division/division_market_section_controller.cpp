/*
 * Sends a market relation to the division service and mirrors the outcome in the local
 * divisionMarket table. Adding and removing have the same shape: a callable makes the request, and
 * a shared helper takes it with the dialog's state, the failure text and the table. The dialogs
 * show what that state holds.
 */
#include "modules/division/division_market_section_controller.h"

#include "api/division_api.h"
#include "api/veltrix_api.h"
#include "controllers/dialog_records.h"
#include "database/app_db.h"
#include "model/division_market_result.h"
#include "modules/common/community_common.h"
#include "modules/common/org_common.h"

namespace veltrix {

namespace {
const QString kDivisionMarketAddFailure = QStringLiteral("Failed to add market to division");
const QString kDivisionMarketRemoveFailure = QStringLiteral("Failed to remove market from division");
}  // namespace

// A global admin may relate any market; the others only markets assigned to them.
DivisionMarketAddDialogController::DivisionMarketAddDialogController(std::int64_t division, OrgServices services)
    : LinkDialogController(
          QStringLiteral("Markets to relate"),
          [&db = services.db, division] { return db.getMarketsNotLinkedForDivision(!userIsGlobalAdmin(), division); },
          &db::MarketData::marketId, &db::MarketData::marketName),
      divisionId(division),
      services_(services) {}

// Without a selected market this returns false before any request. Otherwise the member pointer
// passed to the helper picks the relation out of the service's answer for the local table.
QCoro::Task<bool> DivisionMarketAddDialogController::save() {
  const auto market = selected.get();
  if (!market) co_return false;
  auto call = [&api = services_.api, division = divisionId, id = market->id]() {
    return api.getDivisionApi().addDivisionMarket(division, id);
  };
  auto saving = saveAndStore<DivisionMarketResult>(
      state, kDivisionMarketAddFailure, call, services_.db.divisionMarket(), &DivisionMarketResult::divisionMarket);
  co_return co_await std::move(saving);
}

QCoro::Task<bool> DivisionMarketDeleteDialogController::deleteDivisionMarket() {
  // The id of the relation, not of the market: the request and the local delete must both use it.
  const std::int64_t id = divisionMarket.divisionMarketId;
  auto call = [&api = services_.api, id]() { return api.getDivisionApi().deleteDivisionMarket(id); };
  auto removing = removeAndDelete(state, kDivisionMarketRemoveFailure, call, services_.db.divisionMarket(), id);
  co_return co_await std::move(removing);
}

}  // namespace veltrix
