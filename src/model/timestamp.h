#pragma once
// An instant with microsecond resolution and a flag telling whether it is
// meant as UTC or as local time. QDateTime holds milliseconds only, and the
// service sends microseconds.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QDateTime;

namespace veltrix {

class Timestamp {
 public:
  // Calendar fields in the timestamp's own zone (UTC or local).
  struct Fields {
    std::int64_t year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int microsecond = 0;
  };

  // The Unix epoch, in UTC.
  constexpr Timestamp() = default;

  static constexpr Timestamp fromMicrosecondsSinceEpoch(std::int64_t micros, bool isUtc = true) {
    return Timestamp(micros, isUtc);
  }
  static constexpr Timestamp fromMillisecondsSinceEpoch(std::int64_t millis, bool isUtc = true) {
    return Timestamp(millis * 1000, isUtc);
  }
  static constexpr Timestamp fromUnixSeconds(std::int64_t seconds, bool isUtc = true) {
    return Timestamp(seconds * 1'000'000, isUtc);
  }
  // From calendar fields read as UTC, or as local time of this machine.
  static Timestamp utc(const Fields& fields);
  static Timestamp local(const Fields& fields);
  // Millisecond precision, as QDateTime holds it; an invalid QDateTime gives none.
  static std::optional<Timestamp> fromQDateTime(const QDateTime& value);

  // Reads ISO 8601 text (see the .cpp for the accepted forms); a text
  // without a zone is local time. The result is always in UTC. Throws
  // wire::FormatError("Invalid date format") for any other text.
  static Timestamp parse(std::string_view text);
  static Timestamp parse(const QString& text);
  static Timestamp parse(const char* text) { return parse(std::string_view(text)); }
  static std::optional<Timestamp> tryParse(std::string_view text);

  constexpr std::int64_t microsecondsSinceEpoch() const { return micros_; }
  // Whole units, rounded towards the past.
  constexpr std::int64_t millisecondsSinceEpoch() const { return floorDiv(micros_, 1000); }
  constexpr std::int64_t unixSeconds() const { return floorDiv(micros_, 1'000'000); }
  constexpr bool isUtc() const { return utc_; }

  constexpr Timestamp toUtc() const { return Timestamp(micros_, true); }
  constexpr Timestamp toLocal() const { return Timestamp(micros_, false); }
  Fields fields() const;
  QDateTime toQDateTime() const;

  // ISO 8601 text, "Z" at the end for UTC: 2024-05-01T08:00:00.000Z, with
  // three more digits when the microseconds are not zero.
  std::string toIso8601() const;
  QString toIsoString() const;
  // The same text into `out`, which has room for kMaxIsoLength characters;
  // returns the length.
  static constexpr std::size_t kMaxIsoLength = 40;
  std::size_t writeIso8601(char* out) const;
  // The text form of the wire models: 2024-05-01 08:00:00.000Z.
  QString toString() const;

  // Equal when the instant and the UTC flag are equal.
  friend constexpr bool operator==(const Timestamp& a, const Timestamp& b) {
    return a.micros_ == b.micros_ && a.utc_ == b.utc_;
  }
  // Ordered by instant only.
  friend constexpr bool operator<(const Timestamp& a, const Timestamp& b) { return a.micros_ < b.micros_; }
  friend constexpr bool operator>(const Timestamp& a, const Timestamp& b) { return b < a; }
  friend constexpr bool operator<=(const Timestamp& a, const Timestamp& b) { return !(b < a); }
  friend constexpr bool operator>=(const Timestamp& a, const Timestamp& b) { return !(a < b); }

 private:
  constexpr Timestamp(std::int64_t micros, bool utc) : micros_(micros), utc_(utc) {}
  static constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
  }

  std::int64_t micros_ = 0;
  bool utc_ = true;
};

std::size_t qHash(const Timestamp& value, std::size_t seed = 0);

namespace wire {

// Calendar arithmetic on the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, int month, int day);
void civilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day);

// The parsed parts of an ISO 8601 text. `offsetSeconds` is set when the text
// carries a zone.
struct IsoParts {
  Timestamp::Fields fields;
  std::optional<int> offsetSeconds;
};
// False when the text does not match the grammar or a field is out of range.
bool parseIso(std::string_view text, IsoParts& out);

}  // namespace wire
}  // namespace veltrix
