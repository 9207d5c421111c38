/*
 * Generates the task name entry's implementation from its id and text.
 */
#include "model/job_site_task_name.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteTaskName, VELTRIX_JOB_SITE_TASK_NAME)

}  // namespace veltrix
