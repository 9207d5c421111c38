/*
 * Generates the trigger record's implementation, including its optional market and account.
 */
#include "model/job_site_task_trigger.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteTaskTrigger, VELTRIX_JOB_SITE_TASK_TRIGGER)

}  // namespace veltrix
