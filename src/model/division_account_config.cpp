/*
 * Implements the DivisionAccountConfig record from its header's list, audit fields included.
 */
#include "model/division_account_config.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(DivisionAccountConfig, VELTRIX_DIVISION_ACCOUNT_CONFIG)

}  // namespace veltrix
