// Pictures of the order-tasks page, its filter dialog, the trigger page and
// its dialogs over the sample world, in the light and the dark look, for a
// person to look at. Run by hand:
//   VELTRIX_SHOTS_DIR=/tmp/shots xvfb-run -a build/tests/modules/veltrix_modules_tests \
//     --gtest_also_run_disabled_tests --gtest_filter='*TaskPageShots*'

#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "community_fixture.h"
#include "controllers/navigation_controller.h"
#include "controllers/sync_batches.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "fake_service/sample_data.h"
#include "model/serializers.h"
#include "model/sync_response.h"
#include "modules/tasks/job_site_trigger_controller.h"
#include "modules/tasks/job_site_trigger_dialogs.h"
#include "modules/tasks/job_site_trigger_view.h"
#include "modules/tasks/order_tasks_controller.h"
#include "modules/tasks/order_tasks_model.h"
#include "modules/tasks/order_tasks_table.h"
#include "modules/tasks/order_tasks_view.h"
#include "modules/tasks/task_filters_dialog.h"
#include "widgets/search_choose_field.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix::test {
namespace {

class TaskPageShots : public CommunityPageTest {
 protected:
  void SetUp() override {
    CommunityPageTest::SetUp();
    sample::serveSample(service);
    const auto demo = sample::findUser(QStringLiteral("demo"), QStringLiteral("demo"));
    sample::openSession(QStringLiteral("shots-token"), *demo);
    auth->token.set(QStringLiteral("shots-token"));
    auth->roles.set({UserRole::globalAdmin});
    locator().emplace<NavigationController>();
    const auto response = standardSerializers().fromJson<SyncResponse>(
        nlohmann::ordered_json::parse(sample::initialSyncAnswer().toStdString()));
    const SyncResults result = (*response.results())[0];
    db::Batch batch;
    sync::addInitialSteps(batch, *db, result);
    run(db->batch(std::move(batch)));
    folder = qEnvironmentVariable("VELTRIX_SHOTS_DIR", QDir::tempPath());
  }

  void show(QWidget* page) {
    page->setParent(&window);
    page->setGeometry(0, 0, 1400, 900);
    page->show();
  }

  void shoot(const QString& name) {
    spinFor(std::chrono::milliseconds(300));
    const QString look = GlobalTheme::theme().isLight() ? QStringLiteral("light") : QStringLiteral("dark");
    window.grab().save(folder + QStringLiteral("/tasks-") + name + QStringLiteral("-") + look + QStringLiteral(".png"));
  }

  static void closeDialogs() {
    for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
    waitUntil([] {
      return openDialogPanels().isEmpty() && !locator().contains<JobSiteTriggerAddDialogController>() &&
             !locator().contains<JobSiteTriggerRemoveDialogController>();
    });
  }

  QString folder;
};

TEST_F(TaskPageShots, DISABLED_TaskPagesInBothLooks) {
  window.resize(1400, 900);
  window.show();
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    window.setPalette(GlobalTheme::theme().palette());
    window.setAutoFillBackground(true);

    auto controller = std::make_shared<JobSiteTasksController>();
    controller->filters().clearAll();
    auto* tasks = new JobSiteTasksView(controller);
    show(tasks);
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
    tasks->table()->scrollToOffset(second.offset - 60);
    shoot(QStringLiteral("filtered-sticky"));
    tasks->table()->scrollToOffset(0);

    tasks->chipsBar()->findChild<QToolButton*>(QStringLiteral("taskFilterButton"))->click();
    QWidget* body = waitForDialogBody(QStringLiteral("taskFiltersBody"));
    ASSERT_TRUE(body);
    auto* builders = body->findChild<TaskFilterSection*>(QStringLiteral("builderSection"));
    builders->toggleButton()->click();
    builders->field()->searchNow();
    waitUntil([builders] { return builders->field()->suggestionsShown(); });
    shoot(QStringLiteral("filter-dialog"));
    closeDialogs();
    controller->filters().clearAll();
    delete tasks;

    auto triggers = std::make_shared<JobSiteTriggerController>(1);
    locator().add<JobSiteTriggerController>(triggers, QStringLiteral("1"));
    auto* page = new JobSiteTriggerView(triggers);
    show(page);
    ASSERT_TRUE(waitUntil([page] { return !page->isLoadingShown(); }));
    shoot(QStringLiteral("triggers"));

    page->newTriggerButton()->click();
    ASSERT_TRUE(waitForDialogBody(QStringLiteral("triggerDialogBody")));
    auto* add = locator().find<JobSiteTriggerAddDialogController>();
    ASSERT_TRUE(waitUntil([add] { return !add->loading.get(); }));
    add->onCriteriaTypeChanged(CriteriaType::account);
    shoot(QStringLiteral("trigger-new"));
    closeDialogs();

    int editRow = -1, deleteRow = -1;
    const auto& lines = page->model()->lines();
    for (int row = 0; row < int(lines.size()); ++row) {
      if (lines[std::size_t(row)].kind != TriggerListModel::Line::Kind::trigger) continue;
      const auto& t = page->model()->triggerAt(lines[std::size_t(row)].trigger);
      if (t.accountId()) editRow = row;
      if (deleteRow < 0) deleteRow = row;
    }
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
    closeDialogs();
    delete page;
    locator().remove<JobSiteTriggerController>(QStringLiteral("1"));
  }
}

}  // namespace
}  // namespace veltrix::test
