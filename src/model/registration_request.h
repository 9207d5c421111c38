#pragma once
// A self-registration. The family name goes before the given name; the text form hides
// the password.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_REGISTRATION_REQUEST(F) \
  F(email,     "email",      QString,          Required, wire::none)   \
  F(lastName,  "last_name",  QString,          Required, wire::none)   \
  F(firstName, "first_name", QString,          Required, wire::none)   \
  F(password,  "password",   wire::SecretText, Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(RegistrationRequest, VELTRIX_REGISTRATION_REQUEST)

}  // namespace veltrix
