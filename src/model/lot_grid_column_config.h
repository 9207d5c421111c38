#pragma once
// The setting of one lot-grid column; a new builder makes it available and shown.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_LOT_GRID_COLUMN_CONFIG(F) \
  F(key,       "key",        QString, Required,    wire::none)   \
  F(isEnabled, "is_enabled", bool,    NotNullable, true)         \
  F(isVisible, "is_visible", bool,    NotNullable, true)
// clang-format on
VELTRIX_WIRE_RECORD(LotGridColumnConfig, VELTRIX_LOT_GRID_COLUMN_CONFIG)

}  // namespace veltrix
