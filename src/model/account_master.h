#pragma once
// A national builder, under which builders are grouped.

#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_ACCOUNT_MASTER(F) \
  F(accountMasterId,   "account_master_id",   std::int64_t, Required, wire::none)   \
  F(accountMasterName, "account_master_name", QString,      Required, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(AccountMaster, VELTRIX_ACCOUNT_MASTER)

}  // namespace veltrix
