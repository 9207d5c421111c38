// Dialogs over a real window, offscreen: results, dismissal, modality.

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "harness/test_support.h"
#include "widgets/accessibility_check.h"
#include "widgets/dialog_flow.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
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
  // Read while the dialog is open: it deletes its body when it ends.
  QString typed;
  QTimer::singleShot(0, [&] {
    QTest::keyClicks(pageField, QStringLiteral("abc"));
    QTest::keyClicks(input, QStringLiteral("ok"));
    typed = input->text();
    clickBarrier();
  });
  test::runTask(customModal(new QPushButton(QStringLiteral("Save")), input, QStringLiteral("Name")));
  EXPECT_EQ(pageField->text(), QString());
  EXPECT_EQ(typed, QStringLiteral("ok"));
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

// The confirm labels of the app's dialogs, in every confirm style, idle and
// busy, in both looks: no button cuts its label short.
TEST_F(DialogTest, StandardDialogButtonsFitTheirLabels) {
  const QStringList labels = {QStringLiteral("Save"), QStringLiteral("Confirm"), QStringLiteral("Yes, delete"),
                              QStringLiteral("Yes, Delete."), QStringLiteral("Save Changes")};
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    for (const ConfirmStyle style : {ConfirmStyle::filled, ConfirmStyle::removal, ConfirmStyle::destructive}) {
      for (const QString& label : labels) {
        SCOPED_TRACE((label + QStringLiteral(" style %1 look %2").arg(int(style)).arg(int(mode))).toStdString());
        DialogState state;
        state.enable.set(true);
        StandardDialog dialog;
        dialog.title = QStringLiteral("Confirm");
        dialog.body = new QLabel(QStringLiteral("Sure?"));
        dialog.confirmLabel = label;
        dialog.style = style;
        QTimer::singleShot(0, [&] {
          ASSERT_NE(panel(), nullptr);
          const auto fits = [&] { return panel()->isVisible() && test::buttonsWithClippedLabels(panel()).isEmpty(); };
          EXPECT_EQ(confirmButtonOf(panel())->label(), label);
          EXPECT_TRUE(test::waitUntil(fits, 5s)) << test::buttonsWithClippedLabels(panel()).join(u'\n').toStdString();
          state.saving.set(true);
          EXPECT_TRUE(test::waitUntil(fits, 5s)) << test::buttonsWithClippedLabels(panel()).join(u'\n').toStdString();
          state.saving.set(false);
          dismissDialog(panel());
        });
        test::runTask(showStandardDialog(std::move(dialog), state));
      }
    }
  }
}

// A confirm button that may not be pressed yet looks it, in both looks:
// its fill and its label both change when it is disabled.
TEST_F(DialogTest, ADisabledConfirmButtonIsDrawnDisabled) {
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    for (const ConfirmStyle style : {ConfirmStyle::filled, ConfirmStyle::destructive}) {
      SCOPED_TRACE(QStringLiteral("style %1 look %2").arg(int(style)).arg(int(mode)).toStdString());
      DialogState state;
      StandardDialog dialog;
      dialog.title = QStringLiteral("Delete team");
      dialog.body = new QLabel(QStringLiteral("Sure?"));
      dialog.confirmLabel = QStringLiteral("Yes, delete");
      dialog.style = style;
      dialog.removalWaitsForEnable = true;
      QTimer::singleShot(0, [&] {
        ASSERT_TRUE(test::waitUntil([&] { return panel() && panel()->isVisible(); }));
        BusyButton* confirm = confirmButtonOf(panel());
        auto* label = confirm->findChild<QLabel*>();
        ASSERT_FALSE(confirm->isEnabled());
        const QImage disabled = confirm->grab().toImage();
        const QColor disabledText = label->palette().color(QPalette::Disabled, label->foregroundRole());
        state.enable.set(true);
        ASSERT_TRUE(confirm->isEnabled());
        const QImage enabled = confirm->grab().toImage();
        const QColor enabledText = label->palette().color(QPalette::Active, label->foregroundRole());
        const QPoint fill(4, confirm->height() / 2);
        EXPECT_NE(disabled.pixelColor(fill), enabled.pixelColor(fill));
        EXPECT_NE(disabledText, enabledText);
        dismissDialog(panel());
      });
      test::runTask(showStandardDialog(std::move(dialog), state));
    }
  }
}

}  // namespace
}  // namespace veltrix
