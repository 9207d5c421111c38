#pragma once
// The request that creates a community; "account_ids" goes as [] when no builder is chosen.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_COMMUNITY_CREATE(F) \
  F(marketId,      "market_id",      std::int64_t,             Required,    wire::none)        \
  F(communityName, "community_name", QString,                  Required,    wire::none)        \
  F(accountIds,    "account_ids",    wire::List<std::int64_t>, NotNullable, wire::emptyList)
// clang-format on
VELTRIX_WIRE_RECORD(CommunityCreate, VELTRIX_COMMUNITY_CREATE)

}  // namespace veltrix
