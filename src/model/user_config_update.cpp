/*
 * Implements UserConfigUpdate from the same field list that declares it.
 */
#include "model/user_config_update.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(UserConfigUpdate, VELTRIX_USER_CONFIG_UPDATE)

}  // namespace veltrix
