/*
 * Implements the plain outcome record, made of the shared outcome fields alone.
 */
#include "model/success_response.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(SuccessResponse, VELTRIX_SUCCESS_RESPONSE)

}  // namespace veltrix
