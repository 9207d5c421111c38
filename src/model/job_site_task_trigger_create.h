#pragma once
// The request that adds a task trigger. `stageType` is a StageType code held
// as a plain integer: it is written and read as it is.

#include "model/product_type.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_TASK_TRIGGER_CREATE(F) \
  F(divisionId,        "division_id",           std::int64_t, Required, wire::none)   \
  F(marketId,          "market_id",             std::int64_t, Optional, wire::none)   \
  F(accountId,         "account_id",            std::int64_t, Optional, wire::none)   \
  F(productType,       "product_type",          ProductType,  Required, wire::none)   \
  F(shouldSkipTask,    "should_skip_task",      bool,         Required, wire::none)   \
  F(stageType,         "stage_type",            std::int64_t, Required, wire::none)   \
  F(stageValue,        "stage_value",           std::int64_t, Required, wire::none)   \
  F(jobSiteTaskNameId, "job_site_task_name_id", std::int64_t, Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteTaskTriggerCreate, VELTRIX_JOB_SITE_TASK_TRIGGER_CREATE)

}  // namespace veltrix
