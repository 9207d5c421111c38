/*
 * Implements the JobSiteCreate record from the field list that also declares it.
 */
#include "model/job_site_create.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteCreate, VELTRIX_JOB_SITE_CREATE)

}  // namespace veltrix
