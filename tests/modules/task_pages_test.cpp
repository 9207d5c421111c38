// The order-tasks page, its filter and the task trigger page over a real
// database file and the stand-in service on loopback.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "community_fixture.h"
#include "controllers/local_state.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "helpers/storage_extensions.h"
#include "helpers/task_filter_prefs.h"
#include "model/stage_type.h"
#include "modules/tasks/filter_chips.h"
#include "modules/tasks/job_site_trigger_controller.h"
#include "modules/tasks/job_site_trigger_dialogs.h"
#include "modules/tasks/job_site_trigger_view.h"
#include "modules/tasks/order_tasks_controller.h"
#include "modules/tasks/order_tasks_model.h"
#include "modules/tasks/order_tasks_table.h"
#include "modules/tasks/order_tasks_view.h"
#include "modules/tasks/status_elements.h"
#include "modules/tasks/task_filters_dialog.h"
#include "modules/tasks/task_providers.h"
#include "modules/tasks/tasks_pages.h"
#include "support/accessibility_check.h"
#include "support/held_thread_pool.h"
#include "support/layout_check.h"
#include "support/model_check.h"
#include "support/user_input.h"
#include "widgets/accessible_interfaces.h"
#include "widgets/content_frame.h"
#include "widgets/dialog_flow.h"
#include "widgets/keyboard.h"
#include "widgets/search_choose_field.h"
#include "widgets/small_controls.h"
#include "widgets/stepped_rows_model.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

using namespace veltrix;
using namespace veltrix::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Local noon of a fixed day: today's local midnight lies 12 hours back.
Timestamp localTime(int day, int hour) { return Timestamp::local({2026, 3, day, hour, 0, 0}); }
const Timestamp kNow = localTime(10, 12);

class TaskPagesTest : public CommunityPageTest {
 protected:
  void SetUp() override {
    clock = std::make_shared<ManualClock>(kNow.microsecondsSinceEpoch(), 0);
    Clock::setCurrent(clock);
    CommunityPageTest::SetUp();
    GlobalTheme::setThemeMode(ThemeMode::dark);
    GlobalTheme::applyToApplication();
    addOrganisation();
    // Builder 102 "Acme" of Dallas: same name as 100 in another market.
    db::MarketCompanion dallas;
    dallas.marketId = 3;
    dallas.marketName = QStringLiteral("Houston");
    dallas.isUserAssigned = true;
    run(db->market().insert(stamp(dallas)));
    db::AccountCompanion twin;
    twin.accountId = 102;
    twin.marketId = 3;
    twin.accountName = QStringLiteral("acme");
    run(db->account().insert(stamp(twin)));
  }
  void TearDown() override {
    CommunityPageTest::TearDown();
    Clock::setCurrent(nullptr);
  }

  template <typename C>
  static C stamp(C c) {
    c.createdAt = Timestamp::fromUnixSeconds(0);
    c.createdBy = 1;
    c.updatedAt = Timestamp::fromUnixSeconds(0);
    c.updatedBy = 1;
    return c;
  }

  void lot(const QString& id, std::int64_t account, bool completed = false) {
    db::JobSiteCompanion l;
    l.jobSiteIdExternal = id;
    l.communityId = 10;
    l.accountId = account;
    l.identifier = id;
    l.identifierMethod = IdentifierMethod::manual;
    l.createdAt = Timestamp::fromUnixSeconds(0);
    l.updatedAt = Timestamp::fromUnixSeconds(0);
    if (completed) l.jobSiteCompletedAt = Timestamp::fromUnixSeconds(0);
    run(db->jobSite().insert(l));
  }

  void task(std::int64_t id, const QString& lotId, const QString& name,
            std::optional<Timestamp> completed = std::nullopt) {
    db::JobSiteTaskCompanion t;
    t.jobSiteTaskId = id;
    t.divisionId = 1;
    t.jobSiteIdExternal = lotId;
    t.stageType = StageType::framing;
    t.taskName = name;
    t.taskCompletedAt = completed;
    run(db->jobSiteTask().insertOnConflictUpdate(stamp(t)));
  }

  // A long list of framing tasks on the lots "L0", "L1", ... (named
  // "Lot 000", ...) of Acme, every so many of Houston's "acme", written in
  // one transaction.
  struct LongTaskList {
    int lots;
    int tasksEach;
    int houstonAcmeEvery;
    int identifierDigits;
    std::function<std::int64_t(int lot, int task)> taskId;
    std::function<QString(int task)> taskName;
  };
  void fillLongTaskList(const LongTaskList& list) {
    run(db->transaction<int>([this, &list](db::DbContext& c) {
      for (int i = 0; i < list.lots; ++i) {
        db::JobSiteCompanion l;
        l.jobSiteIdExternal = QStringLiteral("L%1").arg(i);
        l.communityId = 10;
        l.accountId = i % list.houstonAcmeEvery == 0 ? 102 : 100;
        l.identifier = QStringLiteral("Lot %1").arg(i, list.identifierDigits, 10, QLatin1Char('0'));
        l.identifierMethod = IdentifierMethod::manual;
        l.createdAt = Timestamp::fromUnixSeconds(0);
        l.updatedAt = Timestamp::fromUnixSeconds(0);
        db->jobSite().insertIn(c, l);
        for (int t = 0; t < list.tasksEach; ++t) {
          db::JobSiteTaskCompanion task;
          task.jobSiteTaskId = list.taskId(i, t);
          task.divisionId = 1;
          task.jobSiteIdExternal = l.jobSiteIdExternal;
          task.stageType = StageType::framing;
          task.taskName = list.taskName(t);
          db->jobSiteTask().insertOnConflictUpdateIn(c, stamp(task));
        }
      }
      return 0;
    }));
  }

  // Tasks: 1 open (Acme), 2 completed this morning, 3 completed last night,
  // 4 open (Brick), 5 on a completed lot, 6 in an unassigned market, 7 of
  // the Houston "acme".
  void addTasks() {
    lot(QStringLiteral("L1"), 100);
    lot(QStringLiteral("L2"), 101);
    lot(QStringLiteral("L3"), 100, true);
    lot(QStringLiteral("L4"), 200);
    lot(QStringLiteral("L5"), 102);
    task(1, QStringLiteral("L1"), QStringLiteral("Order Cabinets"));
    task(2, QStringLiteral("L1"), QStringLiteral("Walk"), localTime(10, 8));
    task(3, QStringLiteral("L1"), QStringLiteral("Walk"), localTime(9, 20));
    task(4, QStringLiteral("L2"), QStringLiteral("Order Cabinets"));
    task(5, QStringLiteral("L3"), QStringLiteral("Order Cabinets"));
    task(6, QStringLiteral("L4"), QStringLiteral("Order Cabinets"));
    task(7, QStringLiteral("L5"), QStringLiteral("walk"));
  }

  static std::vector<std::int64_t> ids(const JobSiteTasksController& c) {
    std::vector<std::int64_t> out;
    if (c.tasks.get()) {
      for (const auto& row : *c.tasks.get()) out.push_back(row.jobSiteTaskId);
    }
    return out;
  }

  // The page through its route, inside a history entry, shown in the window.
  JobSiteTasksView* openTasksPage() {
    navigation->push(QStringLiteral("/order-tasks"));
    JobSiteTasksView* view = nullptr;
    waitUntil([&] { return (view = navigationHostPage<JobSiteTasksView>()) != nullptr; });
    return view;
  }

  template <typename V>
  V* navigationHostPage() {
    for (QWidget* page : navigation->pages()) {
      if (auto* found = qobject_cast<V*>(page)) {
        checkModelsBelow(found);
        if (!found->isVisible()) {
          found->setParent(&window);
          found->setGeometry(0, 0, 1200, 800);
          found->show();
        }
        return found;
      }
    }
    return nullptr;
  }

  // The task pages for real, every other path a label.
  std::vector<LeRoute> routes() override {
    auto all = CommunityPageTest::routes();
    for (auto& [path, page] : taskRoutePages()) {
      auto content = page.content;
      all.push_back(
          LeRoute{path, [content](LeRouteState& e, QWidget*) { return content(e); }, page.create, page.dispose, {}});
    }
    return all;
  }

  std::shared_ptr<ManualClock> clock;
};

}  // namespace

TEST(TaskCutoffTest, IsTodaysLocalMidnightInUtc) {
  const Timestamp cutoff = localMidnightCutoff(kNow);
  EXPECT_EQ(cutoff, localTime(10, 0).toUtc());
  EXPECT_TRUE(cutoff.isUtc());
  EXPECT_EQ(localMidnightCutoff(localTime(10, 0)), cutoff);
  EXPECT_EQ(localMidnightCutoff(Timestamp::fromMicrosecondsSinceEpoch(localTime(11, 0).microsecondsSinceEpoch() - 1)),
            cutoff);
}

TEST(TaskGroupsTest, GroupsFollowFirstRowsAndOffsetsFollowRowCounts) {
  std::vector<db::JobSiteTaskExpanded> rows(5);
  const std::int64_t accounts[] = {7, 7, 3, 7, 3};
  for (int i = 0; i < 5; ++i) rows[std::size_t(i)].accountId = accounts[i];
  const auto groups = groupTasks(rows);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].accountId, 7);
  EXPECT_EQ(groups[0].rowCount, 3);
  EXPECT_THAT(getTaskSectionOffsets(groups), ElementsAre(0.0, 112.0 + 3 * 40));
  EXPECT_EQ(groups[1].height(), 112 + 2 * 40);
  EXPECT_EQ(taskContentHeight(groups, rows.size()), 112 * 2 + 40 * 5 + 40);
}

TEST(TaskStatusTest, StatusElementsReadTheStageStatus) {
  struct Case {
    StageType stage;
    std::int64_t value;
    QString label;
    QString status;
  };
  const std::vector<Case> cases = {
      {StageType::hvac, 1, "HVAC", "Yes"},
      {StageType::hvac, 0, "HVAC", "No"},
      {StageType::framing, 7, "Framing", "<Unsupported>"},
      {StageType::framing, 4, "Framing", "Roof"},
      {StageType::preinspection, 2, "Pre-inspection", "Review"},
      {StageType::mechanical, 0, "Mechanical", "..."},
      {StageType::cabinet, 1, "Cabinet", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label.toStdString() + " " + std::to_string(c.value));
    const StatusElements e = stageStatusElements(c.stage, c.value);
    EXPECT_EQ(e.stageLabel, c.label);
    EXPECT_EQ(e.valueString(), c.status);
  }
}

TEST_F(TaskPagesTest, FiltersAndTheMidnightCutoffChooseTheTasks) {
  addTasks();
  struct Case {
    const char* name;
    std::function<void(TaskFilterPrefs&)> change;
    std::vector<std::int64_t> expected;
  };
  const std::vector<Case> cases = {
      {"nothing filtered", [](TaskFilterPrefs&) {}, {1, 2, 7, 4}},
      {"hide completed", [](TaskFilterPrefs& p) { p.hideCompleted = true; }, {1, 7, 4}},
      {"task name", [](TaskFilterPrefs& p) { p.taskNames = {QStringLiteral("Order Cabinets")}; }, {1, 4}},
      {"market", [](TaskFilterPrefs& p) { p.markets = {3}; }, {7}},
      {"builder", [](TaskFilterPrefs& p) { p.builders = {101}; }, {4}},
      {"all at once",
       [](TaskFilterPrefs& p) {
         p.markets = {1};
         p.builders = {100};
         p.taskNames = {QStringLiteral("Walk")};
       },
       {2}},
  };
  auto controller = std::make_shared<JobSiteTasksController>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TaskFilterPrefs prefs;
    c.change(prefs);
    controller->filters().save(prefs);
    ASSERT_TRUE(waitUntil([&] {
      auto got = ids(*controller);
      auto want = c.expected;
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      return got == want;
    })) << ::testing::PrintToString(ids(*controller));
  }
  // The filter is kept in the store and read back by the next page.
  EXPECT_TRUE(store->contains(SettingsKeys::kTaskSortConfig));
  JobSiteTasksController next;
  EXPECT_EQ(next.filters().saved.get(), controller->filters().saved.get());
}

// After a filter change the rows that were a group's header lines and now
// hold tasks are a task row high again; only the header lines are taller.
// Leaving the page lets go of its list on the thread pool: the window does
// not wait while a long list is freed.
TEST_F(TaskPagesTest, LeavingThePageFreesItsListOffTheUiThread) {
  addTasks();
  auto controller = std::make_shared<JobSiteTasksController>();
  auto view = std::make_unique<JobSiteTasksView>(controller);
  ASSERT_TRUE(waitUntil([&] { return controller->tasksComplete() && view->model()->isWhole(); }));
  const std::weak_ptr<const std::vector<db::JobSiteTaskExpanded>> rows = controller->tasks.get();
  const std::weak_ptr<const TaskListLayout> layout = controller->tasksLayout();
  ASSERT_FALSE(rows.expired());
  ASSERT_FALSE(layout.expired());
  {
    test::HeldThreadPool held;
    view.reset();
    controller.reset();
    EXPECT_FALSE(rows.expired()) << "the list was freed on the UI thread";
    EXPECT_FALSE(layout.expired()) << "the lines were freed on the UI thread";
  }
  EXPECT_TRUE(waitUntil([&] { return rows.expired() && layout.expired(); }));
}

TEST_F(TaskPagesTest, RowsTakeTheHeightOfWhatTheyNowShow) {
  addTasks();
  auto* view = openTasksPage();
  ASSERT_TRUE(waitUntil([&] { return !view->isLoadingShown() && view->model()->groups().size() > 1; }));
  auto controller = locator().findShared<JobSiteTasksController>();
  const auto headerRows = [view] {
    std::set<int> rows;
    for (const TaskGroup& group : view->model()->groups()) rows.insert({group.firstLine, group.firstLine + 1});
    return rows;
  };
  const auto isTask = [view](int row) { return view->model()->lines()[std::size_t(row)].kind == TaskLine::Kind::task; };
  const auto shows = [view, isTask](int tasks) {
    int shown = 0;
    for (int row = 0; row < int(view->model()->lines().size()); ++row) shown += isTask(row) ? 1 : 0;
    return shown == tasks;
  };
  // "Order Cabinets": one task of each of two builders.
  TaskFilterPrefs prefs;
  prefs.taskNames = {QStringLiteral("Order Cabinets")};
  controller->filters().save(prefs);
  ASSERT_TRUE(waitUntil([&] { return view->model()->groups().size() == 2 && shows(2); }))
      << view->model()->lines().size() << " lines in " << view->model()->groups().size() << " groups";
  const std::set<int> before = headerRows();
  // Every task: some of those header lines now hold tasks.
  controller->filters().save(TaskFilterPrefs{});
  ASSERT_TRUE(waitUntil([&] { return shows(4); }))
      << view->model()->lines().size() << " lines in " << view->model()->groups().size() << " groups";
  const std::set<int> headers = headerRows();
  const int lines = int(view->model()->lines().size());
  ASSERT_TRUE(std::any_of(before.begin(), before.end(), [&](int row) { return row < lines && isTask(row); }));
  for (int row = 0; row < lines; ++row) {
    if (!isTask(row) && !headers.contains(row)) continue;
    int expected = tasklist::kRowHeight;
    if (headers.contains(row)) {
      expected = headers.contains(row - 1) ? tasklist::kColumnHeaderHeight : tasklist::kBuilderHeaderHeight;
    }
    EXPECT_EQ(view->table()->rowHeight(row), expected) << "row " << row;
  }
}

TEST_F(TaskPagesTest, AnUnreadableStoredFilterFallsBackToTheDefault) {
  for (const char* text : {"not json", R"({"markets":"3"})", R"([1,2])"}) {
    SCOPED_TRACE(text);
    store->writeString(SettingsKeys::kTaskSortConfig, QString::fromUtf8(text));
    JobSiteTasksController controller;
    EXPECT_TRUE(controller.filters().saved.get().isDefault());
  }
}

TEST_F(TaskPagesTest, HeaderChipsChangeAndStoreTheFilter) {
  addTasks();
  auto* view = openTasksPage();
  auto controller = locator().findShared<JobSiteTasksController>();
  ASSERT_TRUE(controller);
  ASSERT_TRUE(waitUntil([&] { return !view->isLoadingShown(); }));
  auto chipLabels = [&] {
    QStringList labels;
    for (auto* chip : view->chipsBar()->findChildren<DeletableChip*>()) labels << chip->label();
    return labels;
  };
  auto filterColor = [&] {
    return view->chipsBar()
        ->findChild<QWidget*>(QStringLiteral("taskFilterButton"))
        ->property("iconColor")
        .value<QColor>();
  };
  EXPECT_EQ(filterColor(), GlobalTheme::filterDisabledButtonColor);

  // Only "Hide Completed" on already counts as a filter.
  controller->setHideCompleted(true);
  ASSERT_TRUE(waitUntil([&] { return filterColor() == GlobalTheme::filterEnabledButtonColor; }));

  // A builder group's market chip adds its market; it is stored at once.
  controller->selectMarket(1);
  ASSERT_TRUE(waitUntil([&] { return chipLabels() == QStringList{QStringLiteral("Austin")}; }));
  auto stored = StorageExtensions::readTaskFilterPrefs(*store);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->markets.contains(1));

  // Two markets and the same-named builders of both: counted once.
  TaskFilterPrefs prefs = controller->filters().saved.get();
  prefs.markets = {1, 3};
  prefs.builders = {100, 102};
  prefs.taskNames = {QStringLiteral("Walk")};
  prefs.sortColumn = QStringLiteral("identifier");
  controller->filters().save(prefs);
  ASSERT_TRUE(waitUntil([&] {
    return chipLabels() ==
           QStringList({QStringLiteral("Markets (2)"), QStringLiteral("Builders (1)"), QStringLiteral("Walk")});
  })) << chipLabels().join(", ").toStdString();

  // Deleting "Markets (2)" keeps only the task names.
  controller->onMarketsDeleted();
  TaskFilterPrefs namesOnly;
  namesOnly.taskNames = {QStringLiteral("Walk")};
  EXPECT_EQ(controller->filters().saved.get(), namesOnly);
  EXPECT_EQ(StorageExtensions::readTaskFilterPrefs(*store), namesOnly);

  // Deleting the single market chip of the last market empties the builders too.
  prefs = namesOnly;
  prefs.markets = {1};
  prefs.builders = {100};
  controller->filters().save(prefs);
  run(controller->onMarketDeleted(1));
  EXPECT_TRUE(controller->filters().saved.get().markets.empty());
  EXPECT_TRUE(controller->filters().saved.get().builders.empty());
  EXPECT_THAT(controlsWithoutAccessibleName(view), IsEmpty());
}

// A window 720 wide leaves the page about 500 beside the rail: every chip of
// a full filter still shows its text whole or cut with "…", also beside the
// sign of more tasks loading.
TEST_F(TaskPagesTest, HeaderChipsKeepTheirTextOnANarrowWindow) {
  addTasks();
  auto* view = openTasksPage();
  auto controller = locator().findShared<JobSiteTasksController>();
  ASSERT_TRUE(waitUntil([&] { return !view->isLoadingShown(); }));
  TaskFilterPrefs prefs = controller->filters().saved.get();
  prefs.markets = {1, 3};
  prefs.builders = {100, 102};
  prefs.taskNames = {QStringLiteral("Walk"), QStringLiteral("Order Cabinets")};
  prefs.hideCompleted = true;
  controller->filters().save(prefs);
  ASSERT_TRUE(waitUntil([&] { return view->chipsBar()->findChildren<DeletableChip*>().size() == 3; }));
  // Also while more tasks load, when the sign beside the chips takes its
  // share of the header (it shows as long as the reading takes).
  for (const bool loading : {false, true}) {
    view->loadingMoreSign()->setVisible(loading);
    for (const int width : {1200, 500}) {
      SCOPED_TRACE(testing::Message() << width << (loading ? " loading" : ""));
      view->setGeometry(0, 0, width, 800);
      ASSERT_TRUE(settleLayouts());
      EXPECT_THAT(
          layoutFaults(view->chipsBar()->window(), {.contrast = false}).filter(QStringLiteral("taskFilterChips")),
          IsEmpty());
    }
  }
}

TEST_F(TaskPagesTest, CompletingATaskStoresTheServicesTaskAndAFailureRestoresTheBox) {
  addTasks();
  auto* view = openTasksPage();
  auto controller = locator().findShared<JobSiteTasksController>();
  ASSERT_TRUE(waitUntil([&] { return view->model()->lineOfTask(1) >= 0; }));
  auto completedCell = [&](std::int64_t id) {
    return view->model()->index(view->model()->lineOfTask(id), tasklist::completed);
  };
  auto cellText = [&](std::int64_t id) { return completedCell(id).data().toString(); };
  EXPECT_EQ(cellText(1), QStringLiteral("Not complete"));
  EXPECT_TRUE(cellText(2).startsWith(QStringLiteral("Completed ")));

  // Failures: the box shows the stored state again and nothing is stored.
  const std::vector<std::pair<const char*, FakeResponse>> failures = {
      {"server error", FakeResponse::json(R"({"detail":"boom"})", 500)},
      {"refused", FakeResponse::json(R"({"success":false,"message":"No"})")},
      {"no task", FakeResponse::json(R"({"success":true,"message":""})")},
  };
  for (const auto& [name, answer] : failures) {
    SCOPED_TRACE(name);
    service.clearRecords();
    service.once("POST", QStringLiteral("/jobsite/tasks/complete"), answer);
    view->table()->activate(completedCell(1));
    ASSERT_TRUE(waitUntil([&] { return service.requestsTo(QStringLiteral("/jobsite/tasks/complete")).size() == 1; }));
    auto row = controller->findRowController(1);
    ASSERT_TRUE(row);
    ASSERT_TRUE(waitUntil([&] { return !row->isSaving.get(); }));
    EXPECT_FALSE(row->isComplete.get());
    EXPECT_EQ(cellText(1), QStringLiteral("Not complete"));
    EXPECT_EQ(
        count(QStringLiteral("JobSiteTask"), QStringLiteral("job_site_task_id = 1 AND task_completed_at IS NOT NULL")),
        0);
  }

  // Success: the request names the task, the answer is stored, the row shows its date.
  service.clearRecords();
  const QString completedAt = localTime(10, 11).toUtc().toIsoString();
  service.once(
      "POST", QStringLiteral("/jobsite/tasks/complete"),
      FakeResponse::json(
          QStringLiteral(R"({"success":true,"message":"","job_site_task":{"job_site_task_id":1,)"
                         R"("division_id":1,"job_site_id":1,"stage_type":1,"task_name":"Order Cabinets",)"
                         R"("task_completed_at":"%1","task_completed_by":1,"created_at":"1970-01-01T00:00:00Z",)"
                         R"("created_by":1,"updated_at":"1970-01-01T00:00:00Z","updated_by":1,)"
                         R"("job_site_id_external":"L1"}})")
              .arg(completedAt)
              .toUtf8()));
  view->table()->activate(completedCell(1));
  ASSERT_TRUE(waitUntil([&] { return cellText(1).startsWith(QStringLiteral("Completed ")); }));
  const auto sent = service.requestsTo(QStringLiteral("/jobsite/tasks/complete"));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].queryValue(QStringLiteral("job_site_task_id")), QStringLiteral("1"));
  EXPECT_EQ(sent[0].queryValue(QStringLiteral("is_complete")), QStringLiteral("true"));
  EXPECT_EQ(
      count(QStringLiteral("JobSiteTask"), QStringLiteral("job_site_task_id = 1 AND task_completed_at IS NOT NULL")),
      1);

  // With "Hide Completed" on, the completed rows leave the list.
  controller->setHideCompleted(true);
  ASSERT_TRUE(waitUntil([&] { return view->model()->lineOfTask(1) < 0 && view->model()->lineOfTask(2) < 0; }));
  EXPECT_GE(view->model()->lineOfTask(4), 0);
}

// More tasks than the first read takes: the first rows show at once, the
// whole list follows with the same start, a task added between the two is
// in it, and the focused task and the scroll position stay; an offset deeper
// than the first rows waits for the whole list.
TEST_F(TaskPagesTest, FirstRowsShowFirstAndTheWholeListFollows) {
  constexpr int kLots = 100;
  constexpr int kTasksEach = 3;
  fillLongTaskList({.lots = kLots,
                    .tasksEach = kTasksEach,
                    .houstonAcmeEvery = 4,  // "acme" of Houston sorts after "Acme"
                    .identifierDigits = 3,
                    .taskId = [](int lot, int t) { return 1000 - (lot * kTasksEach + t); },  // against the list's order
                    .taskName = [](int) { return QStringLiteral("Walk"); }});
  struct Shown {
    bool complete;
    std::vector<std::int64_t> ids;
    std::int64_t current;
    double offset;
    bool sign;
  };
  for (const double opening : {0.0, 9000.0}) {
    SCOPED_TRACE(opening);
    auto controller = std::make_shared<JobSiteTasksController>(opening);
    JobSiteTasksView view(controller);
    view.resize(1200, 800);
    std::vector<Shown> shown;
    const bool focus = opening == 0;
    auto watch = controller->tasks.watch([&](const TaskRows& rows) {
      if (!rows) return;
      const auto* current = view.model()->taskAt(view.table()->currentIndex().row());
      shown.push_back({controller->tasksComplete(), ids(*controller), current ? current->jobSiteTaskId : 0,
                       view.table()->scrollOffset(), view.loadingMoreSign()->isVisible()});
      if (shown.size() != 1 || !focus) return;
      // While the whole list is on its way: a task is added, a task focused, the list scrolled.
      spawn([](db::AppDb& db, db::JobSiteTaskCompanion row) -> QCoro::Task<> {
        auto inserting = db.jobSiteTask().insertOnConflictUpdate(row);
        co_await std::move(inserting);
      }(*db, [] {
              db::JobSiteTaskCompanion t;
              t.jobSiteTaskId = 5;
              t.divisionId = 1;
              t.jobSiteIdExternal = QStringLiteral("L99");
              t.stageType = StageType::framing;
              t.taskName = QStringLiteral("Walk");
              return stamp(t);
            }()));
      view.table()->setCurrentIndex(view.model()->index(view.model()->lineOfTask(1000 - 7), 2));
      view.table()->scrollToOffset(300);
    });
    view.show();
    ASSERT_TRUE(waitUntil([&] {
      return !shown.empty() && shown.back().complete &&
             int(shown.back().ids.size()) >= kLots * kTasksEach + (focus ? 1 : 0);
    }));
    ASSERT_FALSE(shown.front().complete);
    // While only the first rows are there, the page says more is coming.
    EXPECT_TRUE(shown.front().sign);
    EXPECT_EQ(view.loadingMoreSign()->accessibleName(), QStringLiteral("Loading more tasks..."));
    const auto& first = shown.front().ids;
    const auto& whole = shown.back().ids;
    EXPECT_EQ(first.size(), JobSiteTasksController::kFirstRows);
    EXPECT_TRUE(
        std::equal(first.begin(), first.end(), whole.begin()));  // the same start: nothing moved, doubled or missing
    EXPECT_EQ(std::set<std::int64_t>(whole.begin(), whole.end()).size(), whole.size());
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_TRUE(shown[i].complete && !shown[i].sign) << i;
    if (focus) {
      EXPECT_NE(std::find(whole.begin(), whole.end(), 5), whole.end());
      EXPECT_EQ(whole.size(), std::size_t(kLots * kTasksEach + 1));
      ASSERT_TRUE(waitUntil([&] { return view.table()->scrollOffset() == 300; }));
      const auto* current = view.model()->taskAt(view.table()->currentIndex().row());
      ASSERT_TRUE(current);
      EXPECT_EQ(current->jobSiteTaskId, 1000 - 7);
    } else {
      ASSERT_TRUE(waitUntil([&] { return view.table()->scrollOffset() == opening; }));
    }
  }
}

namespace {

// `count` tasks in list order: four to a lot, builders taking turns by the thousand.
std::vector<db::JobSiteTaskExpanded> manyTasks(int count) {
  std::vector<db::JobSiteTaskExpanded> rows(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto& row = rows[std::size_t(i)];
    row.jobSiteTaskId = i + 1;
    row.accountId = 100 + i / 1000;
    row.accountName = QStringLiteral("Builder %1").arg(row.accountId);
    row.marketName = QStringLiteral("Austin");
    row.jobSiteIdExternal = QStringLiteral("L%1").arg(i / 4);
    row.identifier = QStringLiteral("Lot %1").arg(i / 4);
    row.communityName = QStringLiteral("Community %1").arg(i / 400);
    row.taskName = i % 2 == 0 ? QStringLiteral("Order Cabinets") : QStringLiteral("Walk");
    row.createdAt = Timestamp::fromUnixSeconds(86'400 * (i % 30));
    if (i % 3 == 0) row.taskCompletedAt = Timestamp::fromUnixSeconds(86'400 * (i % 30 + 1));
  }
  return rows;
}

// The cells two models show differently (text, check state or flags), and
// the rows one has more.
int differingCells(const QAbstractItemModel& a, const QAbstractItemModel& b) {
  int differing = std::abs(a.rowCount() - b.rowCount()) + std::abs(a.columnCount() - b.columnCount());
  for (int row = 0; row < std::min(a.rowCount(), b.rowCount()); ++row) {
    for (int column = 0; column < std::min(a.columnCount(), b.columnCount()); ++column) {
      const QModelIndex x = a.index(row, column);
      const QModelIndex y = b.index(row, column);
      differing += x.data(Qt::DisplayRole) != y.data(Qt::DisplayRole) ||
                   x.data(Qt::CheckStateRole) != y.data(Qt::CheckStateRole) || x.flags() != y.flags();
    }
  }
  return differing;
}

// The rows whose height or span differ between two task tables.
int differingRows(const TaskTable& a, const TaskTable& b) {
  int differing = std::abs(a.model()->rowCount() - b.model()->rowCount());
  for (int row = 0; row < std::min(a.model()->rowCount(), b.model()->rowCount()); ++row) {
    differing += a.rowHeight(row) != b.rowHeight(row) || a.columnSpan(row, 0) != b.columnSpan(row, 0);
  }
  return differing;
}

}  // namespace

// A list longer than a step goes into the model over several turns, keeping
// the rows shown before with their selection and current cell, and ends as
// one reset of the same rows would leave it.
TEST_F(TaskPagesTest, TheModelTakesALongListInStepsKeepingTheSelectionAndEndsAsOneReset) {
  constexpr int kTasks = 25'000;
  static_assert(kTasks > 2 * SteppedRowsModel::kRowsPerStep);
  auto controller = std::make_shared<JobSiteTasksController>();
  const auto all = std::make_shared<const std::vector<db::JobSiteTaskExpanded>>(manyTasks(kTasks));
  const auto first = std::make_shared<const std::vector<db::JobSiteTaskExpanded>>(
      all->begin(), all->begin() + std::ptrdiff_t(JobSiteTasksController::kFirstRows));

  TaskListModel stepped(*controller);
  checkModel(&stepped);
  QTableView table;
  table.setModel(&stepped);
  table.setSelectionMode(QAbstractItemView::ExtendedSelection);
  stepped.setRows(first);
  ASSERT_TRUE(stepped.isWhole());
  table.selectionModel()->select(QItemSelection(stepped.index(10, 1), stepped.index(12, 3)),
                                 QItemSelectionModel::ClearAndSelect);
  table.selectionModel()->setCurrentIndex(stepped.index(11, 2), QItemSelectionModel::NoUpdate);
  const QModelIndexList selected = table.selectionModel()->selectedIndexes();
  const QString currentText = table.currentIndex().data().toString();

  struct Step {
    int rows;
    bool kept;
  };
  std::vector<Step> steps;
  QObject::connect(&stepped, &QAbstractItemModel::rowsInserted, &table, [&] {
    steps.push_back({stepped.rowCount(), table.selectionModel()->selectedIndexes() == selected &&
                                             table.currentIndex() == stepped.index(11, 2) &&
                                             table.currentIndex().data().toString() == currentText});
  });
  stepped.setRows(all);
  EXPECT_FALSE(stepped.isWhole());
  EXPECT_LT(stepped.rowCount(), int(stepped.lines().size()));
  ASSERT_TRUE(waitUntil([&] { return stepped.isWhole(); }));

  ASSERT_GE(steps.size(), 3u);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_TRUE(steps[i].kept) << "step " << i;
    if (i > 0) EXPECT_GT(steps[i].rows, steps[i - 1].rows) << "step " << i;
  }
  TaskListModel once(*controller);
  checkModel(&once);
  once.setRows(all, nullptr, std::numeric_limits<int>::max());
  ASSERT_TRUE(once.isWhole());
  EXPECT_EQ(stepped.rowCount(), int(once.lines().size()));
  EXPECT_EQ(differingCells(stepped, once), 0);
}

// Through the page: the sign says more is coming until the last line is in,
// the task the user moved to on the first rows stays current and the list
// where it was while the rest comes in, and the table ends with the cells,
// heights and spans one reset of the whole list gives.
TEST_F(TaskPagesTest, ALongListComesInOverSeveralTurnsWithTheSignAndTheCursorKept) {
  constexpr int kLots = 6'000;
  constexpr int kTasksEach = 4;
  static_assert(kLots * kTasksEach > 2 * SteppedRowsModel::kRowsPerStep);
  fillLongTaskList(
      {.lots = kLots,
       .tasksEach = kTasksEach,
       .houstonAcmeEvery = 3,
       .identifierDigits = 5,
       .taskId = [](int lot, int t) { return std::int64_t(lot * kTasksEach + t + 1); },
       .taskName = [](int t) { return t % 2 == 0 ? QStringLiteral("Walk") : QStringLiteral("Order Cabinets"); }});
  // The window is active before the page reads its list, and the watch
  // below is in place before the first rows can come: on a busy machine
  // they came while the window was being shown, and no key reached them.
  QWidget window;
  window.resize(1200, 800);
  ASSERT_TRUE(showActive(&window));
  auto controller = std::make_shared<JobSiteTasksController>();
  JobSiteTasksView view(controller);
  checkModel(view.model());
  view.setParent(&window);
  view.resize(1200, 800);
  view.show();
  TaskTable* table = view.table();
  const auto currentTask = [&]() -> std::int64_t {
    const auto* task = view.model()->taskAt(table->currentIndex().row());
    return task ? task->jobSiteTaskId : 0;
  };

  // On the first rows the user goes down the list with the keys.
  std::int64_t chosen = 0;
  double offset = -1;
  auto watch = controller->tasks.watch([&](const TaskRows& rows) {
    if (!rows || rows->empty() || controller->tasksComplete() || chosen != 0) return;
    table->setFocus();
    for (int i = 0; i < 8; ++i) pressKey(Qt::Key_Down);
    chosen = currentTask();
    offset = table->scrollOffset();
  });
  struct Seen {
    int lines;
    bool sign;
    std::int64_t current;
    double offset;
  };
  std::vector<Seen> seen;
  const auto see = [&] {
    if (controller->tasksComplete()) {
      seen.push_back(
          {view.model()->rowCount(), view.loadingMoreSign()->isVisible(), currentTask(), table->scrollOffset()});
    }
  };
  QObject::connect(view.model(), &QAbstractItemModel::rowsInserted, &view, see);
  QObject::connect(view.model(), &SteppedRowsModel::becameWhole, &view, see);
  ASSERT_TRUE(waitUntil([&] {
    return controller->tasksComplete() && view.model()->isWhole() &&
           view.model()->taskCount() == std::size_t(kLots * kTasksEach);
  }));

  ASSERT_NE(chosen, 0) << describeFocus();
  const int lines = int(view.model()->lines().size());
  const auto partial = std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.lines < lines; });
  EXPECT_GE(partial, 2) << "the whole list went in at once";
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    // The last is the list becoming whole.
    EXPECT_EQ(seen[i].sign, i + 1 < seen.size());
    EXPECT_EQ(seen[i].current, chosen);
    EXPECT_EQ(seen[i].offset, offset);
  }
  EXPECT_FALSE(view.loadingMoreSign()->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), table) << describeFocus();
  EXPECT_EQ(currentTask(), chosen);

  TaskListModel once(*controller);
  once.setRows(controller->tasks.get(), controller->tasksLayout(), std::numeric_limits<int>::max());
  TaskTable onceTable(once, {});
  onceTable.applyGeometry();
  EXPECT_EQ(differingCells(*view.model(), once), 0);
  EXPECT_EQ(differingRows(*table, onceTable), 0);
  EXPECT_EQ(table->verticalHeader()->length(),
            int(taskContentHeight(view.model()->groups(), view.model()->taskCount())));
}

TEST_F(TaskPagesTest, GoingBackRestoresTheVerticalOffset) {
  lot(QStringLiteral("L1"), 100);
  for (int i = 0; i < 80; ++i) task(100 + i, QStringLiteral("L1"), QStringLiteral("Task %1").arg(i));
  auto* view = openTasksPage();
  ASSERT_TRUE(waitUntil([&] { return view->table()->verticalScrollBar()->maximum() > 1000; }));
  view->table()->scrollToOffset(900);
  ASSERT_EQ(view->table()->scrollOffset(), 900);
  navigation->push(QStringLiteral("/lots"));
  ASSERT_TRUE(waitUntil([&] { return currentPath() == QStringLiteral("/lots"); }));
  EXPECT_FALSE(locator().contains<JobSiteTasksController>());
  ASSERT_TRUE(navigation->tryBack());
  JobSiteTasksView* again = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    again = navigationHostPage<JobSiteTasksView>();
    return again && again != view && again->table()->scrollOffset() == 900;
  }));
  // The held header is the builder's, pushed nowhere.
  const auto [group, top] = again->table()->stickyGroup();
  EXPECT_EQ(group, 0);
  EXPECT_EQ(top, 0);
}

// --- triggers

namespace {

const char* kTriggers = R"([
 {"job_site_task_trigger_id":1,"division_id":7,"product_type":0,"should_skip_task":false,"stage_type":1,"stage_value":4,
  "job_site_task_name_id":50,"created_at":"2024-01-01T00:00:00Z","created_by":1,"updated_at":"2024-01-01T00:00:00Z",
  "updated_by":1,"task_name":"Order Cabinets"},
 {"job_site_task_trigger_id":2,"division_id":7,"market_id":1,"account_id":100,"product_type":1,"should_skip_task":true,
  "stage_type":0,"stage_value":0,"job_site_task_name_id":51,"created_at":"2024-01-01T00:00:00Z","created_by":1,
  "updated_at":"2024-01-01T00:00:00Z","updated_by":1,"task_name":"Walk","market_name":"Austin","account_name":"Acme"},
 {"job_site_task_trigger_id":3,"division_id":7,"market_id":1,"product_type":0,"should_skip_task":false,"stage_type":4,
  "stage_value":1,"job_site_task_name_id":50,"created_at":"2024-01-01T00:00:00Z","created_by":1,
  "updated_at":"2024-01-01T00:00:00Z","updated_by":1,"task_name":"Order Cabinets","market_name":"Austin"}])";

const char* kTaskNames = R"([{"job_site_task_name_id":50,"task_name":"Order Cabinets"},
 {"job_site_task_name_id":51,"task_name":"Walk"}])";

}  // namespace

class TriggerPageTest : public TaskPagesTest {
 protected:
  void SetUp() override {
    TaskPagesTest::SetUp();
    addDivision(7, 3, 100);
    db::DivisionMarketCompanion link;
    link.divisionMarketId = 1;
    link.divisionId = 7;
    link.marketId = 1;
    run(db->divisionMarket().insert(stamp(link)));
    service.on("GET", QStringLiteral("/division/triggers/jobsite/names"), FakeResponse::json(kTaskNames));
  }

  JobSiteTriggerView* openTriggerPage() {
    navigation->push(QStringLiteral("/job-site-trigger"), QVariant::fromValue<qlonglong>(7));
    JobSiteTriggerView* view = nullptr;
    waitUntil([&] { return (view = navigationHostPage<JobSiteTriggerView>()) != nullptr; });
    return view;
  }

  // The row of the trigger with `id`, or of the first trigger; -1 for none.
  static int triggerRow(const JobSiteTriggerView& view, std::optional<std::int64_t> id) {
    const auto* model = view.model();
    const auto& lines = model->lines();
    for (int row = 0; row < int(lines.size()); ++row) {
      const auto& line = lines[std::size_t(row)];
      if (line.kind == TriggerListModel::Line::Kind::trigger &&
          (!id || model->triggerAt(line.trigger).jobSiteTaskTriggerId() == *id))
        return row;
    }
    return -1;
  }

  QList<RecordedRequest> listRequests() { return service.requestsTo(QStringLiteral("/division/triggers/jobsite")); }
};

TEST_F(TriggerPageTest, ListsTheDivisionsTriggersGroupedByTaskName) {
  service.on("GET", QStringLiteral("/division/triggers/jobsite"), FakeResponse::json(kTriggers));
  auto* view = openTriggerPage();
  ASSERT_TRUE(waitUntil([&] { return !view->isLoadingShown(); }));
  EXPECT_EQ(listRequests().at(0).queryValue(QStringLiteral("division_id")), QStringLiteral("7"));
  EXPECT_EQ(view->footerText(), QStringLiteral("3 related triggers for Division 7"));
  // The count is the footer's status text, at its left.
  auto* footer = view->findChild<ContentFooter*>();
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(footer->status(), view->footerText());
  auto* status = footer->findChild<QLabel*>(QStringLiteral("footerStatus"));
  EXPECT_LT(status->geometry().left(), footer->width() / 4);
  QStringList shown;
  const auto* model = view->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    QStringList cells;
    for (int c = 0; c < 3; ++c) cells << model->index(row, c).data().toString();
    shown << cells.join(QStringLiteral(" | "));
  }
  EXPECT_THAT(
      shown,
      ElementsAre("Order Cabinets |  | ", "Target | Applies To | Condition", "Division 7 | All Products | Framing Roof",
                  "Division 7 / Austin | All Products | HVAC Yes", "Walk |  | ", "Target | Applies To | Condition",
                  "Division 7 / Austin / Acme | Cabinet | Walk task will not be created"));
  EXPECT_THAT(controlsWithoutAccessibleName(view), IsEmpty());
}

TEST_F(TriggerPageTest, EmptyAnswersAndFailedLoadsEndTheSpinner) {
  struct Case {
    const char* name;
    FakeResponse answer;
    QString empty;
  };
  const std::vector<Case> cases = {
      {"no triggers", FakeResponse::json("[]"), "No triggers are currently set up for Division 7. Add one above."},
      {"failed", FakeResponse::json(R"({"detail":"down"})", 500),
       "The triggers could not be loaded. Please try again later."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = std::make_shared<JobSiteTriggerController>(7);
    service.once("GET", QStringLiteral("/division/triggers/jobsite"), c.answer);
    JobSiteTriggerView view(controller);
    ASSERT_TRUE(waitUntil([&] { return !controller->loading.get(); }));
    EXPECT_TRUE(view.isEmptyShown());
    EXPECT_EQ(view.emptyText(), c.empty);
    EXPECT_EQ(view.footerText(), QStringLiteral("No related triggers for Division 7"));
  }
}

TEST_F(TriggerPageTest, CreateEditAndDeleteSendTheirRequests) {
  service.on("GET", QStringLiteral("/division/triggers/jobsite"), FakeResponse::json(kTriggers));
  auto* view = openTriggerPage();
  ASSERT_TRUE(waitUntil([&] { return !view->isLoadingShown(); }));
  const auto triggerAnswer = [](std::int64_t id) {
    return FakeResponse::json(
        QStringLiteral(R"({"success":true,"message":"","job_site_task_trigger":{"job_site_task_trigger_id":%1,)"
                       R"("division_id":7,"product_type":0,"should_skip_task":false,"stage_type":1,"stage_value":2,)"
                       R"("job_site_task_name_id":50,"created_at":"2024-01-01T00:00:00Z","created_by":1,)"
                       R"("updated_at":"2024-01-01T00:00:00Z","updated_by":1,"task_name":"Order Cabinets"}})")
            .arg(id)
            .toUtf8());
  };

  // New trigger for one builder of a market: a refusal keeps the dialog open, then it is saved.
  service.clearRecords();
  view->newTriggerButton()->click();
  ASSERT_TRUE(waitForDialogBody(QStringLiteral("triggerDialogBody")));
  auto* add = locator().find<JobSiteTriggerAddDialogController>();
  ASSERT_TRUE(add);
  ASSERT_TRUE(waitUntil([&] { return !add->loading.get(); }));
  EXPECT_FALSE(add->state.enable.get());
  ASSERT_EQ(add->taskNames.get().size(), 2u);
  add->onTaskNameChanged(add->taskNames.get()[1]);
  add->onCriteriaTypeChanged(CriteriaType::account);
  const auto markets = run(add->searchMarkets(QStringLiteral("aus")));
  ASSERT_EQ(markets.size(), 1u);
  add->onSelectedMarketChanged(markets[0]);
  EXPECT_FALSE(add->state.enable.get());
  const auto builders = run(add->searchBuilders(QString()));
  ASSERT_EQ(builders.size(), 2u);
  add->onSelectedAccountChanged(builders[0]);
  add->onStageTypeChanged(StageType::drywall);
  EXPECT_FALSE(add->state.enable.get());
  add->onStageValueChanged(3);
  ASSERT_TRUE(add->state.enable.get());
  service.once("POST", QStringLiteral("/division/triggers/jobsite/add"),
               FakeResponse::json(R"({"success":false,"message":"Duplicate trigger"})"));
  confirmButtonOf(openDialog())->click();
  ASSERT_TRUE(waitUntil([&] { return add->state.errorText.get() == QStringLiteral("Duplicate trigger"); }));
  service.once("POST", QStringLiteral("/division/triggers/jobsite/add"), triggerAnswer(9));
  confirmButtonOf(openDialog())->click();
  ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
  const auto adds = service.requestsTo(QStringLiteral("/division/triggers/jobsite/add"));
  ASSERT_EQ(adds.size(), 2);
  EXPECT_EQ(adds[1].body.toStdString(),
            R"({"division_id":7,"market_id":1,"account_id":100,"product_type":0,"should_skip_task":false,)"
            R"("stage_type":5,"stage_value":3,"job_site_task_name_id":51})");
  // Closing the dialog reloads the list.
  ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 1; }));

  // Editing the skipping trigger sends the whole trigger with its id, stage zeroed.
  service.clearRecords();
  const int skipRow = triggerRow(*view, 2);
  ASSERT_GE(skipRow, 0);
  view->activate(view->model()->index(skipRow, TriggerListModel::edit));
  ASSERT_TRUE(waitForDialogBody(QStringLiteral("triggerDialogBody")));
  auto* edit = locator().find<JobSiteTriggerAddDialogController>();
  ASSERT_TRUE(waitUntil([&] { return !edit->loading.get(); }));
  EXPECT_EQ(edit->target.get(), CriteriaType::account);
  ASSERT_TRUE(edit->builder.get());
  EXPECT_EQ(edit->builder.get()->accountId, 100);
  ASSERT_TRUE(edit->taskName.get());
  EXPECT_EQ(edit->taskName.get()->jobSiteTaskNameId(), 51);
  EXPECT_FALSE(edit->state.enable.get());
  edit->onCriteriaTypeChanged(CriteriaType::market);
  ASSERT_TRUE(edit->state.enable.get());
  service.once("POST", QStringLiteral("/division/triggers/jobsite/update"), triggerAnswer(2));
  confirmButtonOf(openDialog())->click();
  ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
  const auto updates = service.requestsTo(QStringLiteral("/division/triggers/jobsite/update"));
  ASSERT_EQ(updates.size(), 1);
  EXPECT_EQ(updates[0].body.toStdString(),
            R"({"division_id":7,"market_id":1,"product_type":1,"should_skip_task":true,"stage_type":0,)"
            R"("stage_value":0,"job_site_task_name_id":51,"job_site_task_trigger_id":2})");
  ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 1; }));

  // Deleting: a refusal keeps the row; a 200 drops it without a reload.
  service.clearRecords();
  auto page = locator().findShared<JobSiteTriggerController>(QStringLiteral("7"));
  ASSERT_TRUE(page);
  const std::size_t before = page->triggers.get().size();
  const auto firstTriggerRow = [&] { return triggerRow(*view, std::nullopt); };
  ASSERT_GE(firstTriggerRow(), 0);
  const std::int64_t firstId =
      view->model()->triggerAt(view->model()->lines()[std::size_t(firstTriggerRow())].trigger).jobSiteTaskTriggerId();
  service.once("POST", QStringLiteral("/division/triggers/jobsite/delete"), FakeResponse::json("{}", 500));
  view->activate(view->model()->index(firstTriggerRow(), TriggerListModel::remove));
  ASSERT_TRUE(waitForDialogBody(QStringLiteral("removeTriggerBody")));
  auto* removal = locator().find<JobSiteTriggerRemoveDialogController>();
  ASSERT_TRUE(removal);
  confirmButtonOf(openDialog())->click();
  ASSERT_TRUE(waitUntil([&] { return removal->state.errorText.get() == QStringLiteral("Failed to remove trigger"); }));
  EXPECT_EQ(page->triggers.get().size(), before);
  service.once("POST", QStringLiteral("/division/triggers/jobsite/delete"), FakeResponse::json("{}"));
  confirmButtonOf(openDialog())->click();
  ASSERT_TRUE(waitUntil([&] { return page->triggers.get().size() == before - 1; }));
  const auto deletes = service.requestsTo(QStringLiteral("/division/triggers/jobsite/delete"));
  ASSERT_EQ(deletes.size(), 2);
  EXPECT_EQ(deletes[1].queryValue(QStringLiteral("job_site_task_trigger_id")), QString::number(firstId));
  EXPECT_TRUE(listRequests().isEmpty());
}

// --- the "Task Filters" dialog

namespace {

// The dialog as the page's filter button opens it, and its parts.
struct FilterDialog {
  QWidget* body = nullptr;

  TaskFilterSection* section(const char* name) const {
    return body->findChild<TaskFilterSection*>(QString::fromLatin1(name));
  }
  TaskFilterSection* names() const { return section("taskNameSection"); }
  TaskFilterSection* markets() const { return section("marketSection"); }
  TaskFilterSection* builders() const { return section("builderSection"); }
  QPushButton* button(const QString& text) const {
    for (auto* button : openDialog()->findChildren<QPushButton*>()) {
      if (button->text() == text) return button;
    }
    return nullptr;
  }

  // Tabs to the control of that name and presses Space on it, as a
  // keyboard user presses a button; false when Tab does not reach it.
  static bool press(const QString& name) {
    if (!test::tabToNamed(name)) {
      ADD_FAILURE() << "Tab does not reach " << name.toStdString() << "; it walks "
                    << test::tabWalk(test::kMostTabs).join(QStringLiteral(", ")).toStdString();
      return false;
    }
    test::pressKey(Qt::Key_Space);
    return true;
  }
  // Removes the chip with that label by its "Remove" button.
  static bool removeChip(const QString& label) { return press(QStringLiteral("Remove ") + label); }

  // Opens the section's type-ahead by Space on its "Add" button, or Tabs
  // into its field while it shows, types over its text key by key, and
  // waits for the suggestions.
  static QStringList suggest(TaskFilterSection* section, const QString& text) {
    SearchChooseField* field = section->field();
    const bool reached = section->typeAheadVisible() ? test::tabToNamed(field->lineEdit()->accessibleName()) != nullptr
                                                     : press(section->toggleButton()->accessibleName());
    if (!reached || !test::waitForFocus(field->lineEdit())) {
      ADD_FAILURE() << "the search of " << section->objectName().toStdString()
                    << " takes no keys: " << test::describeFocus();
      return {};
    }
    test::pressKey(Qt::Key_A, Qt::ControlModifier);
    test::pressKey(Qt::Key_Backspace);
    test::typeText(text);
    waitUntil([field, text] { return field->suggestionsShown() && field->lineEdit()->text() == text; });
    return field->shownLines();
  }
  // Chooses the shown suggestion at the index with Down and Enter.
  static void chooseShown(int index) {
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    for (int i = 0; i <= index; ++i) test::pressKey(Qt::Key_Down);
    test::pressKey(Qt::Key_Return);
  }
  // Chooses the suggestion with that name.
  static void choose(TaskFilterSection* section, const QString& text, const QString& name) {
    const QStringList shown = suggest(section, text);
    const auto index = shown.indexOf(name);
    ASSERT_GE(index, 0) << shown.join(", ").toStdString();
    chooseShown(int(index));
  }
};

}  // namespace

class TaskFiltersDialogTest : public TaskPagesTest {
 protected:
  void SetUp() override {
    TaskPagesTest::SetUp();
    ASSERT_TRUE(test::showActive(&window));
    addTasks();
    view = openTasksPage();
    controller = locator().findShared<JobSiteTasksController>();
    ASSERT_TRUE(waitUntil([&] { return !view->isLoadingShown(); }));
  }

  QToolButton* filterButton() const {
    return view->chipsBar()->findChild<QToolButton*>(QStringLiteral("taskFilterButton"));
  }

  // Clicks the filter button once the page shows it (a change of the saved
  // filter builds the chip row again, and its new parts show a turn later)
  // and waits for the keyboard in the dialog.
  FilterDialog openFilters() {
    EXPECT_TRUE(waitUntil([&] { return filterButton() && filterButton()->isVisible(); }));
    test::clickOn(filterButton());
    FilterDialog dialog{waitForDialogBody(QStringLiteral("taskFiltersBody"))};
    if (dialog.body) EXPECT_TRUE(test::waitForFocusInside(openDialog())) << test::describeFocus();
    return dialog;
  }

  static bool waitForChips(TaskFilterSection* section, const QStringList& labels) {
    return waitUntil([&] { return section->chipLabels() == labels; });
  }

  JobSiteTasksView* view = nullptr;
  std::shared_ptr<JobSiteTasksController> controller;
};

TEST_F(TaskFiltersDialogTest, SaveClearAllAndCancelDecideWhatTheSavedFilterBecomes) {
  TaskFilterPrefs saved;
  saved.markets = {1};
  saved.builders = {100};
  saved.taskNames = {QStringLiteral("Order Cabinets")};
  saved.sortColumn = QStringLiteral("identifier");
  saved.hideCompleted = true;
  // The edit made in every case: one more task name, the builder removed.
  TaskFilterPrefs edited = saved;
  edited.taskNames.insert(QStringLiteral("Walk"));
  edited.taskNames.insert(QStringLiteral("walk"));
  edited.builders = {};

  struct Case {
    QString button;
    std::optional<TaskFilterPrefs> stored;  // none: the key is gone
    TaskFilterPrefs shown;                  // the page's saved filter afterwards
  };
  const std::vector<Case> cases = {
      {QStringLiteral("Save"), edited, edited},
      {QStringLiteral("Clear All"), std::nullopt, TaskFilterPrefs{}},
      {QStringLiteral("Cancel"), saved, saved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button.toStdString());
    controller->filters().save(saved);
    FilterDialog dialog = openFilters();
    ASSERT_NE(dialog.body, nullptr);
    // The dialog starts from the saved filter.
    ASSERT_TRUE(waitForChips(dialog.names(), {QStringLiteral("Order Cabinets")}));
    ASSERT_TRUE(waitForChips(dialog.markets(), {QStringLiteral("Austin")}));
    ASSERT_TRUE(waitForChips(dialog.builders(), {QStringLiteral("Acme")}));

    // "Walk" and "walk" are one suggestion; choosing it adds both and hides the field.
    EXPECT_THAT(FilterDialog::suggest(dialog.names(), QStringLiteral("WAL")), ElementsAre("Walk"));
    FilterDialog::chooseShown(0);
    ASSERT_TRUE(waitForChips(dialog.names(),
                             {QStringLiteral("Order Cabinets"), QStringLiteral("Walk"), QStringLiteral("walk")}));
    EXPECT_FALSE(dialog.names()->typeAheadVisible());
    ASSERT_TRUE(FilterDialog::removeChip(QStringLiteral("Acme"))) << test::describeFocus();
    ASSERT_TRUE(waitForChips(dialog.builders(), {}));
    EXPECT_EQ(dialog.builders()->emptyText(), QStringLiteral("No builders are selected."));
    // Nothing reaches the page or the store before a button says so.
    EXPECT_EQ(controller->filters().saved.get(), saved);
    EXPECT_EQ(StorageExtensions::readTaskFilterPrefs(*store), saved);
    EXPECT_EQ(controller->filters().editable.get(), edited);

    ASSERT_TRUE(FilterDialog::press(c.button)) << test::describeFocus();
    ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
    EXPECT_EQ(controller->filters().saved.get(), c.shown);
    EXPECT_EQ(controller->filters().editable.get(), c.shown);
    EXPECT_EQ(StorageExtensions::readTaskFilterPrefs(*store), c.stored);
    EXPECT_EQ(store->contains(SettingsKeys::kTaskSortConfig), c.stored.has_value());
    // The page follows: "Hide Completed" and the filter button's colour.
    auto* hide = view->chipsBar()->findChild<QPushButton*>(QStringLiteral("taskChoiceChip"));
    ASSERT_TRUE(waitUntil([&] {
      hide = view->chipsBar()->findChild<QPushButton*>(QStringLiteral("taskChoiceChip"));
      return hide && hide->isChecked() == c.shown.hideCompleted;
    }));
    EXPECT_EQ(filterButton()->property("iconColor").value<QColor>(),
              c.shown.isDefault() ? GlobalTheme::filterDisabledButtonColor : GlobalTheme::filterEnabledButtonColor);
  }

  // Reopened after Cancel, the dialog shows the saved filter again.
  FilterDialog again = openFilters();
  ASSERT_NE(again.body, nullptr);
  EXPECT_TRUE(waitForChips(again.names(), {QStringLiteral("Order Cabinets")}));
  ASSERT_TRUE(FilterDialog::press(QStringLiteral("Cancel"))) << test::describeFocus();
  ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
}

// The dialog grows as its sections load and open: with room in the window
// its body shows whole, without a scroll bar.
TEST_F(TaskFiltersDialogTest, TheDialogGrowsWithItsSections) {
  FilterDialog dialog = openFilters();
  ASSERT_NE(dialog.body, nullptr);
  QTest::mouseClick(dialog.builders()->toggleButton(), Qt::LeftButton);
  ASSERT_TRUE(settleLayouts());
  auto* scroll = openDialog()->findChild<QScrollArea*>(QStringLiteral("dialogBodyScroll"));
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_LE(dialog.body->sizeHint().height(), scroll->viewport()->height());
}

// On a phone the dialog fits the window's width, and with every section
// open and holding chips it shows all it holds without scrolling while the
// window has the room.
TEST_F(TaskFiltersDialogTest, OnAPhoneTheDialogFitsTheWindowAndShowsItsSectionsWhole) {
  window.resize(460, 844);
  ASSERT_TRUE(settleLayouts());
  TaskFilterPrefs prefs = controller->filters().saved.get();
  prefs.markets = {1, 3};
  prefs.builders = {100};
  prefs.taskNames = {QStringLiteral("Walk"), QStringLiteral("Order Cabinets")};
  controller->filters().save(prefs);
  FilterDialog dialog = openFilters();
  ASSERT_NE(dialog.body, nullptr);
  for (TaskFilterSection* section : {dialog.names(), dialog.markets(), dialog.builders()}) {
    QTest::mouseClick(section->toggleButton(), Qt::LeftButton);
  }
  ASSERT_TRUE(settleLayouts());
  QWidget* panel = openDialog();
  EXPECT_LE(panel->width(), window.width() - 32);
  EXPECT_LE(dialog.body->width(), panel->width());
  auto* scroll = panel->findChild<QScrollArea*>(QStringLiteral("dialogBodyScroll"));
  ASSERT_NE(scroll, nullptr);
  if (panel->height() < window.height() - 32) EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_THAT(layoutFaults(panel, {.contrast = false}), IsEmpty());
}

TEST_F(TaskFiltersDialogTest, ClearAllNeedsAChosenMarketBuilderOrTaskName) {
  TaskFilterPrefs onlyHidden;
  onlyHidden.hideCompleted = true;
  controller->filters().save(onlyHidden);
  FilterDialog dialog = openFilters();
  ASSERT_NE(dialog.body, nullptr);
  QPushButton* clear = dialog.button(QStringLiteral("Clear All"));
  EXPECT_FALSE(clear->isEnabled());
  EXPECT_TRUE(dialog.button(QStringLiteral("Save"))->isEnabled());
  FilterDialog::choose(dialog.markets(), QStringLiteral("hou"), QStringLiteral("Houston"));
  ASSERT_TRUE(waitUntil([&] { return clear->isEnabled(); }));
  ASSERT_TRUE(FilterDialog::press(QStringLiteral("Cancel"))) << test::describeFocus();
  ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
  EXPECT_EQ(controller->filters().saved.get(), onlyHidden);
}

TEST_F(TaskFiltersDialogTest, TypeAheadsAddChipsAndDeletedChipsNarrowTheBuilders) {
  // Houston's own "Acme", named exactly as Austin's.
  db::AccountCompanion namesake;
  namesake.accountId = 103;
  namesake.marketId = 3;
  namesake.accountName = QStringLiteral("Acme");
  run(db->account().insert(stamp(namesake)));
  FilterDialog dialog = openFilters();
  ASSERT_NE(dialog.body, nullptr);
  const auto editable = [&] { return controller->filters().editable.get(); };

  // No market: the builder section cannot open and says why.
  EXPECT_EQ(dialog.builders()->emptyText(), QStringLiteral("Select a market above to add a builder."));
  EXPECT_FALSE(dialog.builders()->toggleButton()->isEnabled());
  EXPECT_EQ(dialog.markets()->emptyText(), QStringLiteral("No markets are selected."));
  EXPECT_EQ(dialog.names()->emptyText(), QStringLiteral("No task names are selected."));

  // Markets: only the user's, not those chosen already; an unknown text finds nothing.
  EXPECT_THAT(FilterDialog::suggest(dialog.markets(), QString()), ElementsAre("Austin", "Houston"));
  EXPECT_THAT(FilterDialog::suggest(dialog.markets(), QStringLiteral("zz")), ElementsAre("No markets were found."));
  FilterDialog::choose(dialog.markets(), QStringLiteral("AUS"), QStringLiteral("Austin"));
  ASSERT_TRUE(waitForChips(dialog.markets(), {QStringLiteral("Austin")}));
  EXPECT_FALSE(dialog.markets()->typeAheadVisible());
  EXPECT_THAT(FilterDialog::suggest(dialog.markets(), QString()), ElementsAre("Houston"));
  ASSERT_TRUE(FilterDialog::press(QStringLiteral("Close Markets search"))) << test::describeFocus();
  EXPECT_FALSE(dialog.markets()->typeAheadVisible());

  // Builders of the chosen market.
  ASSERT_TRUE(waitUntil([&] { return dialog.builders()->toggleButton()->isEnabled(); }));
  EXPECT_EQ(dialog.builders()->emptyText(), QStringLiteral("No builders are selected."));
  EXPECT_THAT(FilterDialog::suggest(dialog.builders(), QString()), ElementsAre("Acme", "Brick"));
  FilterDialog::choose(dialog.builders(), QStringLiteral("ac"), QStringLiteral("Acme"));
  ASSERT_TRUE(waitForChips(dialog.builders(), {QStringLiteral("Acme")}));
  EXPECT_THAT(editable().builders.items(), ElementsAre(100));

  // A second market puts itself first and brings its same-named builder along.
  FilterDialog::choose(dialog.markets(), QStringLiteral("hou"), QStringLiteral("Houston"));
  ASSERT_TRUE(waitUntil([&] {
    QStringList labels = dialog.markets()->chipLabels();
    labels.sort();
    return labels == QStringList{QStringLiteral("Austin"), QStringLiteral("Houston")};
  }));
  EXPECT_THAT(editable().markets.items(), ElementsAre(3, 1));
  ASSERT_TRUE(waitUntil([&] { return editable().builders.size() == 2; }));
  EXPECT_THAT(editable().builders.items(), UnorderedElementsAre(100, 103));
  // Builders of one name whatever its case: one chip, one suggestion.
  ASSERT_TRUE(waitForChips(dialog.builders(), {QStringLiteral("Acme")}));
  EXPECT_THAT(FilterDialog::suggest(dialog.builders(), QStringLiteral("acme")), ElementsAre("Acme"));
  ASSERT_TRUE(FilterDialog::press(QStringLiteral("Close Builders search"))) << test::describeFocus();

  // Deleting Houston keeps only Austin's Acme; deleting the last market empties the builders.
  ASSERT_TRUE(FilterDialog::removeChip(QStringLiteral("Houston"))) << test::describeFocus();
  ASSERT_TRUE(waitUntil([&] { return editable().markets.size() == 1 && editable().builders.size() == 1; }));
  EXPECT_THAT(editable().builders.items(), ElementsAre(100));
  ASSERT_TRUE(waitForChips(dialog.markets(), {QStringLiteral("Austin")}));
  ASSERT_TRUE(FilterDialog::removeChip(QStringLiteral("Austin"))) << test::describeFocus();
  ASSERT_TRUE(waitUntil([&] { return editable().markets.empty(); }));
  EXPECT_TRUE(editable().builders.empty());
  ASSERT_TRUE(waitUntil(
      [&] { return dialog.builders()->emptyText() == QStringLiteral("Select a market above to add a builder."); }));
  EXPECT_FALSE(dialog.builders()->toggleButton()->isEnabled());

  // A task name chip goes with its delete button.
  FilterDialog::choose(dialog.names(), QStringLiteral("order"), QStringLiteral("Order Cabinets"));
  ASSERT_TRUE(waitForChips(dialog.names(), {QStringLiteral("Order Cabinets")}));
  ASSERT_TRUE(FilterDialog::removeChip(QStringLiteral("Order Cabinets"))) << test::describeFocus();
  ASSERT_TRUE(waitForChips(dialog.names(), {}));
  EXPECT_TRUE(editable().isDefault());
  // None of it reached the page.
  EXPECT_TRUE(controller->filters().saved.get().isDefault());
  EXPECT_FALSE(store->contains(SettingsKeys::kTaskSortConfig));
  EXPECT_THAT(controlsWithoutAccessibleName(openDialog()), IsEmpty());
  dismissDialog(openDialog());
}

TEST_F(TriggerPageTest, OnlyTheNewestLoadsAnswerIsKept) {
  const QByteArray older = kTriggers;
  const QByteArray newer = R"([
 {"job_site_task_trigger_id":9,"division_id":7,"product_type":0,"should_skip_task":false,"stage_type":0,"stage_value":1,
  "job_site_task_name_id":51,"created_at":"2024-01-01T00:00:00Z","created_by":1,"updated_at":"2024-01-01T00:00:00Z",
  "updated_by":1,"task_name":"Walk"}])";
  struct Case {
    const char* name;
    FakeResponse olderAnswer;
    bool olderFirst;  // which held answer is let go first
  };
  const std::vector<Case> cases = {
      {"older list arrives last", FakeResponse::json(older), false},
      {"older failure arrives last", FakeResponse::json(R"({"detail":"down"})", 500), false},
      {"older list arrives first", FakeResponse::json(older), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearRecords();
    bool releaseOlder = false;
    bool releaseNewer = false;
    FakeResponse held = c.olderAnswer;
    service.once("GET", QStringLiteral("/division/triggers/jobsite"), held.when([&] { return releaseOlder; }));
    service.once("GET", QStringLiteral("/division/triggers/jobsite"),
                 FakeResponse::json(newer).when([&] { return releaseNewer; }));
    auto controller = std::make_shared<JobSiteTriggerController>(7);
    auto first = controller->buildTriggerList();
    // The older request must be the first to arrive, so it takes the older answer.
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 1; }));
    auto second = controller->buildTriggerList();
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 2; }));
    EXPECT_TRUE(controller->loading.get());
    if (c.olderFirst) {
      releaseOlder = true;
      run(std::move(first));
      // Its load was overtaken: nothing of it shows, the page still waits.
      EXPECT_TRUE(controller->loading.get());
      EXPECT_TRUE(controller->triggers.get().empty());
      releaseNewer = true;
      run(std::move(second));
    } else {
      releaseNewer = true;
      run(std::move(second));
      ASSERT_EQ(controller->triggers.get().size(), 1u);
      releaseOlder = true;
      run(std::move(first));
    }
    ASSERT_EQ(controller->triggers.get().size(), 1u);
    EXPECT_EQ(controller->triggers.get()[0].jobSiteTaskTriggerId(), 9);
    EXPECT_FALSE(controller->loading.get());
    EXPECT_FALSE(controller->loadFailed.get());
  }
}

// --- the keyboard alone

namespace {}  // namespace

class TaskKeyboardTest : public TriggerPageTest {
 protected:
  void SetUp() override {
    TriggerPageTest::SetUp();
    installEnterPressesButtons();  // as the application does when it starts
    window.activateWindow();
    ASSERT_TRUE(test::waitForActive(&window));
  }

  // Tabs to the page's "Task Filters" and opens it with Space; the dialog
  // starts on "Add Task Name". Returns the task name section, nullptr (and
  // a failure saying where the keyboard is) when a step fails.
  static TaskFilterSection* openFiltersByKeys(JobSiteTasksView* view) {
    auto* filter = view->chipsBar()->findChild<QToolButton*>(QStringLiteral("taskFilterButton"));
    const auto failed = [](const char* step) {
      ADD_FAILURE() << step << ": " << test::describeFocus();
      return nullptr;
    };
    if (!test::tabUntil([&] { return QApplication::focusWidget() == filter; })) return failed("Tab to Task Filters");
    test::pressKey(Qt::Key_Space);
    if (!waitForDialogBody(QStringLiteral("taskFiltersBody"))) return failed("Task Filters opens");
    if (!waitUntil([] { return test::focusNamed(QStringLiteral("Add Task Name")); })) {
      return failed("the dialog starts on Add Task Name");
    }
    return openDialog()->findChild<TaskFilterSection*>(QStringLiteral("taskNameSection"));
  }
};

// A screen reader hears the identifier cell as it is drawn: an address lot
// by its address once, a lot/block lot by its number and then its address.
TEST_F(TaskKeyboardTest, TheIdentifierCellReadsWhatItShowsOnce) {
  const auto addressedLot = [&](const QString& id, IdentifierMethod method, const QString& identifier) {
    db::JobSiteCompanion l;
    l.jobSiteIdExternal = id;
    l.communityId = 10;
    l.accountId = 100;
    l.identifier = identifier;
    l.identifierMethod = method;
    l.jobAddress = std::optional<QString>(QStringLiteral("12 Oak St"));
    l.createdAt = Timestamp::fromUnixSeconds(0);
    l.updatedAt = Timestamp::fromUnixSeconds(0);
    run(db->jobSite().insert(l));
  };
  addressedLot(QStringLiteral("A1"), IdentifierMethod::address, QStringLiteral("12 Oak St"));
  addressedLot(QStringLiteral("B1"), IdentifierMethod::lotBlock, QStringLiteral("007"));
  task(1, QStringLiteral("A1"), QStringLiteral("Walk"));
  task(2, QStringLiteral("B1"), QStringLiteral("Walk"));
  auto* view = openTasksPage();
  ASSERT_TRUE(waitUntil([&] { return view->model()->lineOfTask(1) >= 0 && view->model()->lineOfTask(2) >= 0; }));
  TaskTable* table = view->table();
  ASSERT_TRUE(test::tabUntil([&] { return QApplication::focusWidget() == table; })) << test::describeFocus();
  const auto heard = [&](std::int64_t task) {
    table->setCurrentIndex(view->model()->index(view->model()->lineOfTask(task), tasklist::identifier));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(table);
    QAccessibleInterface* cell = face ? face->focusChild() : nullptr;
    return cell ? cell->text(QAccessible::Name) : QString();
  };
  EXPECT_EQ(heard(1), QStringLiteral("12 Oak St"));
  EXPECT_EQ(heard(2), QStringLiteral("007 12 Oak St"));
}

TEST_F(TaskKeyboardTest, TheTaskListIsUsedWithArrowsEnterAndSpace) {
  addTasks();
  for (int i = 0; i < 30; ++i) task(300 + i, QStringLiteral("L2"), QStringLiteral("Task %1").arg(i));
  auto* view = openTasksPage();
  ASSERT_TRUE(waitUntil([&] { return view->model()->lineOfTask(1) >= 0; }));
  TaskTable* table = view->table();
  table->setFocus();
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == table; })) << test::describeFocus();

  // Space on the completion box asks the service.
  service.once("POST", QStringLiteral("/jobsite/tasks/complete"), FakeResponse::json(R"({"success":false})"));
  table->setCurrentIndex(view->model()->index(view->model()->lineOfTask(1), tasklist::completed));
  QTest::keyClick(table, Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return service.requestsTo(QStringLiteral("/jobsite/tasks/complete")).size() == 1; }));

  // Enter on a lot identifier opens the lot.
  table->setCurrentIndex(view->model()->index(view->model()->lineOfTask(4), tasklist::identifier));
  QTest::keyClick(table, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return currentPath() == QStringLiteral("/lots/detail"); }));
  EXPECT_EQ(currentArgument().toString(), QStringLiteral("L2"));
  ASSERT_TRUE(navigation->tryBack());
  view = nullptr;
  ASSERT_TRUE(
      waitUntil([&] { return (view = navigationHostPage<JobSiteTasksView>()) && view->model()->lineOfTask(1) >= 0; }));
  table = view->table();
  table->setFocus();
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == table; })) << test::describeFocus();

  // Moving up onto a row under the held headers brings it out from under them.
  const auto& groups = view->model()->groups();
  auto longest = std::max_element(groups.begin(), groups.end(),
                                  [](const TaskGroup& a, const TaskGroup& b) { return a.rowCount < b.rowCount; });
  ASSERT_NE(longest, groups.end());
  const TaskGroup& last = *longest;
  ASSERT_GT(last.rowCount, 10);
  table->scrollToOffset(last.offset + 10 * tasklist::kRowHeight);
  const int fifth = last.firstLine + 2 + 4;
  table->setCurrentIndex(view->model()->index(fifth + 1, tasklist::task));
  QTest::keyClick(table, Qt::Key_Up);
  ASSERT_EQ(table->currentIndex().row(), fifth);
  EXPECT_GE(table->visualRect(table->currentIndex()).top(), tasklist::kGroupHeaderHeight);

  // Tab leaves the list instead of walking its cells.
  QTest::keyClick(table, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), table) << test::describeFocus();
}

// The chip row is built again after each change of the filter: the keyboard
// stays on "Hide Completed" after Space on it, and goes to the control that
// took a deleted chip's place.
TEST_F(TaskKeyboardTest, TheKeyboardStaysInTheChipRowWhenItIsBuiltAgain) {
  addTasks();
  auto* view = openTasksPage();
  ASSERT_TRUE(waitUntil([&] { return !view->isLoadingShown(); }));
  auto controller = locator().findShared<JobSiteTasksController>();
  TaskFilterPrefs prefs = controller->filters().saved.get();
  prefs.taskNames = {QStringLiteral("Walk")};
  controller->filters().save(prefs);
  // The row settles once the markets and builders behind its chips are read.
  QPushButton* hide = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    hide = nullptr;
    for (auto* chip : view->chipsBar()->findChildren<QPushButton*>(QStringLiteral("taskChoiceChip"))) {
      if (chip->isVisible()) hide = chip;
    }
    if (hide) hide->setFocus(Qt::TabFocusReason);
    return hide && QApplication::focusWidget() == hide && view->chipsBar()->findChild<DeletableChip*>();
  })) << test::describeFocus();
  const bool hidden = controller->filters().saved.get().hideCompleted;

  test::pressKey(Qt::Key_Space);
  EXPECT_EQ(controller->filters().saved.get().hideCompleted, !hidden);
  ASSERT_TRUE(waitUntil([&] {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus != hide && focus->accessibleName() == QStringLiteral("Hide Completed");
  })) << test::describeFocus();

  for (auto* remove : view->chipsBar()->findChildren<QToolButton*>(QStringLiteral("taskFilterChipDelete"))) {
    if (remove->isVisible()) remove->setFocus(Qt::TabFocusReason);
  }
  ASSERT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Remove Walk"));
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return controller->filters().saved.get().taskNames.empty(); }));
  ASSERT_TRUE(waitUntil([&] {
    QWidget* focus = QApplication::focusWidget();
    return focus && view->chipsBar()->isAncestorOf(focus) &&
           focus->accessibleName() == QStringLiteral("Hide Completed");
  })) << test::describeFocus();
}

// The first group's header lines are held at the top over the table's own:
// the keyboard's ring on the builder line or a column's header shows there
// while the table has the keyboard, and goes with it.
TEST_F(TaskKeyboardTest, TheCursorOnAHeldHeaderLineShowsItsRing) {
  addTasks();
  auto* view = openTasksPage();
  ASSERT_TRUE(waitUntil([&] { return !view->isLoadingShown(); }));
  TaskTable* table = view->table();
  ASSERT_TRUE(test::tabUntil([&] { return QApplication::focusWidget() == table; })) << test::describeFocus();
  ASSERT_EQ(table->currentIndex().row(), 0) << "the keyboard starts on the first builder line";
  const QRgb ring = GlobalTheme::theme().focusRingColor.rgb();
  // The pixels in the ring's colour along the top edge of a line of the
  // held header, across the first column's middle half (the group's strip
  // at the left is drawn in the same colour).
  const int span = table->columnWidth(0) / 2;
  const int left = table->viewport()->geometry().left() + table->columnViewportPosition(0) + span / 2;
  const auto ringAlongTop = [&](int top, int from, int width) {
    const QImage drawn = table->grab().toImage();
    const int y = table->viewport()->geometry().top() + top + 1;
    int count = 0;
    for (int x = from; x < from + width && x < drawn.width(); ++x) count += drawn.pixel(x, y) == ring ? 1 : 0;
    return count;
  };
  EXPECT_GT(ringAlongTop(0, left, span), span / 2) << "the ring on the builder line";

  test::pressKey(Qt::Key_Down);
  ASSERT_EQ(table->currentIndex().row(), 1);
  EXPECT_EQ(ringAlongTop(0, left, span), 0);
  EXPECT_GT(ringAlongTop(tasklist::kBuilderHeaderHeight, left, span), span / 2) << "the ring on the column's header";

  test::pressKey(Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_TRUE(waitUntil([&] { return !table->hasFocus(); })) << test::describeFocus();
  EXPECT_EQ(ringAlongTop(tasklist::kBuilderHeaderHeight, left, span), 0) << "no ring once Tab has left";
}

// The chip row is built after the list, and again after each change: Tab
// still goes from the header's controls down to the list, as they are drawn.
TEST_F(TaskKeyboardTest, TabGoesFromTheHeaderChipsToTheListAfterEachRebuild) {
  addTasks();
  auto* view = openTasksPage();
  ASSERT_TRUE(waitUntil([&] { return !view->isLoadingShown(); }));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const QList<QWidget*> stops = tabStopsIn(view);
    ASSERT_FALSE(stops.isEmpty());
    EXPECT_EQ(stops.back(), view->table());
    ASSERT_TRUE(test::tabToNamed(QStringLiteral("Hide Completed"))) << test::describeFocus();
    EXPECT_EQ(test::tabWalk(2), (QStringList{QStringLiteral("Task Filters"), view->table()->accessibleName()}));
    EXPECT_EQ(QApplication::focusWidget(), view->table()) << test::describeFocus();
    test::pressKey(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(test::focusedName(), QStringLiteral("Task Filters"));
    // Space on "Hide Completed" builds the row again.
    ASSERT_TRUE(test::tabToNamed(QStringLiteral("Hide Completed"))) << test::describeFocus();
    test::pressKey(Qt::Key_Space);
  }
}

TEST_F(TaskKeyboardTest, TheFilterDialogOpensFocusedWalksInOrderAndTakesEnterAndEsc) {
  addTasks();
  auto filters = []() -> TaskFilterProviders& { return locator().find<JobSiteTasksController>()->filters(); };
  auto* view = openTasksPage();
  ASSERT_TRUE(waitUntil([&] { return !view->isLoadingShown(); }));
  const auto filterButton = [view] {
    return view->chipsBar()->findChild<QToolButton*>(QStringLiteral("taskFilterButton"));
  };
  ASSERT_TRUE(test::tabUntil([&] { return QApplication::focusWidget() == filterButton(); })) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  QWidget* body = waitForDialogBody(QStringLiteral("taskFiltersBody"));
  ASSERT_TRUE(body);
  ASSERT_TRUE(waitUntil([&] {
    return QApplication::focusWidget() && openDialog()->isAncestorOf(QApplication::focusWidget());
  })) << test::describeFocus();
  EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Add Task Name"));
  // The builder section and "Clear All" are off without a choice, so Tab passes them.
  EXPECT_EQ(test::tabWalk(3), QStringList({"Add Markets", "Cancel", "Save"}));

  // Enter on the focused "Add Task Name" opens its search, with the focus
  // in it, and saves nothing; so does Space on "Add Markets".
  const TaskFilterPrefs before = filters().saved.get();
  auto* names = body->findChild<TaskFilterSection*>(QStringLiteral("taskNameSection"));
  ASSERT_EQ(test::tabToNamed(QStringLiteral("Add Task Name")), names->toggleButton()) << test::describeFocus();
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(names->typeAheadVisible());
  ASSERT_NE(openDialog(), nullptr);
  EXPECT_EQ(filters().saved.get(), before);
  EXPECT_EQ(QApplication::focusWidget(), names->field()->lineEdit()) << test::describeFocus();
  EXPECT_EQ(test::tabWalk(1), QStringList({"Close Task Name search"}));
  auto* markets = body->findChild<TaskFilterSection*>(QStringLiteral("marketSection"));
  ASSERT_EQ(test::tabToNamed(QStringLiteral("Add Markets")), markets->toggleButton()) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(markets->typeAheadVisible());
  ASSERT_NE(openDialog(), nullptr);
  EXPECT_EQ(filters().saved.get(), before);

  // A task name chosen by typing; then Enter in a search field, its list
  // closed, saves it.
  TaskFilterPrefs edited = before;
  edited.taskNames = {QStringLiteral("Walk"), QStringLiteral("walk")};
  ASSERT_NO_FATAL_FAILURE(FilterDialog::choose(names, QStringLiteral("wal"), QStringLiteral("Walk")));
  ASSERT_TRUE(waitUntil([&] { return filters().editable.get() == edited; })) << test::describeFocus();
  ASSERT_NE(test::tabToNamed(QStringLiteral("Search Markets")), nullptr) << test::describeFocus();
  ASSERT_NE(test::waitForPopup(), nullptr) << "the list opens as the field takes the focus";
  test::pressKey(Qt::Key_Escape);
  ASSERT_TRUE(test::waitForNoPopup());
  ASSERT_NE(openDialog(), nullptr) << "Esc closes the list, not the dialog";
  EXPECT_EQ(QApplication::focusWidget(), markets->field()->lineEdit()) << test::describeFocus();
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
  EXPECT_EQ(filters().saved.get(), edited);

  // Esc closes it and changes nothing: not even chips removed from the keyboard.
  ASSERT_TRUE(test::tabUntil([&] { return QApplication::focusWidget() == filterButton(); })) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitForDialogBody(QStringLiteral("taskFiltersBody")));
  ASSERT_TRUE(waitUntil(
      [&] { return QApplication::focusWidget() && openDialog()->isAncestorOf(QApplication::focusWidget()); }));
  for (const QString& name : edited.taskNames) {
    ASSERT_TRUE(FilterDialog::removeChip(name)) << test::describeFocus();
  }
  ASSERT_TRUE(waitUntil([&] { return filters().editable.get() == before; }));
  ASSERT_TRUE(waitUntil([&] {
    return QApplication::focusWidget() && openDialog()->isAncestorOf(QApplication::focusWidget());
  })) << test::describeFocus();
  test::pressKey(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
  EXPECT_EQ(filters().saved.get(), edited);
}

// Chips chosen while the dialog is open are Tabbed to where they are drawn:
// under their section's header, before the next section and the buttons.
TEST_F(TaskKeyboardTest, TheFilterDialogsChipsComeInTabOrderWhereTheyAreDrawn) {
  addTasks();
  task(8, QStringLiteral("L1"), QStringLiteral("Frame"));
  auto* view = openTasksPage();
  ASSERT_TRUE(waitUntil([&] { return !view->isLoadingShown(); }));
  TaskFilterSection* names = openFiltersByKeys(view);
  ASSERT_NE(names, nullptr);
  for (const QString& name : {QStringLiteral("Frame"), QStringLiteral("Order Cabinets")}) {
    ASSERT_NO_FATAL_FAILURE(FilterDialog::choose(names, name.left(3), name));
  }
  ASSERT_TRUE(waitUntil([&] { return names->chipLabels().size() == 2; }));
  QStringList order{QStringLiteral("Add Task Name")};
  for (const QString& label : names->chipLabels()) order << QStringLiteral("Remove ") + label;
  order << QStringList{"Add Markets", "Cancel", "Clear All", "Save"};
  // Shown once the dialog is laid out again, as a user sees them.
  ASSERT_TRUE(waitUntil([&] {
    int shown = 0;
    for (auto* chip : names->findChildren<DeletableChip*>()) shown += chip->isVisible() ? 1 : 0;
    return shown == 2;
  }));
  ASSERT_NE(test::tabToNamed(QStringLiteral("Add Task Name")), nullptr) << test::describeFocus();
  EXPECT_EQ(test::tabWalk(6), order.mid(1)) << test::describeFocus();
  EXPECT_EQ(test::tabWalk(1), order.mid(0, 1)) << "round the dialog";
  QStringList back;
  for (int i = 0; i < 6; ++i) {
    test::pressKey(Qt::Key_Backtab);
    back.prepend(test::focusedName());
  }
  EXPECT_EQ(back, order.mid(1)) << "and back the same way";
}

// A user who types ahead of the suggestions, Down and Enter before the list
// shows, chooses what the list brings; the dialog is not saved meanwhile.
TEST_F(TaskKeyboardTest, KeysTypedAheadOfTheFilterDialogsListChooseRatherThanSave) {
  addTasks();
  auto filters = []() -> TaskFilterProviders& { return locator().find<JobSiteTasksController>()->filters(); };
  auto* view = openTasksPage();
  ASSERT_TRUE(waitUntil([&] { return !view->isLoadingShown(); }));
  TaskFilterSection* names = openFiltersByKeys(view);
  ASSERT_NE(names, nullptr);
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(test::waitForFocus(names->field()->lineEdit())) << test::describeFocus();
  test::typeText(QStringLiteral("ord"));
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  ASSERT_NE(openDialog(), nullptr) << "Enter typed ahead of the list saved the dialog";
  ASSERT_TRUE(waitUntil([&] { return names->chipLabels() == QStringList{QStringLiteral("Order Cabinets")}; }))
      << test::describeFocus();
  EXPECT_TRUE(filters().saved.get().taskNames.empty());
  ASSERT_TRUE(FilterDialog::press(QStringLiteral("Save"))) << test::describeFocus();
  ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
  EXPECT_THAT(filters().saved.get().taskNames.items(), ElementsAre("Order Cabinets"));
}

TEST_F(TaskKeyboardTest, TheTriggerDialogKeepsItsFocusAndTabOrderWhileItChanges) {
  installAccessibleInterfaces();  // as the application does when it starts
  service.on("GET", QStringLiteral("/division/triggers/jobsite"), FakeResponse::json(kTriggers));
  auto* view = openTriggerPage();
  ASSERT_TRUE(waitUntil([&] { return !view->isLoadingShown() && view->newTriggerButton()->isEnabled(); }));
  view->newTriggerButton()->setFocus();
  QTest::keyClick(view->newTriggerButton(), Qt::Key_Space);
  ASSERT_TRUE(waitForDialogBody(QStringLiteral("triggerDialogBody")));
  auto* add = locator().find<JobSiteTriggerAddDialogController>();
  ASSERT_TRUE(waitUntil([&] { return !add->loading.get(); }));
  ASSERT_TRUE(waitUntil([] {
    return QApplication::focusWidget() && QApplication::focusWidget()->accessibleName() == "Task name";
  })) << test::describeFocus();
  const QStringList order = {"Target", "Stage", "Status", "Do not create task", "Cancel"};
  EXPECT_EQ(test::tabWalk(5), order);
  // Screen readers name the drop-downs by their labels and read the shown choice as their value.
  for (const auto& [name, label] : {std::pair{"criteriaDropdown", "Target"}, std::pair{"stageDropdown", "Stage"}}) {
    auto* box = openDialog()->findChild<QComboBox*>(QString::fromUtf8(name));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
    EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(label));
    EXPECT_EQ(face->text(QAccessible::Value), box->currentText());
  }

  // The stage chosen with the arrow keys keeps the focus, and Tab still goes on to the status.
  auto* stage = openDialog()->findChild<QComboBox*>(QStringLiteral("stageDropdown"));
  stage->setFocus();
  QTest::keyClick(stage, Qt::Key_Down);
  ASSERT_EQ(add->stageType.get(), StageType::framing);
  EXPECT_EQ(QApplication::focusWidget(), stage) << test::describeFocus();
  EXPECT_EQ(test::tabWalk(1), QStringList({"Status"}));

  // Space on the skip box turns both dropdowns off and leaves the focus on it.
  auto* skip = openDialog()->findChild<QCheckBox*>(QStringLiteral("skipTaskCheck"));
  skip->setFocus();
  QTest::keyClick(skip, Qt::Key_Space);
  ASSERT_TRUE(add->skip.get());
  EXPECT_EQ(QApplication::focusWidget(), skip) << test::describeFocus();
  EXPECT_FALSE(stage->isEnabled());
  EXPECT_EQ(stage->placeholderText(), QStringLiteral("Not required"));
  QTest::keyClick(skip, Qt::Key_Space);
  EXPECT_FALSE(add->skip.get());
  EXPECT_TRUE(stage->isEnabled());
  EXPECT_EQ(stage->currentText(), QStringLiteral("Framing"));

  // Enter saves once the form is complete; Esc closes without a request.
  add->onTaskNameChanged(add->taskNames.get()[0]);
  add->onStageValueChanged(2);
  ASSERT_TRUE(add->state.enable.get());
  service.once("POST", QStringLiteral("/division/triggers/jobsite/add"),
               FakeResponse::json(R"({"success":false,"message":"No"})"));
  QTest::keyClick(skip, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return add->state.errorText.get() == QStringLiteral("No"); }));
  QTest::keyClick(skip, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
  EXPECT_EQ(service.requestsTo(QStringLiteral("/division/triggers/jobsite/add")).size(), 1);
}
