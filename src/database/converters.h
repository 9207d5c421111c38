#pragma once
// Column converters: a program value to what SQLite stores and back. Service
// enumerations are stored as their wire codes (an unknown code reads as
// `undefined`), local enumerations by position (an unknown position is an
// error), times as ISO-8601 text or whole Unix seconds, lists as JSON text.

#include "database/local_enums.h"
#include "database/result_row.h"

#include "model/timestamp.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string_view>

namespace veltrix::db {

// ISO-8601 text in the value's own zone: "Z" for UTC, no zone for local time,
// so the zone flag survives the round trip.
struct Iso8601Converter {
  using Value = Timestamp;
  static QString toSql(const Timestamp& value);
  // Throws MappingError for a text that is not an ISO-8601 date and time.
  static Timestamp fromSql(const QString& text);
  // The same from the stored bytes: a grid reads a million dates at a time.
  static Timestamp fromUtf8(std::string_view text);
  static QString text(const Timestamp& value) { return value.toString(); }
};

// Whole seconds since the epoch; read back as local time.
struct UnixEpochSecsConverter {
  using Value = Timestamp;
  static std::int64_t toSql(const Timestamp& value);
  // Throws MappingError beyond 8,640,000,000,000 seconds either side of the epoch.
  static Timestamp fromSql(std::int64_t seconds);
  static QString text(const Timestamp& value) { return value.toString(); }
};

// A service enumeration by its wire code.
template <typename E>
struct EnumCodeConverter {
  using Value = E;
  static std::int64_t toSql(E value) { return std::int64_t(value); }
  static E fromSql(std::int64_t code) {
    const auto& desc = wireEnumDesc(E{});
    return code >= 0 && code < desc.count - 1 ? E(code) : E::undefined;
  }
  static QString text(E value) { return toString(value); }
};

// A local enumeration by its position in the declaration.
template <typename E>
struct IndexConverter {
  using Value = E;
  static std::int64_t toSql(E value) { return std::int64_t(value); }
  static E fromSql(std::int64_t position) {
    if (position < 0 || position >= std::int64_t(LocalEnum<E>::kMembers.size())) {
      throw MappingError(QStringLiteral("%1 has no member at position %2")
                             .arg(QLatin1String(LocalEnum<E>::kName.data(), qsizetype(LocalEnum<E>::kName.size())))
                             .arg(position)
                             .toStdString());
    }
    return E(position);
  }
  static QString text(E value) { return toString(value); }
};

// A JSON array of texts, written without blanks; JSON null reads as empty.
struct JsonStringListConverter {
  using Value = QStringList;
  static QString toSql(const QStringList& value);
  static QStringList fromSql(const QString& text);
  static QString text(const QStringList& value);
};

}  // namespace veltrix::db
