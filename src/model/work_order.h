#pragma once
// An order of work on a lot; the sync batch carries them, nothing stores them.

#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_WORK_ORDER(F) \
  F(workorderId,    "workorder_id",     std::int64_t, Required, wire::none)   \
  F(jobSiteId,      "job_site_id",      std::int64_t, Required, wire::none)   \
  F(category,       "category",         QString,      Required, wire::none)   \
  F(subcategory,    "subcategory",      QString,      Optional, wire::none)   \
  F(erpOrderNumber, "erp_order_number", QString,      Optional, wire::none)   \
  F(startDate,      "start_date",       Timestamp,    Required, wire::none)   \
  F(endDate,        "end_date",         Timestamp,    Optional, wire::none)   \
  F(installerId,    "installer_id",     std::int64_t, Optional, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(WorkOrder, VELTRIX_WORK_ORDER)

}  // namespace veltrix
