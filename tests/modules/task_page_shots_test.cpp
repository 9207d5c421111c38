// Pictures of the order-tasks page, its filter dialog, the trigger page and
// its dialogs over the sample world, in the light and the dark look, for a
// person to look at; in the suite it checks that each of them opens over the
// sample world. For the pictures:
//   VELTRIX_SHOTS_DIR=/tmp/shots xvfb-run -a build/tests/modules/veltrix_modules_tests \
//     --gtest_filter='*TaskPageShots*'

#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/async.h"
#include "core/service_locator.h"
#include "modules/tasks/job_site_trigger_controller.h"
#include "modules/tasks/job_site_trigger_dialogs.h"
#include "modules/tasks/job_site_trigger_view.h"
#include "modules/tasks/order_tasks_controller.h"
#include "modules/tasks/order_tasks_model.h"
#include "modules/tasks/order_tasks_table.h"
#include "modules/tasks/order_tasks_view.h"
#include "modules/tasks/task_filters_dialog.h"
#include "sample_shots_fixture.h"
#include "support/user_input.h"
#include "widgets/search_choose_field.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix::test {
namespace {

// Drives the task pages through one long sequence per look, waiting for each state before it is
// captured. The fixture supplies a common picture prefix and a way to close dialogs completely.
// Each pass builds its own controllers and views, goes from the task list through its filter to
// the triggers and their dialogs, and takes down its pages and the locator entry before the next
// look. The order matters, since a dialog or registration left behind would carry over into the
// following step.
class TaskPageShots : public SampleShotsTest {
 protected:
  // Hides the base method of the same name; without the qualified call it would call itself
  // without end.
  void shoot(const QString& name) { SampleShotsTest::shoot(QStringLiteral("tasks-") + name); }

  static void closeDialogs() {
    for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
    // Waits for the dialog controllers too, not just the panels: new and edit share one controller
    // type, so a lingering one could be what the next find() returns.
    waitUntil([] {
      return openDialogPanels().isEmpty() && !locator().contains<JobSiteTriggerAddDialogController>() &&
             !locator().contains<JobSiteTriggerRemoveDialogController>();
    });
  }
};

TEST_F(TaskPageShots, TaskPagesInBothLooks) {
  ASSERT_TRUE(showActive(&window));
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    useLook(mode);

    auto controller = std::make_shared<JobSiteTasksController>();
    // The filter is kept in the settings store and read back by the next controller, so each pass
    // first clears it.
    controller->filters().clearAll();
    auto* tasks = new JobSiteTasksView(controller);
    showPage(tasks);
    ASSERT_TRUE(waitUntil([tasks] { return !tasks->isLoadingShown(); }));
    shoot(QStringLiteral("list"));

    // Filters on: chips and the lit filter button; scrolled so the second
    // builder's headers push the first one's out.
    TaskFilterPrefs prefs;
    prefs.markets = {1};
    prefs.taskNames = {QStringLiteral("Order Cabinets"), QStringLiteral("Schedule Drywall")};
    prefs.hideCompleted = false;
    controller->filters().save(prefs);
    ASSERT_TRUE(waitUntil([tasks] { return tasks->model()->groups().size() > 1; }));
    const TaskGroup& second = tasks->model()->groups()[1];
    // Leaves the second builder's header 60 below the top, less than the 112 a group header takes,
    // so the held one is partly pushed out. With three tasks in the first group the offset is 112
    // + 3 * 40 = 232 and the list scrolls to 172.
    tasks->table()->scrollToOffset(second.offset - 60);
    shoot(QStringLiteral("filtered-sticky"));
    tasks->table()->scrollToOffset(0);

    // The filter dialog with the builders' list open, as a user opens it.
    QToolButton* filter = nullptr;
    // Saving a filter rebuilds the chip row, so the button is looked up afresh on every try.
    ASSERT_TRUE(waitUntil([&] {
      filter = tasks->chipsBar()->findChild<QToolButton*>(QStringLiteral("taskFilterButton"));
      return filter && filter->isVisible();
    }));
    clickOn(filter);
    QWidget* body = waitForDialogBody(QStringLiteral("taskFiltersBody"));
    ASSERT_TRUE(body);
    auto* builders = body->findChild<TaskFilterSection*>(QStringLiteral("builderSection"));
    // Builders can be added only once a market is chosen; market 1 from the saved filter enables
    // this.
    ASSERT_TRUE(waitUntil([builders] { return builders->toggleButton()->isEnabled(); }));
    clickOn(builders->toggleButton());
    ASSERT_TRUE(waitForFocus(builders->field()->lineEdit())) << describeFocus();
    ASSERT_NE(waitForPopup(), nullptr) << "the builders' list opens as the field takes the keyboard";
    EXPECT_TRUE(builders->field()->suggestionsShown());
    shoot(QStringLiteral("filter-dialog"));
    closeDialogs();
    controller->filters().clearAll();
    delete tasks;

    auto triggers = std::make_shared<JobSiteTriggerController>(1);
    // The key is the division id as text.
    locator().add<JobSiteTriggerController>(triggers, QStringLiteral("1"));
    auto* page = new JobSiteTriggerView(triggers);
    showPage(page);
    ASSERT_TRUE(waitUntil([page] { return !page->isLoadingShown(); }));
    shoot(QStringLiteral("triggers"));

    page->newTriggerButton()->click();
    ASSERT_TRUE(waitForDialogBody(QStringLiteral("triggerDialogBody")));
    auto* add = locator().find<JobSiteTriggerAddDialogController>();
    ASSERT_TRUE(waitUntil([add] { return !add->loading.get(); }));
    add->onCriteriaTypeChanged(CriteriaType::account);
    shoot(QStringLiteral("trigger-new"));
    closeDialogs();

    // Ends with the last trigger that has an account and the first trigger of any kind. For a
    // title, column headers, two triggers without an account, a title, column headers and one with
    // an account, editRow is 6 and deleteRow is 2.
    int editRow = -1, deleteRow = -1;
    const auto& lines = page->model()->lines();
    for (int row = 0; row < int(lines.size()); ++row) {
      if (lines[std::size_t(row)].kind != TriggerListModel::Line::Kind::trigger) continue;
      const auto& t = page->model()->triggerAt(lines[std::size_t(row)].trigger);
      if (t.accountId()) editRow = row;
      if (deleteRow < 0) deleteRow = row;
    }
    // This covers deleteRow as well, since any trigger row sets it.
    ASSERT_GE(editRow, 0);
    page->activate(page->model()->index(editRow, TriggerListModel::edit));
    ASSERT_TRUE(waitForDialogBody(QStringLiteral("triggerDialogBody")));
    auto* edit = locator().find<JobSiteTriggerAddDialogController>();
    ASSERT_TRUE(waitUntil([edit] { return !edit->loading.get(); }));
    shoot(QStringLiteral("trigger-edit"));
    closeDialogs();

    page->activate(page->model()->index(deleteRow, TriggerListModel::remove));
    ASSERT_TRUE(waitForDialogBody(QStringLiteral("removeTriggerBody")));
    shoot(QStringLiteral("trigger-delete"));
    // Dismissed, not confirmed, so the trigger is not deleted.
    closeDialogs();
    delete page;
    locator().remove<JobSiteTriggerController>(QStringLiteral("1"));
  }
}

}  // namespace
}  // namespace veltrix::test
