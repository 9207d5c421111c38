// The window system's close key reaches the window under an open popup: a
// drop-down's list and a type-ahead's suggestions each hold the keyboard
// while open, as an X11 grab does, and Alt+F4 pressed then closes them and
// their window; F4 alone is still the drop-down's own key.

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/popover.h"
#include "widgets/window_close_key.h"

namespace veltrix {
namespace {

// A window with a drop-down and a field with suggestions.
struct PopupWindow {
  QWidget window;
  QComboBox* dropDown = new QComboBox(&window);
  QLineEdit* field = new QLineEdit(&window);

  PopupWindow() {
    auto* column = new QVBoxLayout(&window);
    dropDown->addItems({QStringLiteral("Framing"), QStringLiteral("Drywall")});
    auto* completer = new QCompleter(new QStringListModel({QStringLiteral("Austin"), QStringLiteral("Dallas")}), field);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    field->setCompleter(completer);
    column->addWidget(dropDown);
    column->addWidget(field);
  }
};

struct PopupCase {
  const char* name;
  std::function<void(PopupWindow&)> open;
};

void PrintTo(const PopupCase& c, std::ostream* out) { *out << c.name; }

class WindowCloseKeyTest : public ::testing::TestWithParam<PopupCase> {};

TEST_P(WindowCloseKeyTest, AltF4OnAnOpenPopupClosesItAndItsWindow) {
  installWindowCloseKey();
  PopupWindow w;
  ASSERT_TRUE(test::showActive(&w.window));
  GetParam().open(w);
  ASSERT_NE(test::waitForPopup(), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_F4, Qt::AltModifier);
  EXPECT_TRUE(test::waitForNoPopup());
  EXPECT_TRUE(test::waitUntil([&] { return !w.window.isVisible(); })) << "the window stayed open";
}

INSTANTIATE_TEST_SUITE_P(Popups, WindowCloseKeyTest,
                         ::testing::Values(PopupCase{"dropDownList",
                                                     [](PopupWindow& w) {
                                                       w.dropDown->setFocus(Qt::TabFocusReason);
                                                       test::pressKey(Qt::Key_Down, Qt::AltModifier);
                                                     }},
                                           PopupCase{"suggestions",
                                                     [](PopupWindow& w) {
                                                       w.field->setFocus(Qt::TabFocusReason);
                                                       test::typeText(QStringLiteral("a"));
                                                     }}),
                         [](const ::testing::TestParamInfo<PopupCase>& info) { return std::string(info.param.name); });

// F4 without Alt opens and shuts a drop-down's list as before; the window stays.
TEST(WindowCloseKey, F4AloneIsTheDropDownsOwnKey) {
  installWindowCloseKey();
  PopupWindow w;
  ASSERT_TRUE(test::showActive(&w.window));
  w.dropDown->setFocus(Qt::TabFocusReason);
  test::pressKey(Qt::Key_F4);
  ASSERT_NE(test::waitForPopup(), nullptr);
  test::pressKey(Qt::Key_F4);
  EXPECT_TRUE(test::waitForNoPopup());
  EXPECT_TRUE(w.window.isVisible());
}

// A list in a popover over the window (a grid cell's statuses) holds the
// keys as a popup does without being a window: Alt+F4 there closes it and
// its window all the same.
TEST(WindowCloseKey, AltF4OnAnOpenPopoverClosesItAndItsWindow) {
  installWindowCloseKey();
  PopupWindow w;
  w.window.resize(400, 300);
  ASSERT_TRUE(test::showActive(&w.window));
  auto* list = new QListWidget;
  list->setAccessibleName(QStringLiteral("Status"));
  list->addItems({QStringLiteral("Blank"), QStringLiteral("Framed")});
  const QPointer<Popover> popover = new Popover(&w.window, list, QRect(10, 10, 100, 20), QSize(160, 120));
  ASSERT_TRUE(test::waitForFocus(list)) << test::describeFocus();
  test::pressKey(Qt::Key_F4, Qt::AltModifier);
  EXPECT_TRUE(test::waitUntil([&] { return !popover || !popover->isVisible(); })) << "the list stayed open";
  EXPECT_TRUE(test::waitUntil([&] { return !w.window.isVisible(); })) << "the window stayed open";
}

}  // namespace
}  // namespace veltrix
