#pragma once
// The answer of the task-completion endpoint.

#include "model/common_fields.h"
#include "model/job_site_task.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_TASK_RESULT(F) \
  F(jobSiteTask, "job_site_task", JobSiteTask, Optional,    wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteTaskResult, VELTRIX_JOB_SITE_TASK_RESULT)

}  // namespace veltrix
