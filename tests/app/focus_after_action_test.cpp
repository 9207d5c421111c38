// Where the keyboard lands after an action that removes, turns off or
// builds anew the control that had it, over the sample world: each action
// pressed with the keys as its user does, the focus expected on a named
// control of the same page or dialog, never on the frame (rail, app bar,
// Back, search) nor nowhere.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "app/veltrix_app.h"
#include "app_fixture.h"
#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "helpers/task_filter_prefs.h"
#include "modules/lotgrid/lot_grid_model.h"
#include "modules/lotgrid/lot_grid_table.h"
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
// of the control the focus goes back to (empty: any of the page's), on the
// page shown then; the page's argument, and whether that control is the
// frame's (the opener of a menu of the app bar).
struct FocusAfterAction {
  const char* name;
  const char* path;
  std::function<void(FocusAfterActionTest&)> act;
  QString lands;
  QVariant argument = {};
  bool inFrame = false;
};

void PrintTo(const FocusAfterAction& action, std::ostream* out) { *out << action.name; }

class FocusAfterActionTest : public test::SampleClientTest, public ::testing::WithParamInterface<FocusAfterAction> {
 public:
  QWidget* mainWindow() const { return window; }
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
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        const QString spoken = widget->accessibleName().isEmpty() && button ? button->text() : widget->accessibleName();
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && spoken == name) {
          control = widget;
        }
      }
      return control != nullptr;
    });
    if (!control) return nullptr;
    control->setFocus(Qt::TabFocusReason);
    return test::waitForFocus(control) ? control : nullptr;
  }

  // The edit ends once the footer has let go of it: a save turns Save off
  // at once, but Cancel goes only when the service has the change and the
  // save is over. What the save's end moves comes after the action, not
  // within the quiet spell that checks where the focus stays.
  bool waitForTheEditToEnd() const {
    return test::waitUntil([this] {
      for (QWidget* widget : content()->findChildren<QWidget*>()) {
        if (widget->accessibleName() == QStringLiteral("Cancel Changes") && widget->isVisible()) return false;
      }
      return true;
    });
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
  ASSERT_TRUE(t.waitForTheEditToEnd());
}

QString shownPath() { return locator().get<NavigationService>().currentPath(); }

// A click on a lot's identifier in the grid opens its page.
void openALotFromTheGrid(FocusAfterActionTest& t) {
  LotGridTable* grid = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    grid = t.content()->findChild<LotGridTable*>();
    return grid && grid->isVisible() && grid->model()->rowCount() > 0;
  }));
  const auto* model = static_cast<const LotGridModel*>(grid->model());
  QTableView* identifiers = grid->identifierView();
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->line(row).kind != GridLine::Kind::lot) continue;
    const QRect cell = identifiers->visualRect(identifiers->model()->index(row, 0));
    test::clickOn(identifiers->viewport(), QPoint(cell.left() + 16, cell.center().y()));
    break;
  }
  ASSERT_TRUE(test::waitUntil([] { return shownPath() == QStringLiteral("/lots/detail"); }));
}

// A new community made by keys: its name, its market and its builder, then Enter.
void saveANewCommunity(FocusAfterActionTest& t) {
  ASSERT_NE(FocusAfterActionTest::focusControl(t.content(), QStringLiteral("New Community")), nullptr)
      << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(test::waitUntil([] { return !openDialogPanels().isEmpty(); }));
  ASSERT_TRUE(test::waitForFocusInside(openDialogPanels().last())) << test::describeFocus();
  test::typeText(QStringLiteral("Quail Run"));
  for (const QString& field : {QStringLiteral("Search for market"), QStringLiteral("Search for builder")}) {
    ASSERT_TRUE(test::tabUntil([&] { return test::focusNamed(field); })) << test::describeFocus();
    test::typeText(QStringLiteral("A"));
    ASSERT_NE(test::waitForPopup(), nullptr) << test::describeFocus();
    test::pressKey(Qt::Key_Down);
    test::pressKey(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !test::focusNamed(field); })) << test::describeFocus();
  }
  ASSERT_TRUE(test::waitUntil([] { return test::focusNamed(QStringLiteral("Save")); })) << test::describeFocus();
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([] { return shownPath() == QStringLiteral("/community/detail"); }));
  ASSERT_TRUE(test::waitUntil([] { return openDialogPanels().isEmpty(); }));
}

// The edit opened by its button, a field changed, then the footer's button of that name pressed.
void endAnEdit(FocusAfterActionTest& t, const QString& edit, const QString& field, const QString& button) {
  ASSERT_NE(FocusAfterActionTest::focusControl(t.content(), edit), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  // The field opens for typing; the keys go there, or Tab takes them there.
  ASSERT_TRUE(test::waitUntil([&] {
    for (auto* edit : t.content()->findChildren<QLineEdit*>()) {
      if (edit->accessibleName() == field && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) return true;
    }
    return false;
  }));
  if (!test::focusNamed(field))
    ASSERT_TRUE(test::tabUntil([&] { return test::focusNamed(field); })) << test::describeFocus();
  test::pressKey(Qt::Key_End);
  test::typeText(QStringLiteral(" B"));
  ASSERT_NE(FocusAfterActionTest::focusControl(t.content(), button), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(t.waitForTheEditToEnd());
}

void saveACommunitysChanges(FocusAfterActionTest& t) {
  endAnEdit(t, QStringLiteral("Edit community information"), QStringLiteral("Community Name"),
            QStringLiteral("Save Changes"));
}

void cancelALotsChanges(FocusAfterActionTest& t) {
  endAnEdit(t, QStringLiteral("Edit lot details"), QStringLiteral("Lot"), QStringLiteral("Cancel Changes"));
}

void closeTheUserMenuWithEscape(FocusAfterActionTest& t) {
  ASSERT_NE(FocusAfterActionTest::focusControl(t.mainWindow(), QStringLiteral("User menu")), nullptr)
      << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(test::waitUntil([] { return test::focusNamed(QStringLiteral("Light Mode")); })) << test::describeFocus();
  test::pressKey(Qt::Key_Escape);
}

const FocusAfterAction kActions[] = {
    {"TaskFiltersSaved", "/order-tasks", saveTaskFiltersAfterTheChipsChanged, QStringLiteral("Task Filters")},
    {"ReportSaveAsCancelled", "/dashboard", cancelTheReportsSaveAs, QStringLiteral("Lot Detail Report")},
    {"DivisionSaved", "/division", saveADivisionsChanges, QString()},
    // A page opened starts on its first input, else on its first control
    // that deletes nothing: never on its Delete.
    {"LotOpenedFromTheGrid", "/lots", openALotFromTheGrid, QStringLiteral("Edit lot details")},
    {"NewCommunitySaved", "/community", saveANewCommunity, QStringLiteral("Edit community information")},
    // An edit ended: back on the button that starts one.
    {"CommunityChangesSaved", "/community/detail", saveACommunitysChanges, QStringLiteral("Edit community information"),
     QVariant::fromValue<qlonglong>(10)},
    {"LotChangesCancelled", "/lots/detail", cancelALotsChanges, QStringLiteral("Edit lot details"),
     QStringLiteral("sample-lot-03")},
    // A menu closed with Escape gives the keys back to its opener.
    {"UserMenuClosedWithEscape", "/lots", closeTheUserMenuWithEscape, QStringLiteral("User menu"), {}, true},
};

TEST_P(FocusAfterActionTest, TheFocusLandsOnANamedControlOfThePage) {
  const FocusAfterAction& action = GetParam();
  window->resize(1440, 900);
  locator().get<NavigationService>().push(QString::fromUtf8(action.path), action.argument);
  ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QString::fromUtf8(action.path); }));
  // The user acts on the page once it shows, with the keys where it started
  // them: it has had its first turn, in which it places them.
  ASSERT_TRUE(test::waitUntil([] {
    QCoreApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->isVisible();
  })) << test::describeFocus();
  ASSERT_NO_FATAL_FAILURE(action.act(*this));
  QWidget* within = action.inFrame ? static_cast<QWidget*>(window) : content();
  const auto stays = [&] { return action.inFrame ? test::focusedName() == action.lands : focusStaysOn(within); };
  EXPECT_TRUE(test::waitUntil(stays)) << test::describeFocus();
  // Where it stays, not where it passes.
  test::passAQuietSpell();
  EXPECT_TRUE(stays()) << test::describeFocus();
  if (!action.lands.isEmpty()) EXPECT_EQ(test::focusedName(), action.lands) << test::describeFocus();
}

INSTANTIATE_TEST_SUITE_P(Actions, FocusAfterActionTest, ::testing::ValuesIn(kActions),
                         [](const ::testing::TestParamInfo<FocusAfterAction>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace veltrix
