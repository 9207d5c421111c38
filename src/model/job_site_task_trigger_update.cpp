/*
 * Generates the trigger replacement's implementation; its list also carries the trigger id.
 */
#include "model/job_site_task_trigger_update.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteTaskTriggerUpdate, VELTRIX_JOB_SITE_TASK_TRIGGER_UPDATE)

}  // namespace veltrix
