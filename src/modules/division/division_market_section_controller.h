#pragma once
// The state of the market dialogs of the division page's "General" tab:
// relating one more market to the division (any market for a global admin,
// else the user's assigned ones) and removing a relation, each stored
// locally once the service agreed.

#include <cstdint>
#include <memory>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "database/organisation_rows.h"
#include "modules/common/community_common.h"
#include "modules/common/link_dialog_controller.h"

namespace veltrix {

class DivisionMarketAddDialogController : public LinkDialogController<db::MarketData> {
 public:
  DivisionMarketAddDialogController(std::int64_t divisionId, OrgServices services);

  const std::int64_t divisionId;

  QCoro::Task<bool> save() override;

 private:
  OrgServices services_;
};

class DivisionMarketDeleteDialogController {
 public:
  DivisionMarketDeleteDialogController(db::DivisionMarketExpanded divisionMarket, OrgServices services)
      : divisionMarket(std::move(divisionMarket)), services_(services) {}
  const db::DivisionMarketExpanded divisionMarket;
  DialogState state;
  QCoro::Task<bool> deleteDivisionMarket();

 private:
  OrgServices services_;
};

}  // namespace veltrix
