/*
 * Implements the registration record; the password is a wire::SecretText, unlike its QString
 * neighbours.
 */
#include "model/registration_request.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(RegistrationRequest, VELTRIX_REGISTRATION_REQUEST)

}  // namespace veltrix
