#pragma once
// Another name under which a community is known in a market.

#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_COMMUNITY_ALIAS(F) \
  F(communityAliasId, "community_alias_id", std::int64_t, Required, wire::none)   \
  F(marketId,         "market_id",          std::int64_t, Required, wire::none)   \
  F(communityId,      "community_id",       std::int64_t, Required, wire::none)   \
  F(aliasName,        "alias_name",         QString,      Required, wire::none)   \
  F(aliasTag,         "alias_tag",          QString,      Optional, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(CommunityAlias, VELTRIX_COMMUNITY_ALIAS)

}  // namespace veltrix
