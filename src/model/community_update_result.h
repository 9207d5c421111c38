#pragma once
// The answer of a community update.

#include "model/common_fields.h"
#include "model/community.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_COMMUNITY_UPDATE_RESULT(F) \
  F(community, "community", Community, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(CommunityUpdateResult, VELTRIX_COMMUNITY_UPDATE_RESULT)

}  // namespace veltrix
