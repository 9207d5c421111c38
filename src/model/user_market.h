#pragma once
// The link of a user to a market.

#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_USER_MARKET(F) \
  F(userMarketId, "user_market_id", std::int64_t, Required, wire::none)   \
  F(userId,       "user_id",        std::int64_t, Required, wire::none)   \
  F(marketId,     "market_id",      std::int64_t, Required, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(UserMarket, VELTRIX_USER_MARKET)

}  // namespace veltrix
