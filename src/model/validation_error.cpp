/*
 * Generates the code behind ValidationError from its one member list.
 */
#include "model/validation_error.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(ValidationError, VELTRIX_VALIDATION_ERROR)

}  // namespace veltrix
