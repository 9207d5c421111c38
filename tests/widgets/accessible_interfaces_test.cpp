// What a screen reader is told of a drop-down: its label as its name and the
// shown choice as its value and its text, read anew after each choice made
// with the keys; one that takes typing leaves its text to its field.

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/accessible_interfaces.h"

namespace veltrix {
namespace {

// The text a screen reader reads from the interface, or nothing without one.
QString readText(QAccessibleInterface* face) {
  QAccessibleTextInterface* text = face->textInterface();
  return text ? text->text(0, text->characterCount()) : QString();
}

// The innermost part of the tree below `face` that says it has the focus.
QAccessibleInterface* innermostFocused(QAccessibleInterface* face) {
  for (int i = 0; i < face->childCount(); ++i) {
    QAccessibleInterface* child = face->child(i);
    if (!child) continue;
    if (QAccessibleInterface* inner = innermostFocused(child)) return inner;
  }
  return face->state().focused ? face : nullptr;
}

// A multi-line text field reached with Tab is heard by its name: the part
// it draws its text in is not told as focused in its stead.
TEST(TextFieldAccessible, TheFocusedFieldIsHeardByItsName) {
  installAccessibleInterfaces();
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* before = new QLineEdit(&window);
  before->setAccessibleName(QStringLiteral("Subject"));
  auto* plain = new QPlainTextEdit(&window);
  plain->setAccessibleName(QStringLiteral("Note text"));
  plain->setTabChangesFocus(true);
  auto* rich = new QTextEdit(&window);
  rich->setAccessibleName(QStringLiteral("Release notes"));
  rich->setTabChangesFocus(true);
  column->addWidget(before);
  column->addWidget(plain);
  column->addWidget(rich);
  ASSERT_TRUE(test::showActive(&window));
  before->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(before));
  for (const QString& name : {QStringLiteral("Note text"), QStringLiteral("Release notes")}) {
    test::pressKey(Qt::Key_Tab);
    QAccessibleInterface* heard = innermostFocused(QAccessible::queryAccessibleInterface(&window));
    ASSERT_NE(heard, nullptr) << name.toStdString();
    EXPECT_EQ(heard->text(QAccessible::Name).toStdString(), name.toStdString());
    EXPECT_EQ(heard->role(), QAccessible::EditableText) << name.toStdString();
  }
}

TEST(ComboAccessible, TellsItsLabelAndItsCurrentChoice) {
  installAccessibleInterfaces();
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* users = new QComboBox(&window);
  users->setAccessibleName(QStringLiteral("Lots assigned to"));
  users->addItems({QStringLiteral("Ann Lee"), QStringLiteral("Bob Ray")});
  auto* unnamed = new QComboBox(&window);
  unnamed->addItems({QStringLiteral("Framing"), QStringLiteral("Drywall")});
  auto* typed = new QComboBox(&window);
  typed->setEditable(true);
  typed->setAccessibleName(QStringLiteral("Target"));
  column->addWidget(users);
  column->addWidget(unnamed);
  column->addWidget(typed);
  ASSERT_TRUE(test::showActive(&window));
  // The typed choice comes as a user types it, into the focused field.
  typed->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(typed));
  test::typeText(QStringLiteral("Lot 12"));
  users->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(users));

  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(users);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Lots assigned to"));
  EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("Ann Lee"));
  EXPECT_EQ(readText(face), QStringLiteral("Ann Lee"));
  test::pressKey(Qt::Key_Down);
  ASSERT_EQ(users->currentText(), QStringLiteral("Bob Ray"));
  EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Lots assigned to"));
  EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("Bob Ray"));
  EXPECT_EQ(readText(face), QStringLiteral("Bob Ray"));
  EXPECT_EQ(face->textInterface()->text(4, 7), QStringLiteral("Ray"));

  QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(unnamed);
  EXPECT_EQ(plain->text(QAccessible::Name), QStringLiteral("Framing"));
  EXPECT_EQ(readText(plain), QStringLiteral("Framing"));

  QAccessibleInterface* field = QAccessible::queryAccessibleInterface(typed);
  EXPECT_EQ(field->text(QAccessible::Value), QStringLiteral("Lot 12"));
  EXPECT_EQ(field->textInterface(), nullptr);
  EXPECT_EQ(readText(QAccessible::queryAccessibleInterface(typed->lineEdit())), QStringLiteral("Lot 12"));
}

}  // namespace
}  // namespace veltrix
