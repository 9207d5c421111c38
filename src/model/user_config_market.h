#pragma once
// A market as offered for one user: the members of Market, then the user's link and
// whether the asking administrator may change it.

#include "model/market.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_USER_CONFIG_MARKET(F) \
  VELTRIX_MARKET(F)                                                                         \
  F(userMarketId,          "user_market_id",          std::int64_t, Optional, wire::none)   \
  F(queryingUserRemovable, "querying_user_removable", bool,         Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(UserConfigMarket, VELTRIX_USER_CONFIG_MARKET)

}  // namespace veltrix
