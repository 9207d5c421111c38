/*
 * Generates the task record's implementation from the field list it declares.
 */
#include "model/job_site_task.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteTask, VELTRIX_JOB_SITE_TASK)

}  // namespace veltrix
