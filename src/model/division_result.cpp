/*
 * Implements the DivisionResult record from its header's list, outcome fields included.
 */
#include "model/division_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(DivisionResult, VELTRIX_DIVISION_RESULT)

}  // namespace veltrix
