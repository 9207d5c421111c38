// Task queries: the order-tasks filters and cutoff, and one lot's tasks.

#include "support/app_db_fixture.h"

#include <gmock/gmock.h>

namespace veltrix::db {
namespace {

using testing::AppDbTest;
using testing::utcAt;

// Prepares four lots in one community that differ in what the task queries look at. L1 and L2 are
// open lots of Acme and Zed in the assigned market, L3 has a builder from an unassigned market,
// and L4 is completed. Tests hang tasks on these lots and tell from the returned ids which rules
// let a lot's tasks through.
class TasksTest : public AppDbTest {
 protected:
  void SetUp() override {
    AppDbTest::SetUp();
    addOrganisation();  // market 1, community 10, builder 100 "Acme"
    addMarket(2, QStringLiteral("Dallas"), false);
    addAccount(200, 2, QStringLiteral("Beta"));  // builder of an unassigned market
    addAccount(101, 1, QStringLiteral("Zed"));
    addLot(lot(QStringLiteral("L1"), 10, 100, QStringLiteral("B")));
    addLot(lot(QStringLiteral("L2"), 10, 101, QStringLiteral("A")));
    // The community is the same as for the other lots, so what keeps this one out of the results
    // is its builder's market.
    addLot(lot(QStringLiteral("L3"), 10, 200));
    auto done = lot(QStringLiteral("L4"), 10, 100, QStringLiteral("C"));
    done.jobSiteCompletedAt = std::optional<Timestamp>(utcAt(100));
    addLot(done);
  }
  // Stores by upsert, so calling it again with a known id changes that task instead of failing.
  // Without completedAt the task is open.
  void addTask(std::int64_t id, const QString& lotId, const QString& name, std::optional<Timestamp> completedAt = {},
               std::optional<std::int64_t> completedBy = {}) {
    JobSiteTaskCompanion c;
    c.jobSiteTaskId = id;
    c.divisionId = 1;
    c.jobSiteIdExternal = lotId;
    c.stageType = StageType::framing;
    c.taskName = name;
    c.taskCompletedAt = completedAt;
    c.taskCompletedBy = completedBy;
    c.createdAt = utcAt(0);
    c.createdBy = 1;
    c.updatedAt = utcAt(0);
    c.updatedBy = 1;
    run(db->jobSiteTask().insertOnConflictUpdate(c));
  }
  // Gives the ids in the query's own order, so one comparison checks both selection and sorting.
  // An empty list leaves that filter off.
  QList<std::int64_t> tasks(std::optional<Timestamp> cutoff, std::vector<QString> names = {},
                            std::vector<std::int64_t> markets = {}, std::vector<std::int64_t> builders = {},
                            bool hide = false) {
    QList<std::int64_t> out;
    for (const auto& t : run(db->getJobSiteTasks(cutoff, names, markets, builders, hide).get())) out << t.jobSiteTaskId;
    return out;
  }
};

TEST_F(TasksTest, FiltersCutoffAndOrder) {
  addTask(1, QStringLiteral("L1"), QStringLiteral("Frame"));
  addTask(2, QStringLiteral("L1"), QStringLiteral("Tile"), utcAt(5000));  // completed after the cutoff
  addTask(3, QStringLiteral("L1"), QStringLiteral("Tile"), utcAt(1000));  // completed before it
  addTask(4, QStringLiteral("L2"), QStringLiteral("Frame"));
  addTask(5, QStringLiteral("L3"), QStringLiteral("Frame"));  // builder's market not assigned
  addTask(6, QStringLiteral("L4"), QStringLiteral("Frame"));  // lot completed

  // Acme (100) before Zed (101).
  EXPECT_EQ(tasks(std::nullopt), (QList<std::int64_t>{1, 2, 3, 4}));
  // Task 3 was completed at 1000, before the cutoff of 2000, and drops out. Task 2, completed at
  // 5000, stays, and open tasks are not affected by the cutoff.
  EXPECT_EQ(tasks(utcAt(2000)), (QList<std::int64_t>{1, 2, 4}));
  // Hiding completed tasks also removes task 2, which the cutoff alone would keep.
  EXPECT_EQ(tasks(utcAt(2000), {}, {}, {}, true), (QList<std::int64_t>{1, 4}));
  EXPECT_EQ(tasks(std::nullopt, {QStringLiteral("Tile")}), (QList<std::int64_t>{2, 3}));
  // Naming market 2 does not bring back task 5 of L3, because the market must also be assigned.
  EXPECT_EQ(tasks(std::nullopt, {}, {2}), (QList<std::int64_t>{}));
  EXPECT_EQ(tasks(std::nullopt, {}, {1}, {101}), (QList<std::int64_t>{4}));

  const auto rows = run(db->getJobSiteTasks(std::nullopt, {}, {}, {101}, false).get());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].accountId, 101);
  EXPECT_EQ(rows[0].jobSiteIdExternal, QStringLiteral("L2"));
  EXPECT_EQ(rows[0].marketName, QStringLiteral("Austin"));
  EXPECT_EQ(rows[0].communityName, QStringLiteral("Oak Hill"));
  EXPECT_EQ(rows[0].stageType, StageType::framing);
  EXPECT_EQ(rows[0].identifierMethod, IdentifierMethod::manual);
}

TEST_F(TasksTest, LongFilterListsGiveTheSameRowsInTheSameOrder) {
  addTask(1, QStringLiteral("L1"), QStringLiteral("Frame"));
  addTask(2, QStringLiteral("L2"), QStringLiteral("Frame"));
  addTask(3, QStringLiteral("L1"), QStringLiteral("Tile"));
  std::vector<QString> names;
  // Of 12002 names only the last two match a task, and of as many builders only the last two
  // exist. The lists test sheer length, not a wider choice.
  for (int i = 0; i < 12000; ++i) names.push_back(QStringLiteral("name-%1").arg(i));
  names.push_back(QStringLiteral("Frame"));
  names.push_back(QStringLiteral("Tile"));
  std::vector<std::int64_t> builders;
  for (std::int64_t i = 1000; i < 13000; ++i) builders.push_back(i);
  builders.push_back(100);
  builders.push_back(101);
  // Market 1 is given twice and must not double the rows. Acme's tasks 1 and 3 come before Zed's
  // task 2, whatever the order of the lists.
  EXPECT_EQ(tasks(std::nullopt, names, {1, 1}, builders), (QList<std::int64_t>{1, 3, 2}));
}

// Builders with names in and out of the list's order, two of one name, lots
// of one identifier in two communities of one name, several tasks per lot
// (equal sort keys) and task ids out of the list's order.
TEST_F(TasksTest, FirstRowsAreExactlyTheStartOfTheWholeList) {
  addAccount(102, 1, QStringLiteral("Acme"));
  addAccount(103, 1, QStringLiteral("Bolt"));
  addAccount(104, 1, QStringLiteral("Acme Two"));
  addCommunity(11, 1, QStringLiteral("Oak Hill"));
  addCommunity(12, 1, QStringLiteral("Elm"));
  addLot(lot(QStringLiteral("L5"), 11, 102, QStringLiteral("B")));
  addLot(lot(QStringLiteral("L6"), 12, 103, QStringLiteral("A")));
  addLot(lot(QStringLiteral("L7"), 12, 100, QStringLiteral("B")));
  addLot(lot(QStringLiteral("L8"), 12, 100, QStringLiteral("Z")));
  addLot(lot(QStringLiteral("L9"), 10, 104, QStringLiteral("D")));
  // Ids run downwards while tasks are added, so insertion order cannot pass for id order. L1 gets
  // 90 to 88, L5 gets 81 to 79 and L9 gets 69 to 67.
  std::int64_t id = 90;
  for (const char* lotId : {"L1", "L2", "L3", "L5", "L6", "L7", "L8", "L9", "L4"}) {
    for (const char* name : {"Tile", "Frame", "Roof"}) {
      // Each id divisible by 4 is completed at a hundred times its value. With the cut-off at
      // 7000, task 68 of L9 drops out at 6800 while task 72 stays at 7200. Task 64 is out in any
      // case, since L4 is completed.
      addTask(id, QString::fromLatin1(lotId), QString::fromLatin1(name),
              id % 4 == 0 ? std::optional(utcAt(id * 100)) : std::nullopt);
      id -= 1;
    }
  }
  struct Case {
    const char* name;
    std::optional<Timestamp> cutoff;
    std::vector<QString> names;
    std::vector<std::int64_t> markets;
    std::vector<std::int64_t> builders;
    bool hide = false;
  };
  const std::vector<Case> cases = {
      {"nothing filtered", std::nullopt, {}, {}, {}},
      {"cut-off", utcAt(7000), {}, {}, {}},
      {"hide completed", std::nullopt, {}, {}, {}, true},
      {"task name", std::nullopt, {QStringLiteral("Roof")}, {}, {}},
      {"market", std::nullopt, {}, {1}, {}},
      {"builders", std::nullopt, {}, {}, {102, 103, 200}},
      {"nothing passes", std::nullopt, {QStringLiteral("none")}, {}, {}},
  };
  for (const auto& c : cases) {
    QList<std::int64_t> whole;
    for (const auto& t : run(db->getJobSiteTasks(c.cutoff, c.names, c.markets, c.builders, c.hide).get())) {
      whole << t.jobSiteTaskId;
    }
    // The count goes one past the length, so asking for more rows than there are is tried too. If
    // nothing passes the filter, only a count of 1 is tried.
    for (std::size_t count = 1; count <= std::size_t(whole.size()) + 1; ++count) {
      SCOPED_TRACE(std::string(c.name) + ", first " + std::to_string(count));
      QList<std::int64_t> first;
      for (const auto& t :
           run(db->getFirstJobSiteTasks(c.cutoff, c.names, c.markets, c.builders, c.hide, count).get())) {
        first << t.jobSiteTaskId;
      }
      // mid stops at the end of the list, so for the count that is one too large the whole list is
      // expected.
      EXPECT_EQ(first, whole.mid(0, qsizetype(count)));
    }
  }
  // The whole list: builders by name (both "Acme" together), then community, identifier and task id.
  EXPECT_EQ(tasks(std::nullopt, {}, {}, {102, 104}), (QList<std::int64_t>{79, 80, 81, 67, 68, 69}));
}

TEST_F(TasksTest, TasksOfALotNameWhoCompletedThem) {
  addUser(7, QStringLiteral("Ann"), QStringLiteral("Lee"));
  addTask(1, QStringLiteral("L1"), QStringLiteral("Frame"), utcAt(10), 7);
  // No user 8 is added here. The task must still be returned, just without a name, and not be lost
  // for want of a matching user.
  addTask(2, QStringLiteral("L1"), QStringLiteral("Tile"), utcAt(10), 8);
  addTask(3, QStringLiteral("L1"), QStringLiteral("Roof"));
  auto rows = run(db->getJobSiteTasksForJobSite(QStringLiteral("L1")).get());
  // Sorting by name fixes the positions the checks rely on: Frame, Roof, Tile. Row 1 is thus the
  // open task and row 2 the one whose user is unknown.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.taskName < b.taskName; });
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].fullName, QStringLiteral("Ann Lee"));
  EXPECT_FALSE(rows[1].fullName.has_value());
  EXPECT_FALSE(rows[1].taskCompletedAt.has_value());
  EXPECT_FALSE(rows[2].fullName.has_value());
  EXPECT_TRUE(run(db->getJobSiteTasksForJobSite(QStringLiteral("L2")).get()).empty());
}

TEST_F(TasksTest, UpsertReplacesGivenFieldsAndUnknownStageReadsUndefined) {
  addTask(1, QStringLiteral("L1"), QStringLiteral("Frame"));
  // The same id again replaces name and completion time, so two rows are expected below and not
  // three.
  addTask(1, QStringLiteral("L1"), QStringLiteral("Frame again"), utcAt(9));
  // Raw SQL can store a stage of 15, which reads back as undefined, and can leave out the sync
  // status, which then reads as pending.
  exec(
      QStringLiteral("INSERT INTO JobSiteTask (job_site_task_id, division_id, job_site_id_external, stage_type, "
                     "task_name, created_at, created_by, updated_at, updated_by) VALUES (2, 1, 'L1', 15, 'x', "
                     "'2024-01-01T00:00:00.000Z', 1, '2024-01-01T00:00:00.000Z', 1)"));
  const auto rows = run(db->jobSiteTask().select({}, {}, QStringLiteral("job_site_task_id")).get());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].taskName, QStringLiteral("Frame again"));
  EXPECT_EQ(rows[0].taskCompletedAt, utcAt(9));
  EXPECT_EQ(rows[1].stageType, StageType::undefined);
  EXPECT_EQ(rows[1].syncStatus, SyncStatus::pending);
  // 44 is the length of the expected beginning, so the two must be changed together.
  EXPECT_EQ(rows[1].toString().left(44), QStringLiteral("JobSiteTaskData(jobSiteTaskId: 2, divisionId"));

  // Deleting the lot takes its tasks.
  run(db->jobSite().deleteWhere(QStringLiteral("job_site_id_external = ?"), {QStringLiteral("L1")}));
  EXPECT_EQ(count(QStringLiteral("JobSiteTask")), 0);
}

}  // namespace
}  // namespace veltrix::db
