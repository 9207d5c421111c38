/*
 * Implements the DivisionAccountConfigResult record, which nests a DivisionAccountConfig beside
 * the outcome fields.
 */
#include "model/division_account_config_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(DivisionAccountConfigResult, VELTRIX_DIVISION_ACCOUNT_CONFIG_RESULT)

}  // namespace veltrix
