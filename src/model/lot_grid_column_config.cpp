/*
 * Generates the column setting's implementation, with both switches defaulting to true.
 */
#include "model/lot_grid_column_config.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(LotGridColumnConfig, VELTRIX_LOT_GRID_COLUMN_CONFIG)

}  // namespace veltrix
