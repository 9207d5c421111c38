/*
 * Expands VELTRIX_USER_DIVISION, the list that also declares UserDivision, into its
 * implementation.
 */
#include "model/user_division.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(UserDivision, VELTRIX_USER_DIVISION)

}  // namespace veltrix
