/*
 * Turns dates into text and back and hashes them, leaving the ISO 8601 grammar to wire::parseIso
 * and the zone conversion to Timestamp.
 */
#include "model/date.h"

#include "model/timestamp.h"
#include "model/wire_errors.h"

#include <QHashFunctions>

namespace veltrix {

QString Date::toString() const {
  return QStringLiteral("%1-%2-%3").arg(year_).arg(month_, 2, 10, QLatin1Char('0')).arg(day_, 2, 10, QLatin1Char('0'));
}

Date Date::parse(const QString& text) {
  // The view only borrows these bytes, so they must stay alive through both parses.
  const QByteArray utf8 = text.toUtf8();
  const std::string_view view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  wire::IsoParts parts;
  if (!wire::parseIso(view, parts)) throw wire::FormatError("Invalid date format", utf8.toStdString());
  // Without an offset there is no instant to convert, so 2024-03-05T23:30 stays 2024-03-05.
  if (!parts.offsetSeconds) {
    const auto& f = parts.fields;
    return Date(static_cast<int>(f.year), f.month, f.day);
  }
  // With an offset the day can move: 2024-03-05T23:30-05:00 is 04:30 UTC on 2024-03-06.
  const auto f = Timestamp::parse(view).fields();
  return Date(static_cast<int>(f.year), f.month, f.day);
}

std::size_t qHash(const Date& value, std::size_t seed) {
  // Uses the same three numbers as operator==, so equal dates hash alike; XOR ignores order, so
  // 2024-03-05 and 2024-05-03 share a hash and equality tells them apart.
  return ::qHash(value.year(), seed) ^ ::qHash(value.month(), seed) ^ ::qHash(value.day(), seed);
}

}  // namespace veltrix
