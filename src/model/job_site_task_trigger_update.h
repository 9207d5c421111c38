#pragma once
// The request that replaces a task trigger as a whole. `stageType` is a
// StageType code held as a plain integer.

#include "model/product_type.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_TASK_TRIGGER_UPDATE(F) \
  F(divisionId,           "division_id",              std::int64_t, Required, wire::none)   \
  F(marketId,             "market_id",                std::int64_t, Optional, wire::none)   \
  F(accountId,            "account_id",               std::int64_t, Optional, wire::none)   \
  F(productType,          "product_type",             ProductType,  Required, wire::none)   \
  F(shouldSkipTask,       "should_skip_task",         bool,         Required, wire::none)   \
  F(stageType,            "stage_type",               std::int64_t, Required, wire::none)   \
  F(stageValue,           "stage_value",              std::int64_t, Required, wire::none)   \
  F(jobSiteTaskNameId,    "job_site_task_name_id",    std::int64_t, Required, wire::none)   \
  F(jobSiteTaskTriggerId, "job_site_task_trigger_id", std::int64_t, Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteTaskTriggerUpdate, VELTRIX_JOB_SITE_TASK_TRIGGER_UPDATE)

}  // namespace veltrix
