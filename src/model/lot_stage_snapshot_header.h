#pragma once
// One saved snapshot of the lots' construction stages.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_LOT_STAGE_SNAPSHOT_HEADER(F) \
  F(lssHeaderId, "lss_header_id", std::int64_t, Required, wire::none)   \
  F(tag,         "tag",           QString,      Required, wire::none)   \
  F(createdAt,   "created_at",    Timestamp,    Required, wire::none)   \
  F(createdBy,   "created_by",    std::int64_t, Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(LotStageSnapshotHeader, VELTRIX_LOT_STAGE_SNAPSHOT_HEADER)

}  // namespace veltrix
