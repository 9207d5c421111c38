#pragma once
// Column kinds: how a field's program value is written to and read from
// SQLite, and how it prints. A converted kind wraps a converter with
// `Value`, `kSqlType`, `toSql`, `fromSql` and `text`. `bind` writes to any
// parameter sink with bindNull, bindInt and bindText: a prepared statement,
// or rows encoded ahead of the write (EncodedRows).

#include "database/result_row.h"
#include "database/sql_value.h"
#include "database/sqlite.h"

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrix::db {

enum class SqlType { Integer, Text, Real, Blob };

QString sqlTypeName(SqlType type);

// Message of a NULL found where the column allows none.
[[noreturn]] void throwNullInColumn(const QString& column);

namespace detail {
template <typename Sink>
void bindSql(Sink& st, int index, std::int64_t v) {
  st.bindInt(index, v);
}
template <typename Sink>
void bindSql(Sink& st, int index, const QString& v) {
  st.bindText(index, v);
}
inline SqlValue toSqlValue(std::int64_t v) { return v; }
inline SqlValue toSqlValue(const QString& v) { return v; }
template <typename S>
S readSql(const ResultRow& row, int index);
template <>
inline std::int64_t readSql<std::int64_t>(const ResultRow& row, int index) {
  return row.intAt(index);
}
template <>
inline QString readSql<QString>(const ResultRow& row, int index) {
  return row.textAt(index);
}
template <typename S>
constexpr SqlType sqlTypeOf() {
  if constexpr (std::is_same_v<S, QString>) return SqlType::Text;
  else return SqlType::Integer;
}
}  // namespace detail

namespace col {

struct Text {
  using Type = QString;
  static constexpr SqlType kSqlType = SqlType::Text;
  static constexpr bool kNullable = false;
  static constexpr bool kConverted = false;
  static SqlValue toSql(const Type& v) { return v; }
  template <typename Sink>
  static void bind(Sink& st, int i, const Type& v) {
    st.bindText(i, v);
  }
  static Type read(const ResultRow& row, int i) { return row.textAt(i); }
  static QString text(const Type& v) { return v; }
  static bool isNull(const Type&) { return false; }
};

struct Int {
  using Type = std::int64_t;
  static constexpr SqlType kSqlType = SqlType::Integer;
  static constexpr bool kNullable = false;
  static constexpr bool kConverted = false;
  static SqlValue toSql(const Type& v) { return v; }
  template <typename Sink>
  static void bind(Sink& st, int i, const Type& v) {
    st.bindInt(i, v);
  }
  static Type read(const ResultRow& row, int i) { return row.intAt(i); }
  static QString text(const Type& v) { return QString::number(v); }
  static bool isNull(const Type&) { return false; }
};

// Stored as INTEGER 1 or 0; any number but 0 reads as true.
struct Bool {
  using Type = bool;
  static constexpr SqlType kSqlType = SqlType::Integer;
  static constexpr bool kNullable = false;
  static constexpr bool kConverted = false;
  static SqlValue toSql(const Type& v) { return std::int64_t(v ? 1 : 0); }
  template <typename Sink>
  static void bind(Sink& st, int i, const Type& v) {
    st.bindInt(i, v ? 1 : 0);
  }
  static Type read(const ResultRow& row, int i) { return row.intAt(i) != 0; }
  static QString text(const Type& v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
  static bool isNull(const Type&) { return false; }
};

template <typename Converter>
struct Converted {
  using Type = typename Converter::Value;
  using Sql = decltype(Converter::toSql(std::declval<const Type&>()));
  static constexpr SqlType kSqlType = detail::sqlTypeOf<Sql>();
  static constexpr bool kNullable = false;
  static constexpr bool kConverted = true;
  static SqlValue toSql(const Type& v) { return detail::toSqlValue(Converter::toSql(v)); }
  template <typename Sink>
  static void bind(Sink& st, int i, const Type& v) {
    detail::bindSql(st, i, Converter::toSql(v));
  }
  static Type read(const ResultRow& row, int i) {
    if constexpr (requires(std::string_view bytes) { Converter::fromUtf8(bytes); }) {
      std::string scratch;
      return Converter::fromUtf8(row.utf8At(i, scratch));
    } else {
      return Converter::fromSql(detail::readSql<Sql>(row, i));
    }
  }
  static QString text(const Type& v) { return Converter::text(v); }
  static bool isNull(const Type&) { return false; }
};

// NULL reads as none and none writes NULL, without the inner kind seeing it.
template <typename Inner>
struct Nullable {
  using Type = std::optional<typename Inner::Type>;
  static constexpr SqlType kSqlType = Inner::kSqlType;
  static constexpr bool kNullable = true;
  static constexpr bool kConverted = Inner::kConverted;
  static SqlValue toSql(const Type& v) { return v ? Inner::toSql(*v) : SqlValue(SqlNull{}); }
  template <typename Sink>
  static void bind(Sink& st, int i, const Type& v) {
    if (v) Inner::bind(st, i, *v);
    else st.bindNull(i);
  }
  static Type read(const ResultRow& row, int i) {
    if (i < 0 || row.isNull(i)) return std::nullopt;
    return Inner::read(row, i);
  }
  static QString text(const Type& v) { return v ? Inner::text(*v) : QStringLiteral("null"); }
  static bool isNull(const Type& v) { return !v.has_value(); }
};

// Reads a column that allows no NULL; a missing column counts as NULL.
template <typename Kind>
typename Kind::Type readRequired(const ResultRow& row, int index, const QString& column) {
  if constexpr (Kind::kNullable) {
    return Kind::read(row, index);
  } else {
    if (index < 0 || row.isNull(index)) throwNullInColumn(column);
    return Kind::read(row, index);
  }
}

}  // namespace col
}  // namespace veltrix::db
