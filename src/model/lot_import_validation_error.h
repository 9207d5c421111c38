#pragma once
// One complaint about a row of an imported lot file.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_LOT_IMPORT_VALIDATION_ERROR(F) \
  F(rowNumber, "row_number", std::int64_t, Required, wire::none)   \
  F(message,   "message",    QString,      Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(LotImportValidationError, VELTRIX_LOT_IMPORT_VALIDATION_ERROR)

}  // namespace veltrix
