#pragma once
// The answer of a self-registration; `statusKey` is handed back when asking whether it
// is complete.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_REGISTRATION_REQUEST_RESULTS(F) \
  F(success,   "success",    bool,    Required,    wire::none)   \
  F(message,   "message",    QString, NotNullable, "")           \
  F(statusKey, "status_key", QString, Optional,    wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(RegistrationRequestResults, VELTRIX_REGISTRATION_REQUEST_RESULTS)

}  // namespace veltrix
