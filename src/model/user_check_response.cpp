/*
 * Implements UserCheckResponse from its one-field list, which also declares it.
 */
#include "model/user_check_response.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(UserCheckResponse, VELTRIX_USER_CHECK_RESPONSE)

}  // namespace veltrix
