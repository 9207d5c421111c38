// Where the keyboard lands after an action that removes, turns off or
// builds anew the control that had it, over the sample world: each action
// pressed with the keys as its user does, the focus expected on a named
// control of the same page or dialog, never on the frame (rail, app bar,
// Back, search) nor nowhere.

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "app/veltrix_app.h"
#include "app_fixture.h"
#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "helpers/task_filter_prefs.h"
#include "modules/tasks/order_tasks_controller.h"
#include "navigation/build_desktop.h"
#include "navigation/navigator_host.h"
#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/keyboard.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

class FocusAfterActionTest;

// An action: the page it is taken on, how the user takes it, and the name
// of the control the focus goes back to (empty: any of the page's).
struct FocusAfterAction {
  const char* name;
  const char* path;
  std::function<void(FocusAfterActionTest&)> act;
  QString lands;
};

void PrintTo(const FocusAfterAction& action, std::ostream* out) { *out << action.name; }

class FocusAfterActionTest : public test::SampleClientTest, public ::testing::WithParamInterface<FocusAfterAction> {
 public:
  // The page inside the frame.
  QWidget* content() const {
    auto* desktop = frame();
    return desktop ? desktop->page() : page();
  }

  // Puts the focus on the shown, enabled control of that name inside
  // `root`, as Tab would, once it is there.
  static QWidget* focusControl(QWidget* root, const QString& name) {
    QWidget* control = nullptr;
    test::waitUntil([&] {
      control = nullptr;
      for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
            widget->accessibleName() == name) {
          control = widget;
        }
      }
      return control != nullptr;
    });
    if (!control) return nullptr;
    control->setFocus(Qt::TabFocusReason);
    return test::waitForFocus(control) ? control : nullptr;
  }

  // The focus is on a visible, named control inside the page or an open
  // dialog, not on the frame.
  static bool focusStaysOn(QWidget* within) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !focus->isVisible() || test::focusedName().isEmpty()) return false;
    const bool inDialog = !openDialogPanels().isEmpty() && openDialogPanels().last()->isAncestorOf(focus);
    return (within->isAncestorOf(focus) || inDialog) && !insideFrameChrome(focus, focus->window());
  }
};

void saveTaskFiltersAfterTheChipsChanged(FocusAfterActionTest& t) {
  QWidget* opener = FocusAfterActionTest::focusControl(t.content(), QStringLiteral("Task Filters"));
  ASSERT_NE(opener, nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(test::waitUntil([] { return !openDialogPanels().isEmpty(); }));
  ASSERT_TRUE(test::waitForFocusInside(openDialogPanels().last())) << test::describeFocus();
  auto& filters = locator().get<JobSiteTasksController>().filters();
  // A market chosen as a user does: its search opened, a name typed, the first suggestion taken.
  ASSERT_NE(test::tabToNamed(QStringLiteral("Add Markets")), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(test::waitUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }))
      << test::describeFocus();
  test::typeText(QStringLiteral("Au"));
  ASSERT_NE(test::waitForPopup(), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return !filters.editable.get().markets.empty(); })) << test::describeFocus();
  ASSERT_NE(test::tabToNamed(QStringLiteral("Save")), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(test::waitUntil([] { return openDialogPanels().isEmpty(); }));
  EXPECT_FALSE(filters.saved.get().markets.empty());
}

void cancelTheReportsSaveAs(FocusAfterActionTest& t) {
  ASSERT_NE(FocusAfterActionTest::focusControl(t.content(), QStringLiteral("Lot Detail Report")), nullptr)
      << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(test::waitUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }));
  test::pressKey(Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
}

void saveADivisionsChanges(FocusAfterActionTest& t) {
  auto* method = qobject_cast<QComboBox*>(
      FocusAfterActionTest::focusControl(t.content(), QStringLiteral("Default identifier method")));
  ASSERT_NE(method, nullptr) << test::describeFocus();
  const int before = method->currentIndex();
  test::pressKey(before + 1 < method->count() ? Qt::Key_Down : Qt::Key_Up);
  ASSERT_NE(method->currentIndex(), before);
  ASSERT_NE(FocusAfterActionTest::focusControl(t.content(), QStringLiteral("Save Changes")), nullptr)
      << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  // The save bar goes once the service has the change.
  ASSERT_TRUE(test::waitUntil([&] {
    for (QWidget* widget : t.content()->findChildren<QWidget*>()) {
      if (widget->accessibleName() == QStringLiteral("Save Changes") && widget->isVisible() && widget->isEnabled()) {
        return false;
      }
    }
    return true;
  }));
}

const FocusAfterAction kActions[] = {
    {"TaskFiltersSaved", "/order-tasks", saveTaskFiltersAfterTheChipsChanged, QStringLiteral("Task Filters")},
    {"ReportSaveAsCancelled", "/dashboard", cancelTheReportsSaveAs, QStringLiteral("Lot Detail Report")},
    {"DivisionSaved", "/division", saveADivisionsChanges, QString()},
};

TEST_P(FocusAfterActionTest, TheFocusLandsOnANamedControlOfThePage) {
  const FocusAfterAction& action = GetParam();
  window->resize(1440, 900);
  locator().get<NavigationService>().push(QString::fromUtf8(action.path));
  ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QString::fromUtf8(action.path); }));
  ASSERT_NO_FATAL_FAILURE(action.act(*this));
  QWidget* within = content();
  EXPECT_TRUE(test::waitUntil([&] { return focusStaysOn(within); })) << test::describeFocus();
  // Where it stays, not where it passes.
  test::passAQuietSpell();
  EXPECT_TRUE(focusStaysOn(within)) << test::describeFocus();
  if (!action.lands.isEmpty()) EXPECT_EQ(test::focusedName(), action.lands) << test::describeFocus();
}

INSTANTIATE_TEST_SUITE_P(Actions, FocusAfterActionTest, ::testing::ValuesIn(kActions),
                         [](const ::testing::TestParamInfo<FocusAfterAction>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace veltrix
