#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "widgets/friendly_date.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

TEST(DayOfMonthSuffix, EnglishOrdinals) {
  const std::pair<int, const char*> cases[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"}, {12, "th"},
                                               {13, "th"}, {21, "st"}, {22, "nd"}, {23, "rd"}, {31, "st"}};
  for (const auto& [day, suffix] : cases) EXPECT_EQ(getDayOfMonthSuffix(day), QString::fromUtf8(suffix)) << day;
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
  const QDateTime now(QDate(2025, 6, 12), QTime(15, 7));  // a Thursday, local time
  const QDateTime today(now.date(), QTime(0, 0));
  struct Case {
    QDateTime moment;
    const char* date;
  };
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
  Clock::setCurrent(std::make_shared<ManualClock>(now.toMSecsSinceEpoch() * 1000));
  FriendlyDate date(now.addSecs(-60));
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
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(190, 19));
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 19));
  EXPECT_EQ(presses, 2);
}

TEST(HoverTextView, ChangesColourUnderTheMouse) {
  GlobalTheme::setThemeMode(ThemeMode::dark);
  HoverText text(QStringLiteral("Open community"));
  EXPECT_EQ(text.currentColor().rgba(), 0xFFBAE0FFu);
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
  EXPECT_EQ(PulsingRing::ringAlpha(0.1), 229);
  EXPECT_EQ(PulsingRing::ringAlpha(1.0), 0);
  PulsingRing ring(22);
  EXPECT_GE(ring.value(), 0.1);
  EXPECT_LE(ring.value(), 1.0);
}

TEST(SectionPlaceholders, ShowTheirTexts) {
  std::unique_ptr<QWidget> empty(buildSectionEmpty(nullptr, 0xF071, QStringLiteral("No lots")));
  EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("sectionEmptyMessage"))->text(), QStringLiteral("No lots"));
  std::unique_ptr<QWidget> loading(buildSectionLoading());
  const auto labels = loading->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), QStringLiteral("Loading data..."));
}

}  // namespace
}  // namespace veltrix
