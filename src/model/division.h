#pragma once
// A division: the settings for its builders' lots and its lot-grid column layout.
// `isUserAssigned` marks the divisions of the signed-in user.

#include "model/common_fields.h"
#include "model/identifier_method.h"
#include "model/lot_grid_config.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_DIVISION(F) \
  F(divisionId,              "division_id",               std::int64_t,     Required,    wire::none)   \
  F(divisionName,            "division_name",             QString,          Required,    wire::none)   \
  F(defaultIdentifierMethod, "default_identifier_method", IdentifierMethod, Required,    wire::none)   \
  F(lotGridConfig,           "lot_grid_config",           LotGridConfig,    NeverAbsent, wire::none)   \
  F(defaultLotPadLength,     "default_lot_pad_length",    std::int64_t,     Required,    wire::none)   \
  F(statusOverdueDays,       "status_overdue_days",       std::int64_t,     Required,    wire::none)   \
  F(enableEmailNoteSelf,     "enable_email_note_self",    bool,             Required,    wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)                                                                         \
  F(isUserAssigned,          "is_user_assigned",          bool,             NotNullable, false)
// clang-format on
VELTRIX_WIRE_RECORD(Division, VELTRIX_DIVISION)

}  // namespace veltrix
