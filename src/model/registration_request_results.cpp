/*
 * Implements the registration answer, in which only the success flag is marked Required.
 */
#include "model/registration_request_results.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(RegistrationRequestResults, VELTRIX_REGISTRATION_REQUEST_RESULTS)

}  // namespace veltrix
