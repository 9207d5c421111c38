/*
 * Implements the HTTPValidationError record, whose single field is a list of ValidationError.
 */
#include "model/http_validation_error.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(HTTPValidationError, VELTRIX_HTTP_VALIDATION_ERROR)

}  // namespace veltrix
