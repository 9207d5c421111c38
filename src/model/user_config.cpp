/*
 * Expands VELTRIX_USER_CONFIG, the list that also declares UserConfig, into its implementation.
 */
#include "model/user_config.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(UserConfig, VELTRIX_USER_CONFIG)

}  // namespace veltrix
