/*
 * Implements the JobSite record from its header's list, audit fields included.
 */
#include "model/job_site.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSite, VELTRIX_JOB_SITE)

}  // namespace veltrix
