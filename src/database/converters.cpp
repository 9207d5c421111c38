#include "database/converters.h"

#include <nlohmann/json.hpp>


namespace veltrix::db {

namespace {
[[noreturn]] void failFormat(const QString& what) { throw MappingError(what.toStdString()); }

}  // namespace

namespace {
// Digits written by hand: every stored row writes several times, and a
// formatted print per field was a good part of a first sync's inserts.
struct IsoText {
  char16_t text[48];
  int size = 0;
  void put(char c) { text[size++] = char16_t(c); }
  void padded(std::int64_t value, int width) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = char('0' + value % 10);
      value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) put('0');
    while (n > 0) put(digits[--n]);
  }
};
}  // namespace

// "YYYY-MM-DDTHH:MM:SS.mmm", microseconds after when there are any, and "Z"
// for UTC; a year outside 0..9999 as a sign and six digits.
QString Iso8601Converter::toSql(const Timestamp& value) {
  const Timestamp::Fields f = value.fields();
  IsoText out;
  if (f.year >= 0 && f.year <= 9999) {
    out.padded(f.year, 4);
  } else {
    out.put(f.year < 0 ? '-' : '+');
    out.padded(f.year < 0 ? -f.year : f.year, 6);
  }
  out.put('-');
  out.padded(f.month, 2);
  out.put('-');
  out.padded(f.day, 2);
  out.put('T');
  out.padded(f.hour, 2);
  out.put(':');
  out.padded(f.minute, 2);
  out.put(':');
  out.padded(f.second, 2);
  out.put('.');
  out.padded(f.millisecond, 3);
  if (f.microsecond != 0) out.padded(f.microsecond, 3);
  if (value.isUtc()) out.put('Z');
  return QString(reinterpret_cast<const QChar*>(out.text), out.size);
}

Timestamp Iso8601Converter::fromSql(const QString& text) {
  const std::string bytes = text.toStdString();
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
