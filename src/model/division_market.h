#pragma once
// The link of a division to a market.

#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_DIVISION_MARKET(F) \
  F(divisionMarketId, "division_market_id", std::int64_t, Required, wire::none)   \
  F(divisionId,       "division_id",        std::int64_t, Required, wire::none)   \
  F(marketId,         "market_id",          std::int64_t, Required, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(DivisionMarket, VELTRIX_DIVISION_MARKET)

}  // namespace veltrix
