#pragma once
// The answer of a builder update.

#include "model/account.h"
#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_ACCOUNT_UPDATE_RESULT(F) \
  F(account, "account", Account, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(AccountUpdateResult, VELTRIX_ACCOUNT_UPDATE_RESULT)

}  // namespace veltrix
