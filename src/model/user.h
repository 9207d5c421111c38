#pragma once
// A user account. The session keeps the signed-in user in the list form under "user" and
// "lastUser".

#include "model/user_type.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_USER(F) \
  F(userId,    "user_id",    std::int64_t, Required, wire::none)   \
  F(userType,  "user_type",  UserType,     Required, wire::none)   \
  F(username,  "username",   QString,      Required, wire::none)   \
  F(email,     "email",      QString,      Required, wire::none)   \
  F(firstName, "first_name", QString,      Required, wire::none)   \
  F(lastName,  "last_name",  QString,      Required, wire::none)   \
  F(isEnabled, "is_enabled", bool,         Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(User, VELTRIX_USER)

}  // namespace veltrix
