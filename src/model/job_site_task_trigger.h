#pragma once
// A division's rule that creates (or skips) a task when a stage reaches a status.

#include "model/common_fields.h"
#include "model/product_type.h"
#include "model/stage_type.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_TASK_TRIGGER(F) \
  F(jobSiteTaskTriggerId, "job_site_task_trigger_id", std::int64_t, Required, wire::none)   \
  F(divisionId,           "division_id",              std::int64_t, Required, wire::none)   \
  F(marketId,             "market_id",                std::int64_t, Optional, wire::none)   \
  F(accountId,            "account_id",               std::int64_t, Optional, wire::none)   \
  F(productType,          "product_type",             ProductType,  Required, wire::none)   \
  F(shouldSkipTask,       "should_skip_task",         bool,         Required, wire::none)   \
  F(stageType,            "stage_type",               StageType,    Required, wire::none)   \
  F(stageValue,           "stage_value",              std::int64_t, Required, wire::none)   \
  F(jobSiteTaskNameId,    "job_site_task_name_id",    std::int64_t, Required, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F) \
  F(taskName,             "task_name",                QString,      Required, wire::none)   \
  F(marketName,           "market_name",              QString,      Optional, wire::none)   \
  F(accountName,          "account_name",             QString,      Optional, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteTaskTrigger, VELTRIX_JOB_SITE_TASK_TRIGGER)

}  // namespace veltrix
