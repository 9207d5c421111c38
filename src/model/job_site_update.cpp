#include "model/job_site_update.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteUpdate, VELTRIX_JOB_SITE_UPDATE)

}  // namespace veltrix
