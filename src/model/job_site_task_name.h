#pragma once
// One entry of the service's catalogue of task names.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_TASK_NAME(F) \
  F(jobSiteTaskNameId, "job_site_task_name_id", std::int64_t, Required, wire::none)   \
  F(taskName,          "task_name",             QString,      Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteTaskName, VELTRIX_JOB_SITE_TASK_NAME)

}  // namespace veltrix
