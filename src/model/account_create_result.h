#pragma once
// The answer of the builder creation: the builder and its link to the division asked for.

#include "model/account.h"
#include "model/common_fields.h"
#include "model/division_account_config.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_ACCOUNT_CREATE_RESULT(F) \
  F(account,               "account",                 Account,               Optional, wire::none)   \
  F(divisionAccountConfig, "division_account_config", DivisionAccountConfig, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(AccountCreateResult, VELTRIX_ACCOUNT_CREATE_RESULT)

}  // namespace veltrix
