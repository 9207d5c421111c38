#pragma once
// The answer of the lot create and update endpoints.

#include "model/wire.h"
#include "model/job_site.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_RESULT(F) \
  F(jobSite, "job_site", JobSite, Optional,    wire::none)   \
  F(success, "success",  bool,    Required,    wire::none)   \
  F(message, "message",  QString, NotNullable, "")
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteResult, VELTRIX_JOB_SITE_RESULT)

}  // namespace veltrix
