/*
 * Generates the task answer's implementation: an optional task plus outcome fields.
 */
#include "model/job_site_task_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteTaskResult, VELTRIX_JOB_SITE_TASK_RESULT)

}  // namespace veltrix
