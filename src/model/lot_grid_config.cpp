/*
 * Implements the grid configuration record from a field list holding one never-absent list.
 */
#include "model/lot_grid_config.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(LotGridConfig, VELTRIX_LOT_GRID_CONFIG)

}  // namespace veltrix
