#pragma once
// The body with which the service refuses input that fails its validation.

#include "model/validation_error.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_HTTP_VALIDATION_ERROR(F) \
  F(detail, "detail", wire::List<ValidationError>, NotNullable, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(HTTPValidationError, VELTRIX_HTTP_VALIDATION_ERROR)

}  // namespace veltrix
