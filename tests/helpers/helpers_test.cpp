/*
 * Checks the text helpers for identifiers, date ranges, local dates and the product list, mostly
 * with tables of input and exact expected output. Date range tests depend on the process-wide
 * default locale and current clock, so their fixture sets both before each test and resets them
 * after. Local date tests change the time zone instead, within a guard's scope.
 */
#include "helpers/helpers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "core/clock.h"
#include "model/identifier_method.h"
#include "model/product_type.h"
#include "model/timestamp.h"
#include "support/zone_guard.h"

using namespace veltrix;

namespace {

// Absent and empty are different inputs here: none() has no value, while text("") holds an empty
// one.
std::optional<QString> none() { return std::nullopt; }
std::optional<QString> text(const char* value) { return QString::fromUtf8(value); }

struct IdentifierCase {
  IdentifierMethod method;
  std::optional<QString> identifier, address, lot, block;
  const char* expected;  // the result, or the error's text
  bool fails;
};

// Noon keeps the instant well away from midnight, so the calendar day is not in doubt.
Timestamp localNoon(std::int64_t year, int month, int day) {
  Timestamp::Fields fields;
  fields.year = year;
  fields.month = month;
  fields.day = day;
  fields.hour = 12;
  return Timestamp::local(fields);
}

}  // namespace

TEST(GetIdentifierForParts, BuildsOrRefusesTheIdentifierPerMethod) {
  using M = IdentifierMethod;
  // An address is refused only when absent, so an empty or blank one passes. Lot and manual
  // identifier are refused when blank too, and a blank block is left out together with its dash.
  // Accepted text is not trimmed: lot " 7" and block " B " give " 7- B ".
  const std::vector<IdentifierCase> cases = {
      {M::address, none(), text("12 Oak St"), none(), none(), "12 Oak St", false},
      {M::address, none(), text(""), none(), none(), "", false},
      {M::address, none(), text("  "), none(), none(), "  ", false},
      {M::address, text("x"), none(), text("1"), none(), "Address cannot be empty", true},
      {M::lotBlock, none(), none(), text("12"), text("B"), "12-B", false},
      {M::lotBlock, none(), none(), text(" 7 "), text(""), " 7 ", false},
      {M::lotBlock, none(), none(), text(" 7"), text(" B "), " 7- B ", false},
      {M::lotBlock, none(), none(), text("12"), text(" \t"), "12", false},
      {M::lotBlock, none(), none(), text("12"), none(), "12", false},
      {M::lotBlock, none(), none(), text("  "), text("B"), "Lot cannot be empty", true},
      {M::lotBlock, none(), none(), none(), text("B"), "Lot cannot be empty", true},
      {M::manual, text("A-1"), none(), none(), none(), "A-1", false},
      {M::manual, text(" A-1 "), none(), none(), none(), " A-1 ", false},
      {M::manual, text(" "), text("addr"), none(), none(), "Identifier cannot be empty", true},
      {M::manual, none(), none(), none(), none(), "Identifier cannot be empty", true},
      {M::undefined, text("A"), text("B"), text("C"), text("D"), "Unknown identifier method undefined}`", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    if (c.fails) {
      try {
        getIdentifierForParts(c.method, c.identifier, c.address, c.lot, c.block);
        // Reached only when the call returns normally. An exception of another type is not caught
        // here and fails the test as well.
        ADD_FAILURE() << "no exception";
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), c.expected);
      }
    } else {
      EXPECT_EQ(getIdentifierForParts(c.method, c.identifier, c.address, c.lot, c.block), c.expected);
    }
  }
}

class GetDateRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Makes 2025 the current year, which decides whether the expected texts carry a year.
    Clock::setCurrent(std::make_shared<ManualClock>(localNoon(2025, 6, 15).microsecondsSinceEpoch()));
  }
  void TearDown() override {
    Clock::setCurrent(nullptr);
    // The default locale belongs to the whole process, so it must not stay at what a test chose.
    QLocale::setDefault(QLocale::c());
  }
};

TEST_F(GetDateRangeTest, ShortensByMonthAndYear) {
  struct Case {
    Timestamp start, end;
    const char* expected;
  };
  // Years are dropped only when both dates fall in 2025. Within one month of another year the year
  // stands once, at the end; across months it follows both dates, even if one of them is in 2025.
  const std::vector<Case> cases = {
      {localNoon(2025, 3, 3), localNoon(2025, 3, 9), "Mar 3-9"},
      {localNoon(2025, 3, 3), localNoon(2025, 4, 5), "Mar 3 - Apr 5"},
      {localNoon(2023, 3, 3), localNoon(2023, 3, 9), "Mar 3-9, 2023"},
      {localNoon(2023, 3, 3), localNoon(2023, 4, 5), "Mar 3, 2023 - Apr 5, 2023"},
      {localNoon(2023, 12, 28), localNoon(2024, 1, 3), "Dec 28, 2023 - Jan 3, 2024"},
      {localNoon(2024, 12, 28), localNoon(2025, 1, 3), "Dec 28, 2024 - Jan 3, 2025"},
      // The order of the two is not checked.
      {localNoon(2025, 3, 9), localNoon(2025, 3, 3), "Mar 9-3"},
  };
  for (const auto& c : cases) EXPECT_EQ(getDateRange(c.start, c.end), c.expected);
}

TEST_F(GetDateRangeTest, FollowsTheDefaultLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // German order puts the day first, and the spaced dash between months stays.
  EXPECT_EQ(getDateRange(localNoon(2025, 3, 3), localNoon(2025, 4, 5)), QStringLiteral("3. März - 5. Apr."));
}

// Start-up prepares the formats on the thread pool while a page may already
// format a period: both go through, and the texts are those of the locale
// of the moment, also after it changes.
TEST_F(GetDateRangeTest, PreparedOnAnotherThreadWhileAPageFormats) {
  std::thread preparing([] {
    // Repeated on both threads to give preparing and formatting many chances to overlap.
    for (int i = 0; i < 20; ++i) prepareDateFormatting();
  });
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(getDateRange(localNoon(2025, 3, 3), localNoon(2025, 3, 9)), QStringLiteral("Mar 3-9"));
    ASSERT_EQ(getDateRange(localNoon(2023, 3, 3), localNoon(2023, 4, 5)), QStringLiteral("Mar 3, 2023 - Apr 5, 2023"));
  }
  preparing.join();
  // Changed only after the join, so the other thread is no longer running while the default locale
  // is replaced.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  prepareDateFormatting();
  EXPECT_EQ(getDateRange(localNoon(2025, 3, 3), localNoon(2025, 4, 5)), QStringLiteral("3. März - 5. Apr."));
}

TEST(GetLocalDateString, WritesTheLocalCalendarDate) {
  EXPECT_EQ(getLocalDateString(localNoon(2025, 3, 7)), "03-07-2025");
  EXPECT_EQ(getLocalDateString(localNoon(2025, 11, 23)), "11-23-2025");
  // Month and day are padded to two digits, but the year is written as it is.
  EXPECT_EQ(getLocalDateString(localNoon(812, 1, 2)), "01-02-812");

  // Late in the UTC day, so the zone decides the date: it is 18:30 on March 7 in New York and
  // already 08:30 on March 8 in Tokyo.
  const auto lateUtc = Timestamp::parse(QStringLiteral("2025-03-07T23:30:00Z"));
  {
    test::ZoneGuard zone("America/New_York");
    EXPECT_EQ(getLocalDateString(lateUtc), "03-07-2025");
  }
  {
    test::ZoneGuard zone("Asia/Tokyo");
    EXPECT_EQ(getLocalDateString(lateUtc), "03-08-2025");
  }
}

TEST(AllProductTypes, ListsTheSevenTradesWithCountertopBeforeTile) {
  using P = ProductType;
  EXPECT_EQ(allProductTypes(),
            (std::vector<P>{P::cabinet, P::countertop, P::tile, P::lvtLvp, P::sheetVinyl, P::wood, P::carpet}));
  // Equal addresses show that both calls return a reference to the same list, not a new one each
  // time.
  EXPECT_EQ(&allProductTypes(), &allProductTypes());
}
