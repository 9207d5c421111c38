#pragma once
// The answer of a user configuration update.

#include "model/common_fields.h"
#include "model/user_config.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_USER_CONFIG_UPDATE_RESULT(F) \
  F(userConfig, "user_config", UserConfig, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(UserConfigUpdateResult, VELTRIX_USER_CONFIG_UPDATE_RESULT)

}  // namespace veltrix
