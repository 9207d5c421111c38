#pragma once
// One market's figures for an activity period.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_MARKET_ACTIVITY_ENTRY(F) \
  F(marketId,         "market_id",          std::int64_t, Required, wire::none)   \
  F(marketName,       "market_name",        QString,      Required, wire::none)   \
  F(lotsUpdatedCount, "lots_updated_count", std::int64_t, Required, wire::none)   \
  F(lotsCreatedCount, "lots_created_count", std::int64_t, Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(MarketActivityEntry, VELTRIX_MARKET_ACTIVITY_ENTRY)

}  // namespace veltrix
