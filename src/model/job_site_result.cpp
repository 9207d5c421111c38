/*
 * Generates the lot answer's implementation: an optional lot plus outcome fields.
 */
#include "model/job_site_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteResult, VELTRIX_JOB_SITE_RESULT)

}  // namespace veltrix
