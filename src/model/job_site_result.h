#pragma once
// The answer of the lot create and update endpoints.

#include "model/common_fields.h"
#include "model/job_site.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_RESULT(F) \
  F(jobSite, "job_site", JobSite, Optional,    wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteResult, VELTRIX_JOB_SITE_RESULT)

}  // namespace veltrix
