#pragma once
// One record that the service deleted, in a delta sync batch.

#include "model/entity_type.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_DELETED_ROW(F) \
  F(entityType,       "entity_type",        EntityType,   Required, wire::none)   \
  F(entityId,         "entity_id",          std::int64_t, Required, wire::none)   \
  F(entityIdExternal, "entity_id_external", QString,      Optional, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(DeletedRow, VELTRIX_DELETED_ROW)

}  // namespace veltrix
