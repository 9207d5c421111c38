#pragma once
// The field users' activity over one period.

#include "model/field_activity_entry.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_FIELD_ACTIVITY_SUMMARY(F) \
  F(entries,   "entries",    wire::List<FieldActivityEntry>, NeverAbsent, wire::none)   \
  F(startDate, "start_date", Timestamp,                      Required,    wire::none)   \
  F(endDate,   "end_date",   Timestamp,                      Required,    wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(FieldActivitySummary, VELTRIX_FIELD_ACTIVITY_SUMMARY)

}  // namespace veltrix
