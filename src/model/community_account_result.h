#pragma once
// The answer of adding a builder to a community.

#include "model/common_fields.h"
#include "model/community_account.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_COMMUNITY_ACCOUNT_RESULT(F) \
  F(communityAccount, "community_account", CommunityAccount, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(CommunityAccountResult, VELTRIX_COMMUNITY_ACCOUNT_RESULT)

}  // namespace veltrix
