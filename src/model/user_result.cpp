/*
 * Implements UserResult from the one field list its declaration also uses.
 */
#include "model/user_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(UserResult, VELTRIX_USER_RESULT)

}  // namespace veltrix
