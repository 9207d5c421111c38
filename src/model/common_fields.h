#pragma once
// Member groups that many records end with, for their declaration lists.

#include "model/wire.h"

// The four audit members that close most of the service's records.
// clang-format off
#define VELTRIX_WIRE_AUDIT_FIELDS(F) \
  F(createdAt, "created_at", Timestamp,    Required, wire::none) \
  F(createdBy, "created_by", std::int64_t, Required, wire::none) \
  F(updatedAt, "updated_at", Timestamp,    Required, wire::none) \
  F(updatedBy, "updated_by", std::int64_t, Required, wire::none)

// The outcome that follows the entities of a result envelope.
#define VELTRIX_WIRE_OUTCOME_FIELDS(F) \
  F(success, "success", bool,    Required,    wire::none) \
  F(message, "message", QString, NotNullable, "")
// clang-format on
