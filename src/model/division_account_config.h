#pragma once
// The link of a builder to a division, with the builder's name in that division.

#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_DIVISION_ACCOUNT_CONFIG(F) \
  F(divisionAccountConfigId, "division_account_config_id", std::int64_t, Required, wire::none)   \
  F(divisionId,              "division_id",                std::int64_t, Required, wire::none)   \
  F(accountId,               "account_id",                 std::int64_t, Required, wire::none)   \
  F(divisionAccountName,     "division_account_name",      QString,      Required, wire::none)   \
  F(externalId,              "external_id",                QString,      Optional, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(DivisionAccountConfig, VELTRIX_DIVISION_ACCOUNT_CONFIG)

}  // namespace veltrix
