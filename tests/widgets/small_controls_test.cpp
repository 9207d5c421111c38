/*
 * Checks small widgets together with the plain functions that supply their text, colours and
 * sizes. The functions are run against tables of inputs and expected results, while the widgets
 * are built without a parent and driven by synthetic clicks, enter and leave events or a directly
 * emitted signal. Widgets need a QApplication to exist before they are constructed. The current
 * clock and the theme mode are global, so a test that depends on either sets it before building
 * its widget.
 */
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "model/assignment_role.h"
#include "model/identifier_method.h"
#include "model/user_type.h"
#include "widgets/common_identifier.h"
#include "widgets/form_dropdowns.h"
#include "widgets/friendly_date.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

// The days 11 to 13 take "th" although they end in 1, 2 and 3; 21 to 23 go back to the last-digit
// rule.
TEST(DayOfMonthSuffix, EnglishOrdinals) {
  const std::pair<int, const char*> cases[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"}, {12, "th"},
                                               {13, "th"}, {21, "st"}, {22, "nd"}, {23, "rd"}, {31, "st"}};
  for (const auto& [day, suffix] : cases) EXPECT_EQ(getDayOfMonthSuffix(day), QString::fromUtf8(suffix)) << day;
  // These values lie just outside 1 to 31 and must throw. ADD_FAILURE is reached only when the
  // call returns normally.
  for (int bad : {0, 32, -1}) {
    try {
      getDayOfMonthSuffix(bad);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Invalid day of month");
    }
  }
}

TEST(FriendlyDateText, TodayWeekdayOrMonthAndDay) {
  // The current time is passed in, so the results do not depend on the day the test runs.
  const QDateTime now(QDate(2025, 6, 12), QTime(15, 7));  // a Thursday, local time
  const QDateTime today(now.date(), QTime(0, 0));
  struct Case {
    QDateTime moment;
    const char* date;
  };
  // Tomorrow at 15:07 still reads "Today". The second "Thu" is 6 days and 23 hours before
  // midnight, which is June 5 at 01:00, so a weekday name can reach back almost a full week. June
  // 1 is beyond that and gets month and day, and a different year adds '24.
  const Case cases[] = {
      {now.addSecs(3600), "Today"},
      {now.addDays(1), "Today"},
      {today.addSecs(1), "Today"},
      {today, "Thu"},  // midnight is no longer "Today"
      {today.addSecs(-(6 * 86400 + 23 * 3600)), "Thu"},
      {QDateTime(QDate(2025, 6, 1), QTime(9, 0)), "Jun 1st"},
      {QDateTime(QDate(2024, 3, 3), QTime(9, 0)), "Mar 3rd '24"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(friendlyDateText(c.moment, now).date, QString::fromUtf8(c.date)) << c.moment.toString().toStdString();
  }
  EXPECT_EQ(friendlyDateText(now, now).time, QStringLiteral("3:07 PM"));
}

TEST(FriendlyDateView, ReadsTheClock) {
  const QDateTime now(QDate(2025, 6, 12), QTime(15, 7));
  // The manual clock must be installed before the view is constructed. It takes microseconds,
  // hence the factor of 1000 on Qt's milliseconds.
  Clock::setCurrent(std::make_shared<ManualClock>(now.toMSecsSinceEpoch() * 1000));
  FriendlyDate date(now.addSecs(-60));
  // Cleared before the expectations, so the text read below must not need the manual clock to be
  // still installed.
  Clock::setCurrent(nullptr);
  EXPECT_EQ(date.text().date, QStringLiteral("Today"));
  EXPECT_EQ(date.text().time, QStringLiteral("3:06 PM"));
}

TEST(CounterButtonView, ShowsTheCountAndCallsBack) {
  int presses = 0;
  CounterButton button(QStringLiteral("Pending"), QStringLiteral("7"), [&] { ++presses; });
  button.resize(200, 38);
  button.show();
  EXPECT_EQ(button.countText(), QStringLiteral("7"));
  // One click near each end of the 200 pixel width, both at mid-height: the callback must fire
  // across the button, not just over the count or the label.
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(190, 19));
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 19));
  EXPECT_EQ(presses, 2);
}

TEST(FormDropdowns, OfferTheOneAcceptedValue) {
  std::vector<AssignmentRole> chosen;
  std::unique_ptr<QComboBox> roles(buildRoleDropdown([&](AssignmentRole role) { chosen.push_back(role); }));
  // ASSERT rather than EXPECT, because the checks below read item 0.
  ASSERT_EQ(roles->count(), 1);
  EXPECT_EQ(roles->itemText(0), QStringLiteral("Field"));
  EXPECT_EQ(chosenRole(roles.get()), AssignmentRole::field);
  EXPECT_TRUE(roles->isEnabled());
  Q_EMIT roles->activated(0);  // choosing the item again is reported too
  // Exactly one entry also shows that building the dropdown did not call the callback by itself.
  EXPECT_EQ(chosen, std::vector<AssignmentRole>{AssignmentRole::field});

  std::unique_ptr<QComboBox> types(buildUserTypeDropdown());
  ASSERT_EQ(types->count(), 1);
  EXPECT_EQ(types->itemText(0), QStringLiteral("Internal"));
  EXPECT_EQ(chosenUserType(types.get()), UserType::internal);
  EXPECT_FALSE(types->isEnabled());
}

TEST(HoverTextView, ChangesColourUnderTheMouse) {
  GlobalTheme::setThemeMode(ThemeMode::dark);
  HoverText text(QStringLiteral("Open community"));
  EXPECT_EQ(text.currentColor().rgba(), 0xFFBAE0FFu);
  // sendEvent delivers synchronously and does not take ownership, so the event can live on the
  // stack and the hover state can be checked on the next line.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&text, &enter);
  EXPECT_TRUE(text.isHovered());
  EXPECT_EQ(text.currentColor().rgba(), 0xFFFFFFFFu);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&text, &leave);
  EXPECT_FALSE(text.isHovered());
}

TEST(PulsingRingView, RingGrowsAndFades) {
  EXPECT_DOUBLE_EQ(PulsingRing::ringDiameter(0.1, 22), 0.5 * 22);
  EXPECT_DOUBLE_EQ(PulsingRing::ringDiameter(1.0, 22), 1.4 * 22);
  // 229 fits (1 - 0.1) * 255 = 229.5 with the fraction dropped; rounding up would give 230.
  EXPECT_EQ(PulsingRing::ringAlpha(0.1), 229);
  EXPECT_EQ(PulsingRing::ringAlpha(1.0), 0);
  PulsingRing ring(22);
  // The ring is animated, so only the range of its value is checked.
  EXPECT_GE(ring.value(), 0.1);
  EXPECT_LE(ring.value(), 1.0);
}

TEST(SectionPlaceholders, ShowTheirTexts) {
  std::unique_ptr<QWidget> empty(buildSectionEmpty(nullptr, 0xF071, QStringLiteral("No lots")));
  // The label is found by its object name, and the result is dereferenced directly, so renaming it
  // would crash this test.
  EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("sectionEmptyMessage"))->text(), QStringLiteral("No lots"));
  std::unique_ptr<QWidget> loading(buildSectionLoading());
  const auto labels = loading->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), QStringLiteral("Loading data..."));
}

TEST(CommonIdentifierSpans, LeadingZerosOfLotBlockNumbersAreFaded) {
  using Role = IdentifierSpan::Role;
  using Spans = QList<IdentifierSpan>;
  const auto spans = [](IdentifierMethod method, const char* id, std::optional<QString> address = std::nullopt,
                        std::optional<QString> buyer = std::nullopt) {
    return commonIdentifierSpans(method, QString::fromUtf8(id), address, buyer);
  };
  EXPECT_EQ(spans(IdentifierMethod::lotBlock, "0042"),
            (Spans{{QStringLiteral("00"), Role::zeroPad}, {QStringLiteral("42"), Role::primary}}));
  EXPECT_EQ(spans(IdentifierMethod::lotBlock, "42"), (Spans{{QStringLiteral("42"), Role::primary}}));
  // An all-zero number is padding throughout, yet an empty primary span still follows it.
  EXPECT_EQ(spans(IdentifierMethod::lotBlock, "000"),
            (Spans{{QStringLiteral("000"), Role::zeroPad}, {QString(), Role::primary}}));
  // When both address and buyer are given, the address becomes the secondary text.
  EXPECT_EQ(spans(IdentifierMethod::lotBlock, "7-B", QStringLiteral("1 Main St"), QStringLiteral("Ann")),
            (Spans{{QStringLiteral("7-B"), Role::primary}, {QStringLiteral("1 Main St"), Role::secondary}}));
  EXPECT_EQ(spans(IdentifierMethod::manual, "0042"), (Spans{{QStringLiteral("0042"), Role::primary}}));
  // Here the identifier is itself the address, so the address argument is dropped and the buyer
  // takes the secondary place.
  EXPECT_EQ(spans(IdentifierMethod::address, "1 Main St", QStringLiteral("ignored"), QStringLiteral("Ann")),
            (Spans{{QStringLiteral("1 Main St"), Role::primary}, {QStringLiteral("Ann"), Role::secondary}}));
  EXPECT_TRUE(spans(IdentifierMethod::undefined, "0042").isEmpty());
}

TEST(CommonIdentifierView, ColoursFollowTheLookAndTheActiveFlag) {
  const auto activeLight = commonIdentifierColors(true, true);
  EXPECT_EQ(activeLight.primary, GlobalTheme::lightPrimary);
  EXPECT_EQ(activeLight.weight, 600);
  const auto inactiveDark = commonIdentifierColors(false, false);
  EXPECT_EQ(inactiveDark.zeroPad, GlobalTheme::darkZeroPaddingDisabled);
  EXPECT_EQ(inactiveDark.weight, -1);

  CommonIdentifier inactive(false, IdentifierMethod::lotBlock, QStringLiteral("0042"), std::nullopt, std::nullopt, 20);
  EXPECT_TRUE(inactive.font().italic());
  EXPECT_EQ(inactive.font().pixelSize(), 20);
  inactive.resize(20, 24);
  inactive.show();
  // grab() paints at once without an event loop, so this runs the drawing code for text wider than
  // 20 pixels; no pixels are compared.
  inactive.grab();  // a line too long for its width fades instead of wrapping
}

}  // namespace
}  // namespace veltrix
