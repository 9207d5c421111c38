/*
 * Expands VELTRIX_USER_MARKET, the list that also declares UserMarket, into its implementation.
 */
#include "model/user_market.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(UserMarket, VELTRIX_USER_MARKET)

}  // namespace veltrix
