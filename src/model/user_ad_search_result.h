#pragma once
// One account found in the organisation's directory.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_USER_AD_SEARCH_RESULT(F) \
  F(username,  "username",   QString, Required, wire::none)   \
  F(firstName, "first_name", QString, Required, wire::none)   \
  F(lastName,  "last_name",  QString, Required, wire::none)   \
  F(email,     "email",      QString, Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(UserAdSearchResult, VELTRIX_USER_AD_SEARCH_RESULT)

}  // namespace veltrix
