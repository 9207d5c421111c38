#pragma once
// A change to some settings of one division, with a "has_" flag after each value (see
// AccountUpdate). "enable_email_note_self" is written even while absent, as null.

#include "model/identifier_method.h"
#include "model/lot_grid_config.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_DIVISION_UPDATE(F) \
  F(divisionId,                 "division_id",                   std::int64_t,     Required,      wire::none)   \
  F(divisionName,               "division_name",                 QString,          Optional,      wire::none)   \
  F(hasDivisionName,            "has_division_name",             bool,             NotNullable,   false)        \
  F(defaultIdentifierMethod,    "default_identifier_method",     IdentifierMethod, Optional,      wire::none)   \
  F(hasDefaultIdentifierMethod, "has_default_identifier_method", bool,             NotNullable,   false)        \
  F(enableEmailNoteSelf,        "enable_email_note_self",        bool,             AlwaysWritten, wire::none)   \
  F(hasEnableEmailNoteSelf,     "has_enable_email_note_self",    bool,             NotNullable,   false)        \
  F(lotGridConfig,              "lot_grid_config",               LotGridConfig,    Optional,      wire::none)   \
  F(hasLotGridConfig,           "has_lot_grid_config",           bool,             NotNullable,   false)
// clang-format on
VELTRIX_WIRE_RECORD(DivisionUpdate, VELTRIX_DIVISION_UPDATE)

}  // namespace veltrix
