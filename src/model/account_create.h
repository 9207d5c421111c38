#pragma once
// The request that creates a builder in a market, optionally linked at once to a division
// and a national builder.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_ACCOUNT_CREATE(F) \
  F(marketId,            "market_id",             std::int64_t, Required, wire::none)   \
  F(accountName,         "account_name",          QString,      Required, wire::none)   \
  F(divisionId,          "division_id",           std::int64_t, Optional, wire::none)   \
  F(divisionAccountName, "division_account_name", QString,      Optional, wire::none)   \
  F(accountMasterId,     "account_master_id",     std::int64_t, Optional, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(AccountCreate, VELTRIX_ACCOUNT_CREATE)

}  // namespace veltrix
