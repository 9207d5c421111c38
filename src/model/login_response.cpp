/*
 * Generates the sign-in answer's implementation, keeping the token as SecretText.
 */
#include "model/login_response.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(LoginResponse, VELTRIX_LOGIN_RESPONSE)

}  // namespace veltrix
