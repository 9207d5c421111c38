/*
 * Implements UserConfigUpdateResult from VELTRIX_USER_CONFIG_UPDATE_RESULT, which its declaration
 * uses too.
 */
#include "model/user_config_update_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(UserConfigUpdateResult, VELTRIX_USER_CONFIG_UPDATE_RESULT)

}  // namespace veltrix
