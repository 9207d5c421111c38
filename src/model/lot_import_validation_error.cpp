/*
 * Implements the row complaint record, whose row number and message are both Required.
 */
#include "model/lot_import_validation_error.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(LotImportValidationError, VELTRIX_LOT_IMPORT_VALIDATION_ERROR)

}  // namespace veltrix
