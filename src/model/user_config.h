#pragma once
// An administrator's view of one user: the divisions and markets offered with the user's
// links to them, and the user's roles.

#include "model/user.h"
#include "model/user_config_division.h"
#include "model/user_config_market.h"
#include "model/user_role.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_USER_CONFIG(F) \
  F(user,      "user",      User,                           Required,    wire::none)   \
  F(divisions, "divisions", wire::List<UserConfigDivision>, NeverAbsent, wire::none)   \
  F(markets,   "markets",   wire::List<UserConfigMarket>,   NeverAbsent, wire::none)   \
  F(roles,     "roles",     wire::List<UserRole>,           NeverAbsent, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(UserConfig, VELTRIX_USER_CONFIG)

}  // namespace veltrix
