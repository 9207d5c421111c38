/*
 * Implements the Division record from its header's list, nested lot-grid configuration included.
 */
#include "model/division.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(Division, VELTRIX_DIVISION)

}  // namespace veltrix
