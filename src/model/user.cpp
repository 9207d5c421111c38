/*
 * Expands VELTRIX_USER, the list that also declares User, into its implementation.
 */
#include "model/user.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(User, VELTRIX_USER)

}  // namespace veltrix
