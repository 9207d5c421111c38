#pragma once
// The answer of the trigger add and update endpoints.

#include "model/common_fields.h"
#include "model/job_site_task_trigger.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_TASK_TRIGGER_RESULT(F) \
  F(jobSiteTaskTrigger, "job_site_task_trigger", JobSiteTaskTrigger, Optional,    wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteTaskTriggerResult, VELTRIX_JOB_SITE_TASK_TRIGGER_RESULT)

}  // namespace veltrix
