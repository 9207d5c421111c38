#pragma once
// One task of one lot, tied to a construction stage; open while not completed.

#include "model/common_fields.h"
#include "model/stage_type.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_TASK(F) \
  F(jobSiteTaskId,     "job_site_task_id",     std::int64_t, Required, wire::none)   \
  F(divisionId,        "division_id",          std::int64_t, Required, wire::none)   \
  F(jobSiteId,         "job_site_id",          std::int64_t, Required, wire::none)   \
  F(stageType,         "stage_type",           StageType,    Required, wire::none)   \
  F(taskName,          "task_name",            QString,      Required, wire::none)   \
  F(taskCompletedAt,   "task_completed_at",    Timestamp,    Optional, wire::none)   \
  F(taskCompletedBy,   "task_completed_by",    std::int64_t, Optional, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F) \
  F(jobSiteIdExternal, "job_site_id_external", QString,      Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteTask, VELTRIX_JOB_SITE_TASK)

}  // namespace veltrix
