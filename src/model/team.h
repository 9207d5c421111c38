#pragma once
// A named group of users within one division and one market.

#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_TEAM(F) \
  F(teamId,     "team_id",     std::int64_t, Required, wire::none)   \
  F(divisionId, "division_id", std::int64_t, Required, wire::none)   \
  F(marketId,   "market_id",   std::int64_t, Required, wire::none)   \
  F(teamName,   "team_name",   QString,      Required, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(Team, VELTRIX_TEAM)

}  // namespace veltrix
