#pragma once
// Converters of the organisation tables' JSON columns and enumerations.

#include "database/column.h"
#include "database/converters.h"
#include "database/enum_converters.h"

#include "model/assignment_role.h"
#include "model/assignment_type.h"
#include "model/lot_grid_config.h"
#include "model/user_role.h"
#include "model/user_type.h"

#include <vector>

namespace veltrix::db {

using AssignmentRoleConverter = EnumCodeConverter<AssignmentRole>;
using AssignmentTypeConverter = EnumCodeConverter<AssignmentType>;
using UserRoleConverter = EnumCodeConverter<UserRole>;
using UserTypeConverter = EnumCodeConverter<UserType>;

// A JSON array of product type codes, "[1,3]"; JSON null reads as empty and an
// unknown code as `undefined`.
struct ProductTypeListConverter {
  using Value = std::vector<ProductType>;
  static QString toSql(const Value& value);
  static Value fromSql(const QString& text);
  static QString text(const Value& value);
};

// The configuration in the list form of the serializer registry.
struct LotGridConfigConverter {
  using Value = LotGridConfig;
  static QString toSql(const LotGridConfig& value);
  static LotGridConfig fromSql(const QString& text);
  static QString text(const LotGridConfig& value) { return value.toString(); }
};

namespace col {
using ProductTypes = Converted<ProductTypeListConverter>;
using LotGridConfigColumn = Converted<LotGridConfigConverter>;
}  // namespace col

}  // namespace veltrix::db
