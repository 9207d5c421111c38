// Dialogs over a real window, offscreen: results, dismissal, modality.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "widgets/screen.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

using namespace std::chrono_literals;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(1000, 700);
    pageField = new QLineEdit(&window);
    window.show();
    setRootWindow(&window);
  }
  void TearDown() override { setRootWindow(nullptr); }

  QWidget* panel() {
    const auto panels = openDialogPanels();
    return panels.isEmpty() ? nullptr : panels.last();
  }
  // Clicks the barrier at the window's top-left corner, outside any dialog.
  void clickBarrier() {
    QWidget* overlay = panel()->parentWidget();
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
  }

  QWidget window;
  QLineEdit* pageField = nullptr;
};

// Opens a dialog whose action closes it with 42.
QCoro::Task<std::optional<int>> askForNumber(QPushButton* action) {
  auto showing = veltrixDialog<int>({action}, new QLabel(QStringLiteral("Pick")), QStringLiteral("Number"));
  co_return co_await std::move(showing);
}

TEST_F(DialogTest, ClosesWithTheValueItsActionGives) {
  auto* ok = new QPushButton(QStringLiteral("OK"));
  QObject::connect(ok, &QPushButton::clicked, ok, [ok] { closeDialog(ok, 42); });
  QTimer::singleShot(0, [&] { QTest::mouseClick(ok, Qt::LeftButton); });
  EXPECT_EQ(test::runTask(askForNumber(ok)), 42);
  EXPECT_TRUE(openDialogPanels().isEmpty());
}

TEST_F(DialogTest, AClickOnTheBarrierDismissesWithoutAValue) {
  auto* ok = new QPushButton(QStringLiteral("OK"));
  QTimer::singleShot(0, [&] {
    const auto title = panel()->findChild<QLabel*>(QStringLiteral("dialogTitle"));
    EXPECT_EQ(title->text(), QStringLiteral("Number"));
    // A click inside the dialog keeps it open.
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_EQ(openDialogPanels().size(), 1);
    clickBarrier();
  });
  EXPECT_EQ(test::runTask(askForNumber(ok)), std::nullopt);
}

TEST_F(DialogTest, CustomModalHasA425WideBodyAndEndsOnEscape) {
  auto* body = new QLabel(QStringLiteral("Delete this builder?"));
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(body->width(), 425);
    QTest::keyClick(panel(), Qt::Key_Escape);
  });
  test::runTask(customModal(new QPushButton(QStringLiteral("Delete")), body, QStringLiteral("Delete")));
  EXPECT_TRUE(openDialogPanels().isEmpty());
}

TEST_F(DialogTest, KeysDoNotReachThePageBelow) {
  auto* input = new QLineEdit;
  QTimer::singleShot(0, [&] {
    QTest::keyClicks(pageField, QStringLiteral("abc"));
    QTest::keyClicks(input, QStringLiteral("ok"));
    clickBarrier();
  });
  test::runTask(customModal(new QPushButton(QStringLiteral("Save")), input, QStringLiteral("Name")));
  EXPECT_EQ(pageField->text(), QString());
  EXPECT_EQ(input->text(), QStringLiteral("ok"));
}

TEST_F(DialogTest, DynamicModalKeepsItsWidthAndMinimumHeight) {
  auto* body = new QLabel(QStringLiteral("short"));
  QTimer::singleShot(0, [&] {
    auto* scroll = panel()->findChild<QWidget*>(QStringLiteral("dialogBodyScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->width(), 600);
    EXPECT_GE(scroll->height(), 100);
    dismissDialog(body);
  });
  DynamicModal modal(&window, QStringLiteral("Report"), body, new QPushButton(QStringLiteral("Close")), 600);
  test::runTask(modal.customModal());
}

TEST_F(DialogTest, ClosingTheWindowEndsTheWait) {
  auto* other = new QWidget;
  other->resize(500, 400);
  other->show();
  QTimer::singleShot(0, [other] { delete other; });
  DynamicModal modal(other, QStringLiteral("Gone"), new QLabel(QStringLiteral("x")), nullptr, 300);
  test::runTask(modal.customModal(), 5s);
  EXPECT_TRUE(openDialogPanels().isEmpty());
}

}  // namespace
}  // namespace veltrix
