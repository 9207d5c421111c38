#pragma once
// An administrator's changes to one user. Only the e-mail address and the enabled state
// carry "has_" flags; links and roles go as lists to add and to remove, always
// written (empty unless changed).

#include "model/user_role.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_USER_CONFIG_UPDATE(F) \
  F(userId,            "user_id",             std::int64_t,             Required,    wire::none)        \
  F(email,             "email",               QString,                  Optional,    wire::none)        \
  F(hasEmail,          "has_email",           bool,                     NotNullable, false)             \
  F(isEnabled,         "is_enabled",          bool,                     Optional,    wire::none)        \
  F(hasIsEnabled,      "has_is_enabled",      bool,                     NotNullable, false)             \
  F(addDivisionIds,    "add_division_ids",    wire::List<std::int64_t>, NotNullable, wire::emptyList)   \
  F(removeDivisionIds, "remove_division_ids", wire::List<std::int64_t>, NotNullable, wire::emptyList)   \
  F(addMarketIds,      "add_market_ids",      wire::List<std::int64_t>, NotNullable, wire::emptyList)   \
  F(removeMarketIds,   "remove_market_ids",   wire::List<std::int64_t>, NotNullable, wire::emptyList)   \
  F(addRoles,          "add_roles",           wire::List<UserRole>,     NotNullable, wire::emptyList)   \
  F(removeRoles,       "remove_roles",        wire::List<UserRole>,     NotNullable, wire::emptyList)
// clang-format on
VELTRIX_WIRE_RECORD(UserConfigUpdate, VELTRIX_USER_CONFIG_UPDATE)

}  // namespace veltrix
