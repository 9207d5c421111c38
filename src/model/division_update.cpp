/*
 * Implements the DivisionUpdate record from the header's list of values and their flags.
 */
#include "model/division_update.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(DivisionUpdate, VELTRIX_DIVISION_UPDATE)

}  // namespace veltrix
