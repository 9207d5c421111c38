/*
 * Implements UserConfigMarket from its list, which takes in VELTRIX_MARKET's fields first.
 */
#include "model/user_config_market.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(UserConfigMarket, VELTRIX_USER_CONFIG_MARKET)

}  // namespace veltrix
