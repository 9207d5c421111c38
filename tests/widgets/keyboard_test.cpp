// Enter presses the focused button, as Space does, wherever the button sits:
// a page's push and tool buttons, and a default button of a dialog no more
// than once; other keys and other controls are left alone, and in one of
// the client's dialogs Enter on a small tool button still confirms. A
// table's cell is focused for screen readers only while the table is.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/dialog_flow.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

struct EnterCase {
  const char* name;
  // Builds the focused control inside the window.
  std::function<QAbstractButton*(QWidget*)> make;
  int key;
  Qt::KeyboardModifiers modifiers;
  int expectedClicks;
};

QAbstractButton* pushButton(QWidget* parent) { return new QPushButton(QStringLiteral("Add Builder"), parent); }
QAbstractButton* toolButton(QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(QStringLiteral("Edit"));
  return button;
}
QAbstractButton* checkableButton(QWidget* parent) {
  auto* button = new QPushButton(QStringLiteral("Hide Completed"), parent);
  button->setCheckable(true);
  return button;
}
QAbstractButton* checkBox(QWidget* parent) { return new QCheckBox(QStringLiteral("HVAC"), parent); }

class EnterPressesTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterPressesTest, TheFocusedButton) {
  installEnterPressesButtons();
  const EnterCase& c = GetParam();
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  QAbstractButton* button = c.make(&window);
  column->addWidget(button);
  int clicks = 0;
  QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
  ASSERT_TRUE(test::showActive(&window));
  button->setFocus();
  ASSERT_TRUE(test::waitForFocus(button));
  test::pressKey(c.key, c.modifiers);
  EXPECT_EQ(clicks, c.expectedClicks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EnterPressesTest,
    ::testing::Values(EnterCase{"push button, Return", pushButton, Qt::Key_Return, {}, 1},
                      EnterCase{"push button, keypad Enter", pushButton, Qt::Key_Enter, Qt::KeypadModifier, 1},
                      EnterCase{"push button, Space", pushButton, Qt::Key_Space, {}, 1},
                      EnterCase{"tool button, Return", toolButton, Qt::Key_Return, {}, 1},
                      EnterCase{"checkable button, Return", checkableButton, Qt::Key_Return, {}, 1},
                      EnterCase{"push button, Ctrl+Return", pushButton, Qt::Key_Return, Qt::ControlModifier, 0},
                      EnterCase{"check box, Return", checkBox, Qt::Key_Return, {}, 0}),
    [](const ::testing::TestParamInfo<EnterCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(EnterPresses, ADisabledButtonStaysUnpressedAndADialogsButtonIsPressedOnce) {
  installEnterPressesButtons();
  QDialog dialog;
  auto* column = new QVBoxLayout(&dialog);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  auto* save = new QPushButton(QStringLiteral("Save"), &dialog);
  column->addWidget(cancel);
  column->addWidget(save);
  int cancels = 0;
  QObject::connect(cancel, &QPushButton::clicked, [&cancels] { ++cancels; });
  ASSERT_TRUE(test::showActive(&dialog));
  cancel->setFocus();
  ASSERT_TRUE(test::waitForFocus(cancel));
  test::pressKey(Qt::Key_Return);
  EXPECT_EQ(cancels, 1);

  QWidget window;
  auto* row = new QVBoxLayout(&window);
  auto* other = new QPushButton(QStringLiteral("Other"), &window);
  auto* off = new QPushButton(QStringLiteral("Off"), &window);
  row->addWidget(other);
  row->addWidget(off);
  int offClicks = 0;
  QObject::connect(off, &QPushButton::clicked, [&offClicks] { ++offClicks; });
  ASSERT_TRUE(test::showActive(&window));
  off->setFocus();
  ASSERT_TRUE(test::waitForFocus(off));
  off->setEnabled(false);
  test::pressKey(Qt::Key_Return);
  EXPECT_EQ(offClicks, 0);
}

TEST(EnterPresses, InADialogEnterOnAToolButtonConfirmsAndOnAPushButtonPressesIt) {
  installEnterPressesButtons();
  QWidget window;
  window.resize(800, 600);
  setRootWindow(&window);
  ASSERT_TRUE(test::showActive(&window));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  auto* remove = new QToolButton(body);
  remove->setText(QStringLiteral("Remove"));
  auto* other = new QPushButton(QStringLiteral("Other"), body);
  column->addWidget(remove);
  column->addWidget(other);
  int removes = 0;
  int others = 0;
  QObject::connect(remove, &QToolButton::clicked, [&removes] { ++removes; });
  QObject::connect(other, &QPushButton::clicked, [&others] { ++others; });
  DialogState state;
  state.enable.set(true);
  int confirms = 0;
  StandardDialog dialog;
  dialog.title = QStringLiteral("Add Builder");
  dialog.body = body;
  dialog.confirm = [&confirms]() -> QCoro::Task<bool> {
    ++confirms;
    co_return false;
  };
  auto showing = showStandardDialog(std::move(dialog), state);
  ASSERT_TRUE(test::waitUntil([] { return !openDialogPanels().isEmpty(); }));
  other->setFocus();
  ASSERT_TRUE(test::waitForFocus(other));
  test::pressKey(Qt::Key_Return);
  EXPECT_EQ(others, 1);
  remove->setFocus();
  ASSERT_TRUE(test::waitForFocus(remove));
  test::pressKey(Qt::Key_Return);
  EXPECT_EQ(removes, 0);
  EXPECT_EQ(confirms, 1);
  test::pressKey(Qt::Key_Escape);
  test::runTask(std::move(showing));
  setRootWindow(nullptr);
}

// A screen reader hears a table's cell as focused while the table has the
// keyboard, not after Tab has left it; Shift+Tab back finds the same cell.
TEST(KeyboardTable, ACellIsFocusedForScreenReadersOnlyWhileItsTableIs) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* before = new QPushButton(QStringLiteral("Before"), &window);
  auto* table = new QTableView(&window);
  QStandardItemModel model(3, 3);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col)
      model.setItem(row, col, new QStandardItem(QStringLiteral("%1,%2").arg(row).arg(col)));
  }
  table->setModel(&model);
  setUpKeyboardTable(table, QAbstractItemView::SingleSelection);
  auto* after = new QPushButton(QStringLiteral("After"), &window);
  for (QWidget* widget : {static_cast<QWidget*>(before), static_cast<QWidget*>(table), static_cast<QWidget*>(after)}) {
    column->addWidget(widget);
  }
  ASSERT_TRUE(test::showActive(&window));
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(table);
  ASSERT_NE(face, nullptr);
  ASSERT_NE(face->tableInterface(), nullptr);
  const auto focusedCells = [&] {
    QStringList cells;
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        QAccessibleInterface* cell = face->tableInterface()->cellAt(row, col);
        if (cell && cell->state().focused) cells << cell->text(QAccessible::Name);
      }
    }
    return cells;
  };

  before->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(before));
  test::pressKey(Qt::Key_Tab);
  ASSERT_TRUE(test::waitForFocus(table)) << test::describeFocus();
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Right);
  EXPECT_EQ(focusedCells(), QStringList{QStringLiteral("1,1")});
  test::pressKey(Qt::Key_Tab);
  ASSERT_TRUE(test::waitForFocus(after)) << test::describeFocus();
  EXPECT_EQ(focusedCells(), QStringList()) << "Tab has left the table";
  test::pressKey(Qt::Key_Backtab);
  ASSERT_TRUE(test::waitForFocus(table)) << test::describeFocus();
  EXPECT_EQ(focusedCells(), QStringList{QStringLiteral("1,1")});
  EXPECT_EQ(table->currentIndex(), model.index(1, 1));
}

}  // namespace
}  // namespace veltrix
