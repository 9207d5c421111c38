#pragma once
// One field user's figures for an activity period.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_FIELD_ACTIVITY_ENTRY(F) \
  F(userId,             "user_id",              std::int64_t, Required, wire::none)   \
  F(fullName,           "full_name",            QString,      Required, wire::none)   \
  F(marketNames,        "market_names",         QString,      Required, wire::none)   \
  F(communityCount,     "community_count",      std::int64_t, Required, wire::none)   \
  F(activeLotCount,     "active_lot_count",     std::int64_t, Required, wire::none)   \
  F(statusUpdatesCount, "status_updates_count", std::int64_t, Required, wire::none)   \
  F(lotsUpdatedCount,   "lots_updated_count",   std::int64_t, Required, wire::none)   \
  F(lotsCreatedCount,   "lots_created_count",   std::int64_t, Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(FieldActivityEntry, VELTRIX_FIELD_ACTIVITY_ENTRY)

}  // namespace veltrix
