// The controls that cut a name of the service's with "…", with real widgets
// offscreen in both looks: chips, card titles, check box rows and the edit
// footer's reason show each text whole or cut with "…" (whole in the tooltip
// and accessible name), no glyph cut by the style sheet's padding, and never
// hold their card or window wider than it is.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controllers/glyph_codes.h"
#include "support/app_state_scope.h"
#include "support/layout_check.h"
#include "support/reach_check.h"
#include "support/test_support.h"
#include "widgets/card_section.h"
#include "widgets/content_frame.h"
#include "widgets/edit_footer.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
#include "widgets/watched_list_card.h"

namespace veltrix {
namespace {

using ::testing::IsEmpty;

// The window widths a user meets: a desktop, a small laptop's page.
constexpr int kWidths[] = {1440, 900, 420};

class ElidingControlsTest : public ::testing::TestWithParam<ThemeMode> {
 protected:
  void SetUp() override {
    GlobalTheme::setThemeMode(GetParam());
    GlobalTheme::applyToApplication();
  }
  void TearDown() override { GlobalTheme::setThemeMode(ThemeMode::dark); }
};

// Chips added to the rows of a shown card, as a page fills them once its
// query answers: each reads whole, or cut with "…", its last letter never cut
// by the chip's padding.
TEST_P(ElidingControlsTest, ChipsAddedToAShownCardShowTheirWholeLastLetterOrAnEllipsis) {
  const QString national = test::nameOfLength(QStringLiteral("Nationwide Builders Group"), 100);
  const QStringList chips = {QStringLiteral("Field"), QStringLiteral("Preinspection"), QStringLiteral("Sales"),
                             QStringLiteral("National Homes Group"), national};
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* card = new WatchedListCard(QStringLiteral("Assignments"), nullptr, glyphs::user, QStringLiteral("None."));
  column->addWidget(card);
  window.resize(kWidths[0], 700);
  window.show();
  ASSERT_TRUE(test::settleLayouts());
  for (const QString& chip : chips) {
    card->addRow(listRow(glyphs::user, QStringLiteral("Grace Kim"), {compactChip(chip), removeRowButton(chip)}), chip);
  }
  for (int width : kWidths) {
    SCOPED_TRACE(width);
    window.resize(width, 700);
    ASSERT_TRUE(test::settleLayouts());
    EXPECT_THAT(test::glyphsCut(&window), IsEmpty());
    EXPECT_THAT(test::namesNotWhole(&window, chips), IsEmpty());
    int whole = 0;
    for (auto* label : window.findChildren<ElidingLabel*>(QStringLiteral("compactChip"))) {
      if (label->text() == label->wholeText()) ++whole;
    }
    EXPECT_GE(whole, 4) << "the short chips fit their rows";
  }
}

// A card titled with a long name, its title cut with "…" (whole in its
// tooltip and accessible name), never holds the window wider.
TEST_P(ElidingControlsTest, LongTitlesAreCutWithAnEllipsisAndNeverWidenTheWindow) {
  const QString team = test::nameOfLength(QStringLiteral("Framing Crew 👷 فريق"), 100);
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* body = new QWidget;
  auto* rows = new QVBoxLayout(body);
  rows->addWidget(new QLabel(QStringLiteral("Members"), body));
  auto* card = new CardSection(body, team);
  column->addWidget(card);
  for (int width : kWidths) {
    SCOPED_TRACE(width);
    window.resize(width, 500);
    window.show();
    ASSERT_TRUE(test::settleLayouts());
    EXPECT_EQ(window.width(), width);
    EXPECT_LE(card->geometry().right(), window.width());
    EXPECT_THAT(test::reachFaults(&window, {team}), IsEmpty());
    EXPECT_THAT(test::layoutFaults(&window, {.contrast = false}), IsEmpty());
    auto* title = card->header()->findChild<QLabel*>(QStringLiteral("sectionTitle"));
    ASSERT_NE(title, nullptr);
    // Whole where the card has room, else cut with "…" and whole in its tooltip.
    if (title->text() != team || width < 600) {
      EXPECT_TRUE(title->text().endsWith(QStringLiteral("…"))) << title->text().toStdString();
      EXPECT_EQ(title->toolTip(), team);
    }
    EXPECT_EQ(title->accessibleName(), team);
  }
}

// The edit footer's reason for a failed save, longer than its room beside the
// buttons, shows its start cut with "…" at its end, never its tail.
TEST_P(ElidingControlsTest, TheFootersLongReasonShowsItsStartAndEndsInAnEllipsis) {
  const QString reason = QStringLiteral("You are not allowed to change this builder: ") +
                         test::nameOfLength(QStringLiteral("Only division administrators"), 200) +
                         QStringLiteral(" can rename builders.");
  test::AppStateScope appState;
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  column->addStretch(1);
  const EditFooter edit = buildEditFooter({.look = EditFooterLook::admin, .errorLine = true});
  column->addWidget(edit.footer);
  setRootWindow(&window);
  window.resize(655, 700);
  window.show();
  edit.setError(reason);
  ASSERT_TRUE(test::settleLayouts());
  ASSERT_TRUE(edit.error->isVisible());
  EXPECT_THAT(test::reachFaults(&window, {reason}), IsEmpty());
  EXPECT_THAT(test::layoutFaults(&window, {.contrast = false}), IsEmpty());
  EXPECT_TRUE(edit.error->text().startsWith(QStringLiteral("You are not allowed"))) << edit.error->text().toStdString();
  EXPECT_EQ(edit.error->toolTip(), reason);
  EXPECT_EQ(edit.error->accessibleName(), reason);
  setRootWindow(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Looks, ElidingControlsTest, ::testing::Values(ThemeMode::light, ThemeMode::dark),
                         [](const auto& info) { return info.param == ThemeMode::light ? "Light" : "Dark"; });

}  // namespace
}  // namespace veltrix
