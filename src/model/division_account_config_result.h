#pragma once
// The answer of adding a builder to a division.

#include "model/common_fields.h"
#include "model/division_account_config.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_DIVISION_ACCOUNT_CONFIG_RESULT(F) \
  F(divisionAccountConfig, "division_account_config", DivisionAccountConfig, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(DivisionAccountConfigResult, VELTRIX_DIVISION_ACCOUNT_CONFIG_RESULT)

}  // namespace veltrix
