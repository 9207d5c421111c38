#pragma once
// The answer of the community creation, plain or from a crawler finding: the community,
// an alias made with it and its builder links.

#include "model/common_fields.h"
#include "model/community.h"
#include "model/community_account.h"
#include "model/community_alias.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_COMMUNITY_CREATE_RESULT(F) \
  F(community,         "community",          Community,                    Optional,    wire::none)        \
  F(alias,             "alias",              CommunityAlias,               Optional,    wire::none)        \
  F(communityAccounts, "community_accounts", wire::List<CommunityAccount>, NotNullable, wire::emptyList)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(CommunityCreateResult, VELTRIX_COMMUNITY_CREATE_RESULT)

}  // namespace veltrix
