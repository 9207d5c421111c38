#pragma once
// A market, the region in which builders and communities are placed. `isUserAssigned`
// marks the markets of the signed-in user.

#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_MARKET(F) \
  F(marketId,       "market_id",        std::int64_t, Required,    wire::none)   \
  F(marketName,     "market_name",      QString,      Required,    wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)                                                   \
  F(isUserAssigned, "is_user_assigned", bool,         NotNullable, false)
// clang-format on
VELTRIX_WIRE_RECORD(Market, VELTRIX_MARKET)

}  // namespace veltrix
