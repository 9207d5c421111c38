#pragma once
// The link of a builder to a community.

#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_COMMUNITY_ACCOUNT(F) \
  F(communityAccountId, "community_account_id", std::int64_t, Required, wire::none)   \
  F(communityId,        "community_id",         std::int64_t, Required, wire::none)   \
  F(accountId,          "account_id",           std::int64_t, Required, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(CommunityAccount, VELTRIX_COMMUNITY_ACCOUNT)

}  // namespace veltrix
