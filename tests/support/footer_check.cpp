/*
 * Drives a page's footer through a run of window sizes, starting and ending an edit at each. For
 * every size it waits until Screen reports the expected kind of window, checks the footer without
 * an edit, then with one, then after it. While the edit is on, expectPlacement measures the
 * buttons in the footer's own coordinates against the bar inside its insets. The window is the
 * root window for the length of the run.
 */
#include "support/footer_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "support/accessibility_check.h"
#include "support/test_support.h"
#include "widgets/content_frame.h"
#include "widgets/screen.h"

namespace veltrix::test {

namespace {

// The part of the footer its buttons may take: inside its insets.
QRect barOf(ContentFooter* footer) {
  return footer->contentsRect().marginsRemoved(footer->layout()->contentsMargins());
}

QRect placeIn(ContentFooter* footer, QWidget* button) { return {button->mapTo(footer, QPoint()), button->size()}; }

// Sends pending events first, so that the rectangles are read after the layout has followed the
// last change.
void expectPlacement(const FooterParts& parts, bool phone) {
  QApplication::processEvents();
  const QRect bar = barOf(parts.footer);
  const QRect cancel = placeIn(parts.footer, parts.cancel);
  const QRect save = placeIn(parts.footer, parts.save);
  EXPECT_EQ(save.right(), bar.right());
  if (phone) {
    EXPECT_EQ(cancel.left(), bar.left()) << "a phone's buttons sit at the bar's two ends";
  } else {
    // In a bar that starts at 0 and is 1000 px wide, Cancel must begin beyond 500, and it must end
    // before Save begins.
    EXPECT_GT(cancel.left(), bar.left() + bar.width() / 2) << "the buttons sit together at the bar's end";
    EXPECT_LT(cancel.right(), save.left());
  }
  // Spread by the room between them, not by stretching the buttons.
  for (QWidget* button : {parts.cancel, parts.save}) {
    // The larger of the two widths is the limit: with a hint of 80 px and a minimum of 120 px, a
    // button may be up to 120 px wide.
    EXPECT_LE(button->width(), std::max(button->sizeHint().width(), button->minimumWidth()))
        << button->accessibleName().toStdString();
  }
  EXPECT_THAT(buttonsWithClippedLabels(parts.footer), ::testing::IsEmpty());
}

}  // namespace

void expectFooterFollowsWindowSize(QWidget* window, const FooterParts& parts,
                                   const std::function<void(bool)>& setEditing) {
  struct SizeCase {
    QSize window;
    bool phone;
  };
  // Phones by their shorter side, upright and on their side, between wider windows.
  const std::vector<SizeCase> cases = {
      {{1300, 800}, false}, {{400, 800}, true}, {{800, 900}, false},
      {{900, 470}, true},   {{360, 640}, true}, {{1300, 800}, false},
  };
  setRootWindow(window);
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.window.width()).arg(c.window.height()).toStdString());
    window->resize(c.window);
    // The shorter side decides: 900x470 counts as a phone, 800x900 does not.
    ASSERT_TRUE(waitUntil([&] { return Screen::isPhone() == c.phone; }));
    QApplication::processEvents();
    EXPECT_EQ(parts.footer->isVisibleTo(window), !c.phone) << "without an edit";
    setEditing(true);
    // On a wide window the footer shows already, so only the Cancel button tells that the edit has
    // begun.
    ASSERT_TRUE(waitUntil([&] { return parts.footer->isVisibleTo(window) && parts.cancel->isVisibleTo(window); }));
    expectPlacement(parts, c.phone);
    // A footer needing more width than the window has could push the window wider, which the
    // placement checks alone would not show.
    EXPECT_EQ(window->size(), c.window) << "the editing footer fits the window";
    setEditing(false);
    ASSERT_TRUE(waitUntil([&] { return !parts.cancel->isVisibleTo(window); }));
    EXPECT_EQ(parts.footer->isVisibleTo(window), !c.phone) << "after the edit";
  }
  setRootWindow(nullptr);
}

}  // namespace veltrix::test
