// What a screen reader is told of a drop-down: its label as its name and the
// shown choice as its value and its text, read anew after each choice made
// with the keys; one that takes typing leaves its text to its field. The
// naming check fails a drop-down named only by its choice and a Tab stop
// heard as no control.

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/accessibility_check.h"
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

// A drop-down heard by the choice it shows, a painted part that takes the
// keys with no role of its own and a label that takes the keys are each a
// fault of the naming check; named and given their roles, none is.
TEST(NamingCheck, FindsDropDownsNamedByTheirChoiceAndStopsHeardAsNoControl) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* stage = new QComboBox(&window);
  stage->setObjectName(QStringLiteral("stage"));
  stage->addItems({QStringLiteral("Framing"), QStringLiteral("Drywall")});
  auto* cell = new QWidget(&window);
  cell->setObjectName(QStringLiteral("cell"));
  cell->setAccessibleName(QStringLiteral("Framing: Roof"));
  cell->setFocusPolicy(Qt::StrongFocus);
  cell->setMinimumSize(40, 20);
  auto* invitation = new QLabel(QStringLiteral("Type a note..."), &window);
  invitation->setObjectName(QStringLiteral("invitation"));
  invitation->setAccessibleName(QStringLiteral("Type a note"));
  invitation->setFocusPolicy(Qt::StrongFocus);
  auto* field = new QPlainTextEdit(&window);
  field->setAccessibleName(QStringLiteral("Note text"));
  field->setTabChangesFocus(true);
  field->hide();
  for (QWidget* part : {static_cast<QWidget*>(stage), cell, static_cast<QWidget*>(invitation)}) column->addWidget(part);
  column->addWidget(field);
  ASSERT_TRUE(test::showActive(&window));
  const QStringList faults = test::controlsWithoutAccessibleName(&window);
  EXPECT_THAT(faults, ::testing::Contains(QStringLiteral("drop-down without a name: QComboBox at stage")));
  EXPECT_THAT(faults, ::testing::Contains(QStringLiteral("Tab stop heard as filler: QWidget at cell")));
  EXPECT_THAT(faults, ::testing::Contains(QStringLiteral("Tab stop heard as a read-only label: QLabel at invitation")));

  stage->setAccessibleName(QStringLiteral("Stage"));
  cell->setFocusPolicy(Qt::NoFocus);
  setAccessibleStandIn(invitation, field);
  EXPECT_THAT(test::controlsWithoutAccessibleName(&window), ::testing::IsEmpty());
}

// A label that stands for a field not shown yet is heard as that field,
// empty and editable, by the label's name; text put into it reaches the
// field, which takes the keys.
TEST(StandInFieldAccessible, IsHeardAsAnEmptyEditableFieldAndHandsTextOn) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* invitation = new QLabel(QStringLiteral("Type a note..."), &window);
  invitation->setAccessibleName(QStringLiteral("Type a note"));
  invitation->setFocusPolicy(Qt::StrongFocus);
  auto* field = new QPlainTextEdit(&window);
  column->addWidget(invitation);
  column->addWidget(field);
  // A screen reader met the label before it stood in for the field.
  ASSERT_EQ(QAccessible::queryAccessibleInterface(invitation)->role(), QAccessible::StaticText);
  setAccessibleStandIn(invitation, field);
  ASSERT_TRUE(test::showActive(&window));
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(invitation);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::EditableText);
  EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Type a note"));
  EXPECT_TRUE(face->state().editable);
  EXPECT_FALSE(face->state().readOnly);
  EXPECT_TRUE(face->state().multiLine);
  ASSERT_NE(face->textInterface(), nullptr);
  EXPECT_EQ(face->textInterface()->characterCount(), 0);
  ASSERT_NE(face->editableTextInterface(), nullptr);
  face->editableTextInterface()->insertText(0, QStringLiteral("Hinge loose"));
  EXPECT_EQ(field->toPlainText(), QStringLiteral("Hinge loose"));
  EXPECT_TRUE(test::waitForFocus(field));
}

}  // namespace
}  // namespace veltrix
