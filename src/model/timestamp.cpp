/*
 * Turns ISO 8601 text into instants, and instants back into calendar fields and text. Parsing runs
 * from tryParse through wire::parseIso, which checks the fields, to utc or local, which count the
 * time since the epoch; formatting runs from fields() through the Out writer. Both directions rest
 * on daysFromCivil and civilFromDays. The UTC flag changes how an instant is shown, not its count
 * of microseconds.
 */
#include "model/timestamp.h"

#include "model/wire_errors.h"

#include <QDateTime>

#include <ctime>

namespace veltrix {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
// Beyond this the microseconds since the epoch no longer fit comfortably.
constexpr std::int64_t kMaxYear = 275'760;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Offset of local time from UTC at the given instant, in seconds.
long localOffsetAt(std::int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm parts{};
  // A failed conversion counts as offset 0, so local time then reads as UTC.
  if (!localtime_r(&t, &parts)) return 0;
  return parts.tm_gmtoff;
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; parseIso tests that before it calls here.
int daysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Counts the seconds as if the fields were UTC and leaves out the fraction, which utc() and
// local() add themselves.
std::int64_t wallSeconds(const Timestamp::Fields& f) {
  return wire::daysFromCivil(f.year, f.month, f.day) * kSecondsPerDay + f.hour * 3600 + f.minute * 60 + f.second;
}

Timestamp::Fields fieldsFromWall(std::int64_t wallMicros) {
  Timestamp::Fields f;
  // Floor division keeps the remainders from going negative before 1970: -1 microsecond gives
  // second -1 with 999999 left over, then day -1 with 86399 seconds, so 1969-12-31
  // 23:59:59.999999.
  const std::int64_t secs = floorDiv(wallMicros, kMicrosPerSecond);
  const int sub = static_cast<int>(wallMicros - secs * kMicrosPerSecond);
  const std::int64_t days = floorDiv(secs, kSecondsPerDay);
  const int inDay = static_cast<int>(secs - days * kSecondsPerDay);
  wire::civilFromDays(days, f.year, f.month, f.day);
  f.hour = inDay / 3600;
  f.minute = inDay / 60 % 60;
  f.second = inDay % 60;
  f.millisecond = sub / 1000;
  f.microsecond = sub % 1000;
  return f;
}

// Writes into a buffer with room for the longest timestamp text.
struct Out {
  char* p;
  void put(char c) { *p++ = c; }
  // Takes a value of zero or more. The digits come out lowest first, so they are buffered and
  // written backwards. The width is a minimum: 7 at width 2 gives 07, while 12345 at width 4 stays
  // whole.
  void padded(std::int64_t value, int width) {
    char buf[24];
    int n = 0;
    do {
      buf[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) *p++ = '0';
    while (n > 0) *p++ = buf[--n];
  }
  // Four digits with a sign when negative; longer years as they are.
  void fourDigitYear(std::int64_t year) {
    if (year < 0) put('-');
    padded(year < 0 ? -year : year, 4);
  }
  // Years beyond four digits get a sign and at least six digits: 12345 becomes +012345, while -5
  // becomes -0005.
  void isoYear(std::int64_t year) {
    if (year >= -9999 && year <= 9999) {
      fourDigitYear(year);
    } else {
      put(year < 0 ? '-' : '+');
      padded(year < 0 ? -year : year, 6);
    }
  }
};

// Writes no terminating zero; the returned length marks the end of the text.
std::size_t format(const Timestamp& t, bool iso, char* buffer) {
  const Timestamp::Fields f = t.fields();
  Out out{buffer};
  if (iso) {
    out.isoYear(f.year);
  } else {
    out.fourDigitYear(f.year);
  }
  out.put('-');
  out.padded(f.month, 2);
  out.put('-');
  out.padded(f.day, 2);
  out.put(iso ? 'T' : ' ');
  out.padded(f.hour, 2);
  out.put(':');
  out.padded(f.minute, 2);
  out.put(':');
  out.padded(f.second, 2);
  out.put('.');
  out.padded(f.millisecond, 3);
  if (f.microsecond != 0) out.padded(f.microsecond, 3);
  if (t.isUtc()) out.put('Z');
  return std::size_t(out.p - buffer);
}

std::string format(const Timestamp& t, bool iso) {
  char buffer[Timestamp::kMaxIsoLength];
  return std::string(buffer, format(t, iso, buffer));
}

// A cursor over the text for the hand-written grammar below.
struct Cursor {
  std::string_view s;
  std::size_t i = 0;

  bool atEnd() const { return i >= s.size(); }
  bool peek(char c) const { return i < s.size() && s[i] == c; }
  bool accept(char c) {
    if (!peek(c)) return false;
    ++i;
    return true;
  }
  bool digitAt(std::size_t at) const { return at < s.size() && s[at] >= '0' && s[at] <= '9'; }
  bool twoDigits(int& out) {
    if (!digitAt(i) || !digitAt(i + 1)) return false;
    out = (s[i] - '0') * 10 + (s[i + 1] - '0');
    i += 2;
    return true;
  }
};

// Everything after the date: [T or blank, time [zone]]. Deterministic: no
// optional part can be skipped in favour of a later one.
bool parseAfterDate(Cursor c, wire::IsoParts& out) {
  if (c.atEnd()) return true;
  if (!c.accept('T') && !c.accept(' ')) return false;
  Timestamp::Fields& f = out.fields;
  if (!c.twoDigits(f.hour)) return false;
  const std::size_t beforeMinute = c.i;
  c.accept(':');
  if (c.twoDigits(f.minute)) {
    const std::size_t beforeSecond = c.i;
    c.accept(':');
    if (c.twoDigits(f.second)) {
      if (c.accept('.') || c.accept(',')) {
        if (!c.digitAt(c.i)) return false;
        int micros = 0;
        int taken = 0;
        while (c.digitAt(c.i)) {
          // Digits past the sixth are read but dropped: .1234567 gives 123 milliseconds and 456
          // microseconds.
          if (taken < 6) {
            micros = micros * 10 + (c.s[c.i] - '0');
            ++taken;
          }
          ++c.i;
        }
        // Scales a short fraction up to microseconds: .5 becomes 500000, which is 500
        // milliseconds.
        for (; taken < 6; ++taken) micros *= 10;
        f.millisecond = micros / 1000;
        f.microsecond = micros % 1000;
      }
    } else {
      c.i = beforeSecond;
    }
  } else {
    // Gives back a colon that no minutes follow, so that 08: is rejected below, while 08+02 goes
    // on to its zone.
    c.i = beforeMinute;
  }
  if (c.atEnd()) return true;
  // Zone, optionally after one blank.
  c.accept(' ');
  if (c.accept('Z') || c.accept('z')) {
    out.offsetSeconds = 0;
  } else {
    int sign = 0;
    if (c.accept('+')) {
      sign = 1;
    } else if (c.accept('-')) {
      sign = -1;
    } else {
      return false;
    }
    int hours = 0;
    int minutes = 0;
    if (!c.twoDigits(hours)) return false;
    const std::size_t beforeMinutes = c.i;
    c.accept(':');
    if (!c.twoDigits(minutes)) c.i = beforeMinutes;
    if (hours > 23 || minutes > 59) return false;
    // The sign covers the minutes too: -03:30 is -12600 seconds.
    out.offsetSeconds = sign * (hours * 3600 + minutes * 60);
  }
  return c.atEnd();
}

}  // namespace

namespace wire {

// Counts years from March, so that the leap day comes last and January and February belong to the
// year before. A block of 400 years has 146097 days, and the last constant puts day 0 at
// 1970-01-01: that date is year 369 of era 4, day 306, and 584388 + 135080 - 719468 = 0.
std::int64_t daysFromCivil(std::int64_t y, int month, int day) {
  const unsigned m = static_cast<unsigned>(month);
  const unsigned d = static_cast<unsigned>(day);
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Undoes daysFromCivil. Day 0 becomes 719468, which is day 135080 of era 4; that is year 369 and
// day 306 counted from March, so month index 10, January, and the year goes up by one to 1970.
void civilFromDays(std::int64_t z, std::int64_t& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = y + (month <= 2);
}

// Accepted: [+-]YYYY[YY] [-] MM [-] DD, then optionally "T" or a blank and
// HH [[:]MM [[:]SS [(.|,)fraction]]], then optionally a zone after an
// optional blank: "Z", "z", or +HH[[:]MM] / -HH[[:]MM]. The year takes four
// to six digits; a shorter year is tried when a longer one leaves no room
// for month and day (20240501 is 2024-05-01).
bool parseIso(std::string_view text, IsoParts& out) {
  Cursor start{text};
  int sign = 1;
  if (start.accept('+')) {
    sign = 1;
  } else if (start.accept('-')) {
    sign = -1;
  }
  std::size_t digits = 0;
  while (start.digitAt(start.i + digits) && digits < 6) ++digits;
  // The longest year comes first: 20240501 fails as 202405, 01 and no day, then as 20240, 50 and a
  // lone 1, and succeeds as 2024, 05, 01. With fewer than four digits no round runs.
  for (std::size_t yearLength = digits; yearLength >= 4; --yearLength) {
    Cursor c = start;
    std::int64_t year = 0;
    for (std::size_t k = 0; k < yearLength; ++k) year = year * 10 + (c.s[c.i + k] - '0');
    c.i += yearLength;
    IsoParts parts;
    parts.fields.year = sign * year;
    c.accept('-');
    if (!c.twoDigits(parts.fields.month)) continue;
    c.accept('-');
    if (!c.twoDigits(parts.fields.day)) continue;
    if (!parseAfterDate(c, parts)) continue;
    const Timestamp::Fields& f = parts.fields;
    // The month is tested before daysInMonth uses it. A failure here rejects the text at once,
    // without trying a shorter year, and a second of 60 fails too.
    if (f.year > kMaxYear || f.year < -kMaxYear || f.month < 1 || f.month > 12 || f.day < 1 ||
        f.day > daysInMonth(f.year, f.month) || f.hour > 23 || f.minute > 59 || f.second > 59) {
      return false;
    }
    out = parts;
    return true;
  }
  return false;
}

}  // namespace wire

Timestamp Timestamp::utc(const Fields& f) {
  return Timestamp(wallSeconds(f) * kMicrosPerSecond + f.millisecond * 1000 + f.microsecond, true);
}

Timestamp Timestamp::local(const Fields& f) {
  const std::int64_t wall = wallSeconds(f);
  // The offset depends on the instant it is asked for; a second look settles
  // wall times close to a change of offset.
  const long guess = localOffsetAt(wall);
  std::int64_t instant = wall - guess;
  const long settled = localOffsetAt(instant);
  // The first offset was read as if the wall time were UTC and may lie on the wrong side of a
  // change. If -5 h turns to -4 h at 07:00 UTC, wall 04:00 first gives 09:00 UTC, where -4 h
  // holds, so the result is 08:00 UTC.
  if (settled != guess) instant = wall - settled;
  return Timestamp(instant * kMicrosPerSecond + f.millisecond * 1000 + f.microsecond, false);
}

std::optional<Timestamp> Timestamp::fromQDateTime(const QDateTime& value) {
  if (!value.isValid()) return std::nullopt;
  // A value not in Qt::UTC keeps its instant but is marked as local, even if it carries its own
  // offset or zone.
  return Timestamp(value.toMSecsSinceEpoch() * 1000, value.timeSpec() == Qt::UTC);
}

std::optional<Timestamp> Timestamp::tryParse(std::string_view text) {
  wire::IsoParts parts;
  if (!wire::parseIso(text, parts)) return std::nullopt;
  if (!parts.offsetSeconds) return local(parts.fields).toUtc();
  const Timestamp asUtc = utc(parts.fields);
  // An offset ahead of UTC means an earlier instant: 08:00+02:00 is 06:00 UTC.
  return Timestamp(asUtc.micros_ - std::int64_t{*parts.offsetSeconds} * kMicrosPerSecond, true);
}

Timestamp Timestamp::parse(std::string_view text) {
  if (auto parsed = tryParse(text)) return *parsed;
  throw wire::FormatError("Invalid date format", std::string(text));
}

Timestamp Timestamp::parse(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return parse(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

Timestamp::Fields Timestamp::fields() const {
  if (utc_) return fieldsFromWall(micros_);
  const std::int64_t offset = localOffsetAt(unixSeconds());
  // Shifts the count first, because fieldsFromWall knows nothing of zones.
  return fieldsFromWall(micros_ + offset * kMicrosPerSecond);
}

QDateTime Timestamp::toQDateTime() const {
  return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), utc_ ? Qt::UTC : Qt::LocalTime);
}

std::string Timestamp::toIso8601() const { return format(*this, true); }

std::size_t Timestamp::writeIso8601(char* out) const { return format(*this, true, out); }

QString Timestamp::toIsoString() const { return QString::fromStdString(format(*this, true)); }

QString Timestamp::toString() const { return QString::fromStdString(format(*this, false)); }

std::size_t qHash(const Timestamp& value, std::size_t seed) {
  // The flag is mixed in because operator== compares it as well as the instant.
  return ::qHash(value.microsecondsSinceEpoch(), seed) ^ (value.isUtc() ? 0x9e3779b9u : 0u);
}

}  // namespace veltrix
