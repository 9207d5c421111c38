#include "api/api_session.h"

#include "core/service_locator.h"

namespace veltrix::api {

bool isSignedIn() {
  const auto* session = locator().find<ApiSession>();
  return session && session->sessionToken().has_value();
}

}  // namespace veltrix::api
