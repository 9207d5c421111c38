/*
 * Checks how timestamps and dates are read from text, converted between zones and units, and
 * written back. Results for text without a zone depend on the process-wide TZ setting, so tests
 * that need it run on a fixture that saves TZ, starts from UTC and restores the old state
 * afterwards. A table of texts drives one parameterised test, which covers both accepted and
 * refused forms. Tests outside the fixture use only values that do not depend on the local zone.
 * Because TZ is shared, fixture tests must not run at the same time within one process.
 */
#include <QDateTime>

#include "model/date.h"
#include "model/timestamp.h"
#include "model/wire_errors.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace veltrix;

namespace {

// Runs a test in a given local time zone and puts the old one back.
class ZoneTest : public ::testing::Test {
 protected:
  void useZone(const char* zone) {
    setenv("TZ", zone, 1);
    // Changing the variable is not enough: tzset makes the C library read it again.
    tzset();
  }
  void SetUp() override {
    // The text behind this pointer may change once setenv runs, so it is copied before useZone is
    // called.
    const char* old = std::getenv("TZ");
    hadZone_ = old != nullptr;
    if (old) oldZone_ = old;
    useZone("UTC");
  }
  void TearDown() override {
    // Unset and empty are different states of TZ, so a variable that did not exist is removed
    // again and not set to "".
    if (hadZone_) {
      setenv("TZ", oldZone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool hadZone_ = false;
  // Has a meaning only while hadZone_ is true.
  std::string oldZone_;
};

struct ParseCase {
  const char* text;
  const char* utc;  // nullptr: not a timestamp
  // Lets a failing case show its text in quotes, which keeps the empty one visible.
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

// Takes the zone handling from ZoneTest and only the parameter from the interface, since a test
// may have just one Test base.
class TimestampParse : public ZoneTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(TimestampParse, ReadsTheGrammarAsUtc) {
  // Chicago is behind UTC all year, so a zoneless text read as UTC by mistake would give a wrong
  // hour.
  useZone("America/Chicago");
  const ParseCase& c = GetParam();
  // A try block is used because both the message and source() are checked: the message stays
  // general and the refused text travels separately.
  if (!c.utc) {
    try {
      Timestamp::parse(c.text);
      FAIL() << "parsed " << c.text;
    } catch (const wire::FormatError& e) {
      EXPECT_STREQ(e.what(), "Invalid date format");
      EXPECT_EQ(e.source(), c.text);
    }
    return;
  }
  const Timestamp t = Timestamp::parse(c.text);
  EXPECT_TRUE(t.isUtc());
  EXPECT_EQ(t.toIso8601(), c.utc) << c.text;
}

// Offsets are subtracted: 08:00 at -0530 becomes 13:30 UTC. Digits after the sixth decimal are
// cut, not rounded, so .123456789 gives .123456. Output has three decimals unless microseconds are
// left over. Chicago is five hours behind in May and six in January, hence 08:00 turns into 13:00
// and 14:00. A zone needs a time before it, so "2024-05-01Z" is refused.
INSTANTIATE_TEST_SUITE_P(
    Forms, TimestampParse,
    ::testing::Values(ParseCase{"2024-05-01T08:00:00.000Z", "2024-05-01T08:00:00.000Z"},
                      ParseCase{"2024-05-01T08:00:00Z", "2024-05-01T08:00:00.000Z"},
                      ParseCase{"20240501T0800Z", "2024-05-01T08:00:00.000Z"},
                      ParseCase{"20240501T080000z", "2024-05-01T08:00:00.000Z"},
                      ParseCase{"2024-05-01 08:00:00,5Z", "2024-05-01T08:00:00.500Z"},
                      ParseCase{"2024-05-01T08:00:00.123456789Z", "2024-05-01T08:00:00.123456Z"},
                      ParseCase{"2024-05-01T08:00:00.000001Z", "2024-05-01T08:00:00.000001Z"},
                      ParseCase{"2024-05-01T08:00+02:00", "2024-05-01T06:00:00.000Z"},
                      ParseCase{"2024-05-01T08:00:00 -0530", "2024-05-01T13:30:00.000Z"},
                      ParseCase{"2024-05-01T08-05", "2024-05-01T13:00:00.000Z"},
                      ParseCase{"2024-05-01T23:30:00-05:00", "2024-05-02T04:30:00.000Z"},
                      ParseCase{"2024-05-01T08:00:00 Z", "2024-05-01T08:00:00.000Z"},
                      // Zone-less texts are Chicago time here (daylight saving in May).
                      ParseCase{"2024-05-01T08:00:00", "2024-05-01T13:00:00.000Z"},
                      ParseCase{"2024-01-15 08:00", "2024-01-15T14:00:00.000Z"},
                      ParseCase{"2024-05-01", "2024-05-01T05:00:00.000Z"},
                      // Unusual years.
                      ParseCase{"+012024-05-01T00:00:00Z", "+012024-05-01T00:00:00.000Z"},
                      ParseCase{"-000033-01-05T00:00:00Z", "-0033-01-05T00:00:00.000Z"},
                      ParseCase{"0033-01-05T00:00:00z", "0033-01-05T00:00:00.000Z"},
                      ParseCase{"0000-01-01T00:00:00Z", "0000-01-01T00:00:00.000Z"},
                      ParseCase{"2024-02-29T12:00:00Z", "2024-02-29T12:00:00.000Z"},
                      // Not timestamps.
                      ParseCase{"", nullptr}, ParseCase{"hello", nullptr}, ParseCase{"2024-5-1", nullptr},
                      ParseCase{"2024-05-01T", nullptr}, ParseCase{"2024-05-01Z", nullptr},
                      ParseCase{"2024-13-01T00:00:00Z", nullptr}, ParseCase{"2023-02-29T00:00:00Z", nullptr},
                      ParseCase{"2024-05-01T25:00:00Z", nullptr}, ParseCase{"2024-05-01T08:00:00.Z", nullptr},
                      ParseCase{"2024-05-01T08:00:00+2", nullptr}, ParseCase{"2024-05-01T08:00:00Z junk", nullptr},
                      ParseCase{"2024-05-01T08:00:00+24:00", nullptr}, ParseCase{"202-05-01", nullptr}));

// India is 5:30 ahead, so 08:00 there is 02:30 UTC. Switching zones within one test shows that the
// zone is looked up at each parse.
TEST_F(ZoneTest, ZonelessTextFollowsTheMachineZone) {
  useZone("Asia/Kolkata");
  EXPECT_EQ(Timestamp::parse("2024-05-01T08:00:00").toIso8601(), "2024-05-01T02:30:00.000Z");
  useZone("UTC");
  EXPECT_EQ(Timestamp::parse("2024-05-01T08:00:00").toIso8601(), "2024-05-01T08:00:00.000Z");
}

TEST_F(ZoneTest, WritesIsoAndTextForms) {
  // The separator splits seconds from microseconds: 1714550400 seconds plus 123456 microseconds.
  const Timestamp t = Timestamp::fromMicrosecondsSinceEpoch(1714550400'000000 + 123456);
  EXPECT_EQ(t.toIso8601(), "2024-05-01T08:00:00.123456Z");
  EXPECT_EQ(t.toString(), QStringLiteral("2024-05-01 08:00:00.123456Z"));
  const Timestamp whole = Timestamp::fromUnixSeconds(1714550400);
  EXPECT_EQ(whole.toIso8601(), "2024-05-01T08:00:00.000Z");

  useZone("America/Chicago");
  const Timestamp local = whole.toLocal();
  EXPECT_EQ(local.toString(), QStringLiteral("2024-05-01 03:00:00.000"));
  EXPECT_EQ(local.toIso8601(), "2024-05-01T03:00:00.000");
  EXPECT_EQ(local.fields().hour, 3);
  EXPECT_NE(local, whole);  // same instant, other zone flag
  EXPECT_EQ(local.toUtc(), whole);
  // Fields left out of the braces, here minutes and below, count as zero.
  EXPECT_EQ(Timestamp::local({2024, 5, 1, 3}), local);

  // Years beyond four digits.
  const Timestamp far = Timestamp::utc({12345, 6, 7, 8, 9, 10, 11});
  // The ISO form gives a five-digit year a sign and six digits, while the text form prints it
  // bare.
  EXPECT_EQ(far.toIso8601(), "+012345-06-07T08:09:10.011Z");
  EXPECT_EQ(far.toString(), QStringLiteral("12345-06-07 08:09:10.011Z"));
  const Timestamp early = Timestamp::utc({-1, 12, 31, 23, 59, 59, 999, 999});
  EXPECT_EQ(early.toIso8601(), "-0001-12-31T23:59:59.999999Z");
  EXPECT_EQ(Timestamp::parse(early.toIso8601()), early);
  EXPECT_EQ(Timestamp::parse(far.toIso8601()), far);
}

// One microsecond before 1970 is second -1 and millisecond -1. Plain integer division would give 0
// and put it after the epoch.
TEST(Timestamp, UnixUnitsRoundTowardsThePast) {
  const Timestamp t = Timestamp::fromMicrosecondsSinceEpoch(-1);
  EXPECT_EQ(t.unixSeconds(), -1);
  EXPECT_EQ(t.millisecondsSinceEpoch(), -1);
  EXPECT_EQ(t.toIso8601(), "1969-12-31T23:59:59.999999Z");
  EXPECT_EQ(Timestamp::fromUnixSeconds(1'700'000'000).microsecondsSinceEpoch(), 1'700'000'000'000'000);
  EXPECT_LT(Timestamp::fromUnixSeconds(1), Timestamp::fromUnixSeconds(2));
}

TEST(Timestamp, ConvertsToAndFromQDateTime) {
  const QDateTime qt = QDateTime::fromMSecsSinceEpoch(1714550400123, Qt::UTC);
  const auto t = Timestamp::fromQDateTime(qt);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->toIso8601(), "2024-05-01T08:00:00.123Z");
  EXPECT_EQ(t->toQDateTime(), qt);
  // An invalid QDateTime yields no timestamp instead of an error.
  EXPECT_FALSE(Timestamp::fromQDateTime(QDateTime()));
}

TEST_F(ZoneTest, DateReadsTheCalendarDayOfTheText) {
  // A conversion would show here: 23:30 in Chicago on 5 March is already 6 March in UTC.
  useZone("America/Chicago");
  EXPECT_EQ(Date::parse(QStringLiteral("2024-03-05")), Date(2024, 3, 5));
  // With a zone: the date in UTC of that instant.
  EXPECT_EQ(Date::parse(QStringLiteral("2024-03-05T23:30:00-05:00")), Date(2024, 3, 6));
  // Without one: the date as written, whatever the machine's zone.
  EXPECT_EQ(Date::parse(QStringLiteral("2024-03-05T23:30:00")), Date(2024, 3, 5));
  EXPECT_THROW(Date::parse(QStringLiteral("05/03/2024")), wire::FormatError);
}

TEST(Date, PrintsComparesAndHashes) {
  EXPECT_EQ(Date(2024, 3, 5).toString(), QStringLiteral("2024-03-05"));
  // Month and day are padded to two digits, the year is not.
  EXPECT_EQ(Date(33, 1, 5).toString(), QStringLiteral("33-01-05"));
  EXPECT_LT(Date(2024, 3, 5).compareTo(Date(2024, 3, 6)), 0);
  EXPECT_GT(Date(2025, 1, 1).compareTo(Date(2024, 12, 31)), 0);
  EXPECT_EQ(Date(2024, 3, 5).compareTo(Date(2024, 3, 5)), 0);
  // Equal dates must hash alike, or lookups in Qt's hash containers would miss them.
  EXPECT_EQ(qHash(Date(2024, 3, 5)), qHash(Date(2024, 3, 5)));
}

}  // namespace
