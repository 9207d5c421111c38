// The running client ends when its window is closed from the window system,
// also while a drop-down's list is open on it. The list holds the keyboard
// (on X11 it grabs it), so the window manager's close key, Alt+F4, comes to
// the list; the list used to take it for its own and shut, and the client
// went on running until a second close. Nor does a window of the program's
// own left open beside it keep the client running: the client used to end
// only once Qt found no window left open.

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "app/veltrix_app.h"
#include "app_fixture.h"
#include "support/test_support.h"
#include "support/user_input.h"

namespace veltrix {
namespace {

using namespace std::chrono_literals;

// How long the client may take to end before the test gives up on it.
constexpr auto kMostToEnd = 60s;
constexpr int kStillRunning = 3;

class WindowCloseTest : public test::SampleClientTest {
 protected:
  // Runs the client's event loop, as its main does, with `close` sent once
  // it runs: the loop's exit code, or kStillRunning when the client did not
  // end.
  static int runUntilEnded(const std::function<void()>& close) {
    QTimer::singleShot(0, qApp, close);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, qApp, [] { QCoreApplication::exit(kStillRunning); });
    giveUp.start(kMostToEnd);
    return QApplication::exec();
  }
};

TEST_F(WindowCloseTest, AltF4OnAnOpenDropDownListEndsTheClient) {
  ASSERT_TRUE(test::showActive(window));
  QComboBox* users = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    users = window->findChild<QComboBox*>(QStringLiteral("lotUserFilter"));
    return users && users->isVisible() && users->count() > 0;
  }));
  test::clickOn(users);
  ASSERT_NE(test::waitForPopup(), nullptr) << test::describeFocus();
  EXPECT_EQ(runUntilEnded([] { test::pressKey(Qt::Key_F4, Qt::AltModifier); }), 0)
      << "the client went on running; its window is " << (window->isVisible() ? "open" : "closed");
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(WindowCloseTest, AWindowLeftOpenBesideItDoesNotKeepTheClientRunning) {
  ASSERT_TRUE(test::showActive(window));
  // Any window of the program's own, not owned by the main one, still shown.
  QWidget leftOpen;
  leftOpen.setWindowTitle(QStringLiteral("Left open"));
  leftOpen.show();
  ASSERT_TRUE(test::waitUntil([&] { return leftOpen.isVisible(); }));
  // What Qt does with the window system's close of the window.
  EXPECT_EQ(runUntilEnded([this] { window->close(); }), 0) << "the client went on running";
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace veltrix
