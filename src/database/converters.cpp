#include "database/converters.h"

#include <nlohmann/json.hpp>

namespace veltrix::db {

namespace {
[[noreturn]] void failFormat(const QString& what) { throw MappingError(what.toStdString()); }

}  // namespace

// The wire form, written digit by digit (a formatted print per field was a
// good part of a first sync's inserts), except that a year before 0 is
// stored with six digits where the wire form gives four down to -9999.
QString Iso8601Converter::toSql(const Timestamp& value) {
  QString text = value.toIsoString();
  constexpr qsizetype kShortNegativeYear = 5;  // "-YYYY-"
  if (text.startsWith(u'-') && text.indexOf(u'-', 1) == kShortNegativeYear) text.insert(1, QStringLiteral("00"));
  return text;
}

Timestamp Iso8601Converter::fromSql(const QString& text) { return fromUtf8(text.toStdString()); }

Timestamp Iso8601Converter::fromUtf8(std::string_view bytes) {
  wire::IsoParts parts;
  if (!wire::parseIso(bytes, parts)) failFormat(QStringLiteral("Invalid date format"));
  if (!parts.offsetSeconds) return Timestamp::local(parts.fields);
  const Timestamp atOffset = Timestamp::utc(parts.fields);
  return Timestamp::fromMicrosecondsSinceEpoch(
      atOffset.microsecondsSinceEpoch() - std::int64_t(*parts.offsetSeconds) * 1'000'000, true);
}

std::int64_t UnixEpochSecsConverter::toSql(const Timestamp& value) {
  // Milliseconds rounded to the past, then seconds towards zero.
  return value.millisecondsSinceEpoch() / 1000;
}

Timestamp UnixEpochSecsConverter::fromSql(std::int64_t seconds) {
  constexpr std::int64_t kLimit = 8'640'000'000'000;
  if (seconds > kLimit || seconds < -kLimit) {
    failFormat(QStringLiteral("Value out of range: %1 seconds").arg(seconds));
  }
  return Timestamp::fromMillisecondsSinceEpoch(seconds * 1000, false);
}

QString JsonStringListConverter::toSql(const QStringList& value) {
  nlohmann::json array = nlohmann::json::array();
  for (const auto& s : value) array.push_back(s.toStdString());
  return QString::fromStdString(array.dump());
}

QStringList JsonStringListConverter::fromSql(const QString& text) {
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text.toStdString());
  } catch (const nlohmann::json::exception&) {
    failFormat(QStringLiteral("Stored text list is not JSON"));
  }
  if (json.is_null()) return {};
  if (!json.is_array()) failFormat(QStringLiteral("Stored text list is not a JSON array"));
  QStringList out;
  for (const auto& item : json) {
    if (!item.is_string()) failFormat(QStringLiteral("Stored text list holds a value that is not a text"));
    out << QString::fromStdString(item.get<std::string>());
  }
  return out;
}

QString JsonStringListConverter::text(const QStringList& value) {
  return QLatin1Char('[') + value.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace veltrix::db
