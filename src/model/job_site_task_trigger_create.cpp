/*
 * Generates the trigger creation request's implementation from its declared field list.
 */
#include "model/job_site_task_trigger_create.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteTaskTriggerCreate, VELTRIX_JOB_SITE_TASK_TRIGGER_CREATE)

}  // namespace veltrix
