#pragma once
// Where a lot record came from.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_JOB_SITE_SOURCE(M) M(manual) M(crawler)
VELTRIX_WIRE_ENUM(JobSiteSource, VELTRIX_JOB_SITE_SOURCE)

}  // namespace veltrix
