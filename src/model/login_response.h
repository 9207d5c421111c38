#pragma once
// The answer of both sign-in calls. The text form hides the token.

#include "model/user.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_LOGIN_RESPONSE(F) \
  F(user,  "user",  User,             Required, wire::none)   \
  F(token, "token", wire::SecretText, Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(LoginResponse, VELTRIX_LOGIN_RESPONSE)

}  // namespace veltrix
