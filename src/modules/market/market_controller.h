#pragma once
// The market page's controller: the markets the user may see, each with its
// number of related divisions, watched.

#include "database/organisation_rows.h"
#include "database/query.h"

namespace veltrix {

class MarketController {
 public:
  // Every market for a global admin, else the assigned ones.
  db::Query<db::MarketListData> getMarkets() const;
};

// "3 Divisions" (also for one), or "No associated divisions" for none.
QString divisionCountText(std::int64_t count);

}  // namespace veltrix
