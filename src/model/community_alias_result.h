#pragma once
// The answer of the alias endpoints.

#include "model/common_fields.h"
#include "model/community_alias.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_COMMUNITY_ALIAS_RESULT(F) \
  F(communityAlias, "community_alias", CommunityAlias, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(CommunityAliasResult, VELTRIX_COMMUNITY_ALIAS_RESULT)

}  // namespace veltrix
