/*
 * Judges by the token's presence alone, asked anew at each call.
 */
#include "api/api_session.h"

#include "core/service_locator.h"

namespace veltrix::api {

bool isSignedIn() { return locator().get<ApiSession>().sessionToken().has_value(); }

}  // namespace veltrix::api
