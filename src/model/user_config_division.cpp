/*
 * Implements UserConfigDivision from its list, which takes in VELTRIX_DIVISION's fields first.
 */
#include "model/user_config_division.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(UserConfigDivision, VELTRIX_USER_CONFIG_DIVISION)

}  // namespace veltrix
