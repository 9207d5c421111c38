#pragma once
// Which lot-grid columns are available and shown, in display order. Kept in the list
// form in the settings store ("lotGridConfig") and in the division table.

#include "model/lot_grid_column_config.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_LOT_GRID_CONFIG(F) \
  F(columns, "columns", wire::List<LotGridColumnConfig>, NeverAbsent, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(LotGridConfig, VELTRIX_LOT_GRID_CONFIG)

}  // namespace veltrix
