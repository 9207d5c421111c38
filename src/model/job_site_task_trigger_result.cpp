/*
 * Generates the trigger answer's implementation: an optional trigger plus outcome fields.
 */
#include "model/job_site_task_trigger_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteTaskTriggerResult, VELTRIX_JOB_SITE_TASK_TRIGGER_RESULT)

}  // namespace veltrix
