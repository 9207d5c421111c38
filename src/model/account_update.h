#pragma once
// A change to some members of one builder. Each value is followed by its "has_" flag:
// true with a value sets the member, true without one clears it, false leaves it
// alone. New builders start with every flag false; the recipients go whole.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_ACCOUNT_UPDATE(F) \
  F(accountId,              "account_id",                std::int64_t,        Required,    wire::none)   \
  F(accountName,            "account_name",              QString,             Optional,    wire::none)   \
  F(hasAccountName,         "has_account_name",          bool,                NotNullable, false)        \
  F(accountMasterId,        "account_master_id",         std::int64_t,        Optional,    wire::none)   \
  F(hasAccountMasterId,     "has_account_master_id",     bool,                NotNullable, false)        \
  F(noteEmailRecipients,    "note_email_recipients",     wire::List<QString>, Optional,    wire::none)   \
  F(hasNoteEmailRecipients, "has_note_email_recipients", bool,                NotNullable, false)
// clang-format on
VELTRIX_WIRE_RECORD(AccountUpdate, VELTRIX_ACCOUNT_UPDATE)

}  // namespace veltrix
