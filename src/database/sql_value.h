#pragma once
// One SQL value as SQLite stores it.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

namespace veltrix::db {

using SqlNull = std::monostate;
using SqlValue = std::variant<SqlNull, std::int64_t, double, QString, QByteArray>;

inline bool isNull(const SqlValue& v) { return std::holds_alternative<SqlNull>(v); }

// The value as SQL literal-like text, for messages and tests.
QString describeSqlValue(const SqlValue& v);

}  // namespace veltrix::db
