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
#include "modules/common/link_dialog_controller.h"

namespace veltrix {

class DivisionMarketAddDialogController : public LinkDialogController<db::MarketData> {
 public:
  explicit DivisionMarketAddDialogController(std::int64_t divisionId);

  const std::int64_t divisionId;

  QCoro::Task<bool> save() override;
};

class DivisionMarketDeleteDialogController {
 public:
  explicit DivisionMarketDeleteDialogController(db::DivisionMarketExpanded divisionMarket)
      : divisionMarket(std::move(divisionMarket)) {}
  static std::shared_ptr<DivisionMarketDeleteDialogController> create(db::DivisionMarketExpanded divisionMarket) {
    return std::make_shared<DivisionMarketDeleteDialogController>(std::move(divisionMarket));
  }
  const db::DivisionMarketExpanded divisionMarket;
  DialogState state;
  QCoro::Task<bool> deleteDivisionMarket();
};

}  // namespace veltrix
