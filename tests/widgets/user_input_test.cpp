// The shared user-input helper: keys reach the open popup or the focused
// widget through the application, capitals come with Shift, and clicks
// land on what is shown.

#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/user_input.h"

namespace veltrix {
namespace {

// The keys the application delivers to one widget, as seen by an
// application-wide filter (a dialog's).
class KeySpy : public QObject {
 public:
  explicit KeySpy(QObject* target) : target_(target) {}
  QList<int> pressed;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == target_ && event->type() == QEvent::KeyPress) pressed.append(static_cast<QKeyEvent*>(event)->key());
    return false;
  }

 private:
  QObject* target_;
};

class UserInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* column = new QVBoxLayout(&window);
    edit = new QLineEdit(&window);
    button = new QPushButton(QStringLiteral("Save"), &window);
    column->addWidget(edit);
    column->addWidget(button);
    auto* completer = new QCompleter(
        new QStringListModel({QStringLiteral("North"), QStringLiteral("Norway"), QStringLiteral("South")}, &window),
        &window);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    edit->setCompleter(completer);
    ASSERT_TRUE(test::showActive(&window));
    edit->setFocus();
    ASSERT_TRUE(test::waitForFocus(edit));
  }

  QWidget window;
  QLineEdit* edit = nullptr;
  QPushButton* button = nullptr;
};

TEST_F(UserInputTest, KeysReachTheFieldThroughItsPopupAndChooseFromIt) {
  test::typeText(QStringLiteral("n"));
  QWidget* popup = test::waitForPopup();
  ASSERT_NE(popup, nullptr) << test::describeFocus();
  EXPECT_EQ(test::keyTarget()->window(), popup);
  test::typeText(QStringLiteral("orw"));
  EXPECT_EQ(edit->text(), QStringLiteral("norw"));
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  EXPECT_TRUE(test::waitForNoPopup());
  EXPECT_EQ(edit->text(), QStringLiteral("Norway"));
  EXPECT_TRUE(test::waitForFocus(edit));
}

TEST_F(UserInputTest, CapitalsComeWithShiftThroughTheApplication) {
  KeySpy spy(edit);
  qApp->installEventFilter(&spy);
  // No place holds it, so no list opens and takes the keys.
  test::typeText(QStringLiteral("Xy"));
  qApp->removeEventFilter(&spy);
  EXPECT_EQ(edit->text(), QStringLiteral("Xy"));
  EXPECT_EQ(spy.pressed, (QList<int>{Qt::Key_Shift, Qt::Key_X, Qt::Key_Y}));
}

TEST_F(UserInputTest, ClicksAndTabFollowWhatIsShown) {
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  test::clickOn(button);
  EXPECT_EQ(clicks, 1);
  edit->setFocus();
  ASSERT_TRUE(test::waitForFocus(edit));
  test::pressKey(Qt::Key_Tab);
  EXPECT_TRUE(test::waitForFocus(button)) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(test::waitForFocusInside(&window));
}

}  // namespace
}  // namespace veltrix
