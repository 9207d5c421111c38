#pragma once
// The market page's controller: the markets the user may see, each with its
// number of related divisions, watched, and the "Add Market" dialog's state.

#include <memory>

#include "database/organisation_rows.h"
#include "database/query.h"
#include "modules/common/community_common.h"

namespace veltrix {

class NameDialogController;

class MarketController {
 public:
  explicit MarketController(OrgServices services);

  // Every market for a global admin, else the assigned ones.
  db::Query<db::MarketListData> getMarkets() const;
  // "Add Market": a market from its name, stored locally at once (the market
  // list watches the table).
  std::shared_ptr<NameDialogController> newMarketDialog() const;

 private:
  OrgServices services_;
};

// "3 Divisions" (also for one), or "No associated divisions" for none.
QString divisionCountText(std::int64_t count);

}  // namespace veltrix
