#pragma once
// A home builder's account in one market.

#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_ACCOUNT(F) \
  F(accountId,           "account_id",            std::int64_t,        Required,    wire::none)   \
  F(accountMasterId,     "account_master_id",     std::int64_t,        Optional,    wire::none)   \
  F(marketId,            "market_id",             std::int64_t,        Required,    wire::none)   \
  F(accountName,         "account_name",          QString,             Required,    wire::none)   \
  F(noteEmailRecipients, "note_email_recipients", wire::List<QString>, NeverAbsent, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(Account, VELTRIX_ACCOUNT)

}  // namespace veltrix
