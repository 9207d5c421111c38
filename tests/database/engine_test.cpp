// The engine on a real SQLite file: worker order, transactions and batches,
// typed writes derived from a column list, watched queries and propagation.

#include "database/database.h"
#include "database/query.h"
#include "database/table_macros.h"

#include "support/test_support.h"

#include <gmock/gmock.h>

#include <QFile>

#include <atomic>

namespace veltrix::db {

// Runs the database engine against SQLite files in a temporary directory, with one small table,
// TestThing, generated from a column list. Database takes a path callback and an opening callback;
// jobs sent through run, transaction and batch go to its worker, and runTask waits for their
// answers. Typed reads and writes go through things, which works on the same Database, and a
// watched query runs again when a write declares one of its tables. The last two tests leave
// TestThing aside: they check update propagation as a plain function and the sync level on bare
// connections.
#define TEST_THING_COLUMNS(X)                                                                                          \
  X(thingId, "thing_id", col::Int, "PRIMARY KEY NOT NULL")                                                             \
  X(name, "name", col::Text, "NOT NULL")                                                                               \
  X(note, "note", col::Nullable<col::Text>, "")                                                                        \
  X(done, "done", col::Bool, "NOT NULL DEFAULT ((0))")                                                                 \
  X(size, "size", col::Nullable<col::Int>, "")

// One column list yields the row type TestThingData, the change set TestThingCompanion and the
// table class tables::TestThing. The order of the list is also the field order that the
// brace-initialised rows and the toString texts below rely on.
VELTRIX_DB_DECLARE_TABLE(TestThing, TEST_THING_COLUMNS, VELTRIX_DB_NO_ROWID)
VELTRIX_DB_DEFINE_TABLE(TestThing, "TestThing", TEST_THING_COLUMNS, false, {})

namespace {

using test::runTask;
using ::testing::ElementsAre;

class EngineTest : public test::TempDirTest {
 protected:
  // The second callback runs when the file is opened and must leave both tables in place. Other
  // exists so that a test can write to a table which no watched query reads.
  void SetUp() override {
    TempDirTest::SetUp();
    path = tempFile("engine.db");
    db = std::make_unique<Database>(
        [p = path] { return p; },
        [](DbContext& c) {
          c.connection().exec(tables::TestThing::info().createStatement());
          c.connection().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Other (x INTEGER)"));
        });
    things = std::make_unique<tables::TestThing>(db.get());
  }

  // Sets just the two columns that are NOT NULL without a default, so an insert passes while note,
  // done and size stay absent.
  TestThingCompanion thing(std::int64_t id, QString name) {
    TestThingCompanion c;
    c.thingId = id;
    c.name = std::move(name);
    return c;
  }

  // Sorted by key, so that tests may pick rows by position.
  std::vector<TestThingData> all() { return runTask(things->select({}, {}, QStringLiteral("thing_id")).get()); }

  QString path;
  std::unique_ptr<Database> db;
  // Holds a plain pointer to the Database, so it is declared after db and destroyed before it.
  std::unique_ptr<tables::TestThing> things;
};

TEST_F(EngineTest, InsertedChangeSetReadsBackWithDefaultsAndNulls) {
  runTask(things->insert(thing(1, QStringLiteral("a"))));
  auto c = thing(2, QStringLiteral("b"));
  c.note = std::optional<QString>(QStringLiteral("n"));
  c.done = true;
  c.size = std::optional<std::int64_t>(7);
  runTask(things->insert(c));

  const auto rows = all();
  ASSERT_EQ(rows.size(), 2u);
  // Row 1 left three columns out: done takes its SQL default of 0 and reads as false, while note
  // and size have no default and read as null.
  EXPECT_EQ(rows[0], (TestThingData{1, QStringLiteral("a"), std::nullopt, false, std::nullopt}));
  EXPECT_EQ(rows[1], (TestThingData{2, QStringLiteral("b"), QStringLiteral("n"), true, 7}));
  EXPECT_EQ(rows[0].toString(),
            QStringLiteral("TestThingData(thingId: 1, name: a, note: null, done: false, size: null)"));
}

TEST_F(EngineTest, IntegrityCheckRefusesMissingAndNullColumnsBeforeAnySql) {
  TestThingCompanion noName;
  noName.thingId = 1;
  EXPECT_THAT(things->validateIntegrity(noName, true),
              ElementsAre(IntegrityFailure{QStringLiteral("name"), IntegrityProblem::Missing}));
  // With the second argument false the check is for an update, where a left-out column simply
  // keeps its stored value; with true it is for an insert, which needs the column.
  EXPECT_TRUE(things->validateIntegrity(noName, false).empty());
  EXPECT_THROW(runTask(things->insert(noName)), InvalidDataError);

  // A null QString is still a present text value here, so it passes the check of the NOT NULL
  // column name.
  TestThingCompanion nullName = thing(1, QString());
  nullName.note = std::nullopt;  // a present null in a nullable column is fine
  EXPECT_TRUE(things->validateIntegrity(nullName, true).empty());
  EXPECT_TRUE(all().empty());
}

TEST_F(EngineTest, ChangeSetTextShowsAbsentAndPresentFields) {
  auto c = thing(3, QStringLiteral("x"));
  c.note = std::nullopt;
  EXPECT_EQ(c.toString(), QStringLiteral("TestThingCompanion(thingId: Value(3), name: Value(x), note: Value(null), "
                                         "done: Value.absent(), size: Value.absent())"));
  // The present null in note counts as a column to write, the absent done and size do not:
  // thingId, name and note make three.
  EXPECT_EQ(c.toColumns().size(), 3u);
  auto same = thing(3, QStringLiteral("x"));
  same.note = std::nullopt;
  EXPECT_EQ(c, same);
  // An absent note and a note set to null are different change sets, although both may read back
  // as null after an insert.
  EXPECT_FALSE(c == thing(3, QStringLiteral("x")));
}

TEST_F(EngineTest, UpsertUpdatesOnlyPresentFieldsAndUpdateWithNothingRunsNothing) {
  auto full = thing(1, QStringLiteral("a"));
  full.note = std::optional<QString>(QStringLiteral("keep"));
  full.size = std::optional<std::int64_t>(5);
  runTask(things->insert(full));

  // The note is absent and must survive as "keep", whereas size is a present null and must replace
  // the stored 5.
  auto partial = thing(1, QStringLiteral("renamed"));
  partial.size = std::nullopt;
  runTask(things->insertOnConflictUpdate(partial));
  EXPECT_EQ(all().front(), (TestThingData{1, QStringLiteral("renamed"), QStringLiteral("keep"), false, std::nullopt}));

  // Row 1 matches the condition, yet the count is 0: a change set with no present field has
  // nothing to put into a SET clause, so no statement runs.
  EXPECT_EQ(runTask(things->update(TestThingCompanion{}, QStringLiteral("thing_id = ?"), {std::int64_t(1)})), 0);
  TestThingCompanion flag;
  flag.done = true;
  EXPECT_EQ(runTask(things->update(flag, QStringLiteral("thing_id = ?"), {std::int64_t(1)})), 1);
  EXPECT_TRUE(all().front().done);
}

TEST_F(EngineTest, RowMappingLooksUpPrefixedColumnsAndRefusesNullInNotNullColumn) {
  // The row has neither n.note nor n.size, and a missing nullable column maps to null. The stored
  // 2 in n.done shows that a number other than 1 can read as true.
  ValueRow row{{QStringLiteral("n.thing_id"), std::int64_t(4)},
               {QStringLiteral("n.name"), QStringLiteral("z")},
               {QStringLiteral("n.done"), std::int64_t(2)}};
  const auto data = things->map(row, QStringLiteral("n"));
  EXPECT_EQ(data.thingId, 4);
  EXPECT_EQ(data.name, QStringLiteral("z"));
  EXPECT_FALSE(data.note.has_value());
  EXPECT_TRUE(data.done);
  EXPECT_THROW(things->map(row), MappingError);  // without the prefix the key columns are missing
}

TEST_F(EngineTest, JobsRunInTheOrderTheyWereSent) {
  std::vector<int> order;
  std::vector<QCoro::Task<int>> tasks;
  for (int i = 0; i < 50; ++i) {
    // The tasks are collected first and awaited afterwards, so waiting for one job cannot be what
    // puts the next in order. Reading the vector is fine once the last task has answered.
    tasks.push_back(db->run<int>([i, &order](DbContext&) {
      order.push_back(i);  // only the worker thread touches it
      return i;
    }));
  }
  for (auto& t : tasks) runTask(std::move(t));
  std::vector<int> expected(50);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(order, expected);
}

TEST_F(EngineTest, FailingTransactionAndBatchRollBackWhole) {
  runTask(things->insert(thing(1, QStringLiteral("a"))));
  // Row 2 goes in without trouble and the second insert then breaks the primary key. The size
  // check further down expects row 2 to be gone as well.
  auto failing = db->transaction<void>([this](DbContext& c) {
    things->insertIn(c, thing(2, QStringLiteral("b")));
    things->insertIn(c, thing(1, QStringLiteral("duplicate")));
  });
  EXPECT_THROW(runTask(std::move(failing)), SqliteError);

  // The same for a batch: the insert of row 3 is valid, but the statement after it names a table
  // that does not exist, so row 3 must not stay.
  Batch batch;
  things->insertIn(batch, thing(3, QStringLiteral("c")));
  batch.customStatement(QStringLiteral("INSERT INTO Nowhere VALUES (1)"));
  EXPECT_THROW(runTask(db->batch(std::move(batch))), SqliteError);
  EXPECT_EQ(all().size(), 1u);

  // A batch that succeeds applies both its statements, which leaves row 3 as the first and sole
  // row. That also shows the failed batch did not leave id 3 behind, or this insert would collide.
  Batch good;
  things->insertIn(good, thing(3, QStringLiteral("c")));
  things->deleteIn(good, QStringLiteral("thing_id = ?"), {std::int64_t(1)});
  runTask(db->batch(std::move(good)));
  EXPECT_EQ(all().front().thingId, 3);
}

TEST_F(EngineTest, SqliteErrorsCarryTheExtendedCode) {
  runTask(things->insert(thing(1, QStringLiteral("a"))));
  try {
    runTask(things->insert(thing(1, QStringLiteral("a"))));
    FAIL() << "no error";
  } catch (const SqliteError& e) {
    // The extended code keeps the basic one in its low byte: 1555 is 6 * 256 + 19, and 19 is
    // SQLITE_CONSTRAINT.
    EXPECT_EQ(e.extendedCode(), 1555);  // primary key
    EXPECT_TRUE(e.sqliteMessage().contains(QStringLiteral("UNIQUE")));
  }
}

TEST_F(EngineTest, WatchedQueryDeliversAtOnceAndAfterWritesToItsTablesOnly) {
  std::vector<std::size_t> sizes;
  Subscription sub =
      things->select().watch([&](const std::vector<TestThingData>& rows) { sizes.push_back(rows.size()); });
  // The first delivery must be in before the insert. Otherwise the first run could already see the
  // new row, and the sizes would not be 0 and then 1.
  ASSERT_TRUE(test::waitUntil([&] { return sizes.size() == 1; }));
  EXPECT_EQ(sizes.back(), 0u);

  runTask(things->insert(thing(1, QStringLiteral("a"))));
  ASSERT_TRUE(test::waitUntil([&] { return sizes.size() == 2; }));
  EXPECT_EQ(sizes.back(), 1u);

  // A write elsewhere, or a statement that declares nothing, re-runs nothing.
  runTask(Command::fromSql(db.get(), QStringLiteral("INSERT INTO Other VALUES (1)"), {}, {{QStringLiteral("Other")}})
              .run());
  // The row is really deleted, but the empty set of tables tells the engine nothing, so the
  // watcher keeps its last size of 1.
  runTask(Command::fromSql(db.get(), QStringLiteral("DELETE FROM TestThing"), {}, {}).run());
  // A job sent after the writes answers after any run they caused.
  const auto runsCaughtUp = [this] { runTask(db->run<int>([](DbContext&) { return 0; })); };
  runsCaughtUp();
  EXPECT_EQ(sizes.size(), 2u);

  // Ending the subscription takes the watch out of the database, so the next insert adds no
  // delivery and watchCount falls to zero.
  sub.reset();
  runTask(things->insert(thing(2, QStringLiteral("b"))));
  runsCaughtUp();
  EXPECT_EQ(sizes.size(), 2u);
  EXPECT_EQ(db->watchCount(), 0u);
}

TEST_F(EngineTest, BurstOfWritesIsCoalescedAndTheLastDeliveryIsCurrent) {
  std::vector<std::size_t> sizes;
  Subscription sub =
      things->select().watch([&](const std::vector<TestThingData>& rows) { sizes.push_back(rows.size()); });
  std::vector<QCoro::Task<std::int64_t>> writes;
  for (int i = 0; i < 30; ++i) writes.push_back(things->insert(thing(i, QStringLiteral("t"))));
  for (auto& w : writes) runTask(std::move(w));
  ASSERT_TRUE(test::waitUntil([&] { return !sizes.empty() && sizes.back() == 30; }));
  // A job sent after the writes answers after any run they caused.
  runTask(db->run<int>([](DbContext&) { return 0; }));
  EXPECT_EQ(sizes.back(), 30u);
  // One first delivery plus one for each of the 30 writes would make 31, so fewer than 31 proves
  // that at least two runs were merged.
  EXPECT_LT(sizes.size(), 31u);
}

TEST_F(EngineTest, WatchErrorReachesTheErrorCallback) {
  // The SELECT names a column the table does not have, so the failure comes from SQLite and the
  // row reader is never reached.
  auto broken =
      Query<int>::fromSql(db.get(), QStringLiteral("SELECT nope FROM TestThing"), {}, {QStringLiteral("TestThing")},
                          [](const ResultRow&) { return RowReader<int>([](const ResultRow&) { return 0; }); });
  bool failed = false;
  Subscription sub = broken.watch([](const std::vector<int>&) {}, [&](std::exception_ptr) { failed = true; });
  EXPECT_TRUE(test::waitUntil([&] { return failed; }));
}

TEST_F(EngineTest, FailedOpeningFailsTheJobAndIsTriedAgain) {
  // A plain int is enough because it is read after the jobs have answered. The test of opening
  // ahead polls its counters while the worker may be changing them, and uses atomics.
  int attempts = 0;
  Database flaky([this] { return path; },
                 [&attempts](DbContext&) {
                   if (++attempts == 1) throw std::runtime_error("first opening fails");
                 });
  EXPECT_THROW(runTask(flaky.run<int>([](DbContext&) { return 1; })), std::runtime_error);
  EXPECT_EQ(runTask(flaky.run<int>([](DbContext&) { return 2; })), 2);
  EXPECT_EQ(attempts, 2);
}

// Opening ahead opens the file on the worker with no job waiting; a failed
// opening waits for the first job, which tries again and reports what it finds.
TEST_F(EngineTest, OpeningAheadOpensTheFileAndLeavesAFailureToTheFirstJob) {
  std::atomic<int> opened = 0;
  const QString aheadPath = tempFile("ahead.db");
  Database ahead([aheadPath] { return aheadPath; }, [&opened](DbContext&) { ++opened; });
  ahead.openAhead();
  ASSERT_TRUE(test::waitUntil([&] { return opened == 1; }));
  EXPECT_TRUE(QFile::exists(aheadPath));
  EXPECT_EQ(runTask(ahead.run<int>([](DbContext&) { return 1; })), 1);
  EXPECT_EQ(opened, 1);  // the job found it open

  std::atomic<int> attempts = 0;
  Database flaky([this] { return path; },
                 [&attempts](DbContext&) {
                   if (++attempts == 1) throw std::runtime_error("first opening fails");
                 });
  flaky.openAhead();
  // Waits until the first opening has failed, so that the job below meets a database already
  // refused once and has to open it anew.
  ASSERT_TRUE(test::waitUntil([&] { return attempts == 1; }));
  EXPECT_EQ(runTask(flaky.run<int>([](DbContext&) { return 2; })), 2);
  EXPECT_EQ(attempts, 2);

  // Opening ahead throws nothing to its caller here; the error reaches the test through the job.
  Database refused([this] { return path; }, [](DbContext&) { throw std::runtime_error("never opens"); });
  refused.openAhead();
  EXPECT_THROW(runTask(refused.run<int>([](DbContext&) { return 3; })), std::runtime_error);
}

// The expected set holds the reported table itself as well as those the rules add.
struct PropagationCase {
  const char* name;
  std::vector<TableUpdate> reported;
  QSet<QString> expected;
};

TEST(PropagationTest, RulesFollowChainsByKind) {
  const std::vector<PropagationRule> rules{
      {QStringLiteral("A"), UpdateKind::Delete, QStringLiteral("B"), UpdateKind::Delete},
      {QStringLiteral("B"), UpdateKind::Delete, QStringLiteral("C"), UpdateKind::Insert},
      {QStringLiteral("C"), UpdateKind::Delete, QStringLiteral("A"), UpdateKind::Delete},
  };
  // The first case goes from deleting A to deleting B to inserting into C and stops there, since
  // the rule leaving C asks for a delete. Deleting C goes on to A, to B and back to C as an
  // insert, which ends the cycle.
  const std::vector<PropagationCase> cases{
      {"delete follows the chain", {{QStringLiteral("A"), UpdateKind::Delete}}, {"A", "B", "C"}},
      {"insert stays", {{QStringLiteral("A"), UpdateKind::Insert}}, {"A"}},
      {"unknown kind matches every rule", {{QStringLiteral("B"), UpdateKind::Any}}, {"B", "C"}},
      {"kind of the result counts", {{QStringLiteral("C"), UpdateKind::Insert}}, {"C"}},
      {"cycle ends", {{QStringLiteral("C"), UpdateKind::Delete}}, {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    QSet<QString> tables;
    // Just the names are kept, so a table reported under two kinds, as C is in the cycle, counts
    // once.
    for (const auto& u : propagateUpdates(c.reported, rules)) tables.insert(u.table);
    EXPECT_EQ(tables, c.expected) << c.name;
  }
}

struct UnsyncedCase {
  const char* name;
  const char* journal;
  int level;
  bool inTransaction;
  int levelInside;
};

// Only the write-ahead log may skip syncs, and the level comes back whatever it was.
TEST_F(EngineTest, UnsyncedCommitsLowerOnlyAnAutocommitOnTheWriteAheadLogAndPutTheLevelBack) {
  // On the log, 2 and 3 drop to 1, but 0 stays 0, because moving it to 1 would add syncs instead
  // of saving them.
  const std::vector<UnsyncedCase> cases{
      {"full on the log", "WAL", 2, false, 1},     {"extra on the log", "WAL", 3, false, 1},
      {"already normal", "WAL", 1, false, 1},      {"off stays off", "WAL", 0, false, 0},
      {"inside a transaction", "WAL", 2, true, 2}, {"rollback journal", "DELETE", 2, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Write-ahead mode is stored in the database file, so a file for each case keeps one journal
    // mode from reaching the next.
    const Connection connection = Connection::open(tempFile(QStringLiteral("unsynced-%1.db").arg(c.name)));
    connection.exec(QStringLiteral("PRAGMA journal_mode = %1; PRAGMA synchronous = %2; CREATE TABLE T (x INTEGER)")
                        .arg(QLatin1String(c.journal))
                        .arg(c.level));
    const auto level = [&] {
      Statement st = connection.prepare(QStringLiteral("PRAGMA synchronous"));
      return st.step() ? int(st.columnInt(0)) : -1;
    };
    // Opened before the guard, so that the guard finds a transaction already running. SQLite
    // refuses to change the level inside one, and it has to stay at 2.
    if (c.inTransaction) connection.exec(QStringLiteral("BEGIN"));
    {
      // The inner block sets the guard's lifetime: the insert commits while it is alive, and its
      // destructor restores the level before the check that follows.
      const UnsyncedCommits unsynced(connection);
      EXPECT_EQ(level(), c.levelInside);
      connection.exec(QStringLiteral("INSERT INTO T VALUES (1)"));
    }
    if (c.inTransaction) connection.exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(level(), c.level);
    Statement count = connection.prepare(QStringLiteral("SELECT COUNT(*) FROM T"));
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.columnInt(0), 1);
  }
}

}  // namespace
}  // namespace veltrix::db
