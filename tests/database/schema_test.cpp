// Creating, reopening and refusing database files; the schema's entities,
// indices, trigger and cascades, and how they reach watched queries.

#include "support/app_db_fixture.h"

#include "database/schema.h"

#include <gmock/gmock.h>

namespace veltrix::db {
namespace {

using testing::AppDbTest;
using ::testing::ElementsAreArray;
using testing::Watcher;

// Reads the names from sqlite_master itself, so the result shows what the file holds and not what
// the schema lists claim. An entry looks like "table:Market". The filter leaves out the objects
// SQLite makes for itself, such as the automatic indices behind PRIMARY KEY and UNIQUE, which the
// schema does not list. Sorting by rowid gives creation order in a new file, but not dependably
// after an object was dropped and made again.
QStringList schemaNames(AppDbTest& t, Database& db) {
  return test::runTask(db.run<QStringList>([](DbContext& c) {
    QStringList names;
    c.forEachRow(
        QStringLiteral("SELECT type || ':' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"),
        {}, [&](const ResultRow& r) { names << r.textAt(0); });
    return names;
  }));
}

// The expected names are built from the schema's own lists, so a new entity or added index enters
// them by itself. The fixed entity counts further down do not follow and have to be changed by
// hand.
TEST_F(AppDbTest, NewFileGetsEveryEntityInOrderVersionOneAndTheSettingRow) {
  const QStringList names = schemaNames(*this, *db);
  QStringList expected;
  for (const auto& e : allSchemaEntities()) {
    switch (e.kind) {
      case EntityKind::Table:
        expected << QStringLiteral("table:") + e.name;
        break;
      case EntityKind::View:
        expected << QStringLiteral("view:") + e.name;
        break;
      case EntityKind::Index:
        expected << QStringLiteral("index:") + e.name;
        break;
      case EntityKind::Trigger:
        expected << QStringLiteral("trigger:") + e.name;
        break;
      // A plain statement leaves no object in sqlite_master, so it adds no name. Its effect shows
      // in the DbSetting row checked below.
      case EntityKind::Statement:
        break;
    }
  }
  for (const auto& statement : addedIndexStatements()) {
    // Field 5, counted from 0, is the index name in a statement of the form CREATE INDEX IF NOT
    // EXISTS name ON. An added statement with one word more or less before the name, or with a
    // double space, would yield the wrong word here and in the test that drops these indices.
    expected << QStringLiteral("index:") + statement.section(QLatin1Char(' '), 5, 5);
  }
  EXPECT_EQ(names, expected);
  // One of the 38 entities is a plain statement, which leaves the 37 names of the next line. The
  // added indices are counted apart because they come from a list of their own.
  EXPECT_EQ(allSchemaEntities().size(), 38u);
  EXPECT_EQ(expected.size(), 37 + addedIndexStatements().size());

  const auto settings = run(db->dbSetting().select().get());
  // This has to stop the test on failure, since the next line reads the first row.
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0].toString(),
            QStringLiteral("DbSettingData(name: enable_removed_attachment_trigger, value: true)"));
  // A new SQLite file has user_version 0, so a 1 shows that creation stamped the file.
  EXPECT_EQ(run(db->run<int>([](DbContext& c) { return c.connection().userVersion(); })), 1);
}

// Position counts as well as presence, so a new table must be entered here where it is created.
// The test of deleteAllData walks the same list, and a table absent from it would go unchecked
// there.
TEST_F(AppDbTest, AllTablesListsTheTwentyTwoTablesInCreationOrder) {
  QStringList names;
  for (const auto* t : allTables()) names << t->name;
  EXPECT_EQ(names, (QStringList{"OutgoingItem",
                                "Community",
                                "JobSite",
                                "JobSiteNote",
                                "Account",
                                "Market",
                                "CommunityAssignment",
                                "User",
                                "Team",
                                "TeamUser",
                                "CommunityAccount",
                                "CommunityAlias",
                                "AccountMaster",
                                "DivisionAccountConfig",
                                "Division",
                                "DivisionMarket",
                                "JobSiteTask",
                                "UserDivision",
                                "JobSiteNoteAttachment",
                                "UserMarket",
                                "RemovedAttachment",
                                "DbSetting"}));
}

// SQLite keeps the text of a table definition with its inner spacing, and the comparisons are
// literal. Rewording or respacing a constraint therefore fails here even if its meaning stays the
// same.
TEST_F(AppDbTest, TablesAreCreatedWithTheirConstraintTextsAsWritten) {
  const QString sql = run(db->run<QString>([](DbContext& c) {
    QString text;
    c.forEachRow(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'JobSiteNoteAttachment'"), {},
                 [&](const ResultRow& r) { text = r.textAt(0); });
    return text;
  }));
  EXPECT_TRUE(
      sql.startsWith(QStringLiteral("CREATE TABLE JobSiteNoteAttachment (job_site_note_attachment_id_external "
                                    "TEXT PRIMARY KEY NOT NULL, job_site_note_id_external TEXT NOT NULL")))
      << sql.toStdString();
  EXPECT_TRUE(sql.contains(QStringLiteral("upload_status INTEGER NOT NULL DEFAULT ((-1))")));
  EXPECT_TRUE(
      sql.endsWith(QStringLiteral("FOREIGN KEY(job_site_note_id_external)REFERENCES "
                                  "JobSiteNote(job_site_note_id_external)ON DELETE CASCADE)")));
}

TEST_F(AppDbTest, ReopenedFileKeepsItsRowsAndCreatesNothing) {
  addOrganisation();
  // Creation writes 'true', so the row is changed first. Otherwise a value written again at
  // reopening would look just like one that was kept.
  exec(QStringLiteral("UPDATE DbSetting SET value = 'false'"));
  // db is null from here on, so the reads below have to go through the reopened database.
  db.reset();
  AppDb reopened([p = path] { return p; });
  EXPECT_EQ(test::runTask(reopened.market().select().get()).size(), 1u);
  const auto setting = test::runTask(reopened.dbSetting().select().get());
  ASSERT_EQ(setting.size(), 1u);
  EXPECT_EQ(setting[0].value, QStringLiteral("false"));  // the creation statement did not run again
}

// The added indices only spare reads: a file made before them gains them at
// opening, its tables, rows and version untouched, and one that has them is
// left as it is.
TEST_F(AppDbTest, AFileMadeBeforeAnIndexWasAddedGainsItAtOpeningAndKeepsItsRows) {
  addOrganisation();
  // Taken while the schema is still complete, as the state the reopened file must get back to.
  const QStringList whole = schemaNames(*this, *db);
  // Dropping the added indices turns the new file into one made before they existed.
  for (const auto& statement : addedIndexStatements())
    exec(QStringLiteral("DROP INDEX ") + statement.section(QLatin1Char(' '), 5, 5));
  db.reset();
  AppDb reopened([p = path] { return p; });
  QStringList names = schemaNames(*this, reopened);
  QStringList expected = whole;
  // Indices made again at opening need not come in their old order, so both lists are sorted and
  // only the set of names is compared.
  names.sort();
  expected.sort();
  EXPECT_EQ(names, expected);
  EXPECT_EQ(test::runTask(reopened.market().select().get()).size(), 1u);
  EXPECT_EQ(test::runTask(reopened.run<int>([](DbContext& c) { return c.connection().userVersion(); })), 1);
}

TEST_F(AppDbTest, UnknownSchemaVersionFailsEveryStatementAndCreatesNothing) {
  db.reset();
  const QString other = tempFile(QStringLiteral("future.db"));
  {
    // The file holds a version and no tables, so any object found at the end was made by the
    // refused opening. The inner block ends this connection before the database under test opens
    // the file.
    Connection c = Connection::open(other);
    c.setUserVersion(2);
  }
  AppDb future([other] { return other; });
  EXPECT_THROW(test::runTask(future.market().select().get()), SqliteError);
  // The second attempt shows that the refusal lasts and is not used up by the first statement.
  EXPECT_THROW(test::runTask(future.market().select().get()), SqliteError);
  // A plain connection is needed to look inside, because the database under test refuses its
  // statements.
  Connection c = Connection::open(other);
  Statement st = c.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.columnInt(0), 0);
}

// Lot number 12 may occur once without a block in a community, and once for each block there. All
// numbered lots below share that number, so only community and block decide whether an insert
// passes.
TEST_F(AppDbTest, LotNumberIndicesFollowTheBlockRules) {
  addOrganisation();
  addCommunity(11, 1, QStringLiteral("Elm"));
  auto numbered = [](const QString& id, std::int64_t community, std::optional<QString> block) {
    auto c = lot(id, community);
    c.lotNumeric = std::optional<std::int64_t>(12);
    c.block = block;
    return c;
  };
  addLot(numbered(QStringLiteral("a"), 10, std::nullopt));
  // Lot a already has number 12 without a block in community 10. SQLite treats NULLs as distinct
  // in a unique index, so an index that merely included the block column would let this lot in.
  EXPECT_THROW(addLot(numbered(QStringLiteral("b"), 10, std::nullopt)), SqliteError);
  // Lot a has no block and this one has block A, so the two do not clash.
  addLot(numbered(QStringLiteral("c"), 10, QStringLiteral("A")));
  addLot(numbered(QStringLiteral("d"), 10, QStringLiteral("B")));
  EXPECT_THROW(addLot(numbered(QStringLiteral("e"), 10, QStringLiteral("A"))), SqliteError);
  addLot(numbered(QStringLiteral("f"), 11, std::nullopt));  // another community
  auto noNumber = lot(QStringLiteral("g"));
  addLot(noNumber);
  // Lots g and h both lack a number and are both accepted.
  addLot(lot(QStringLiteral("h")));
  // The same identifier twice in one community fails, in two communities it is fine.
  try {
    addLot(lot(QStringLiteral("i"), 10, 100, QStringLiteral("a")));
    FAIL() << "no error";
  } catch (const SqliteError& e) {
    // 2067 is SQLITE_CONSTRAINT_UNIQUE, the general constraint code 19 plus 8 times 256. Checking
    // it tells a duplicate from, say, a foreign key failure, which is also a constraint error.
    EXPECT_EQ(e.extendedCode(), 2067);
  }
  addLot(lot(QStringLiteral("j"), 11, 100, QStringLiteral("a")));
}

TEST_F(AppDbTest, BuilderLinkIsUniqueAndForeignKeysHold) {
  addOrganisation();
  CommunityAccountCompanion link;
  link.communityAccountId = 1;
  link.communityId = 10;
  link.accountId = 100;
  link.createdAt = testing::utcAt(0);
  link.updatedAt = testing::utcAt(0);
  run(db->communityAccount().insert(link));
  // Only the link's own id changes, so the second insert fails over the repeated community and
  // builder and not over its primary key.
  link.communityAccountId = 2;
  EXPECT_THROW(run(db->communityAccount().insert(link)), SqliteError);

  EXPECT_THROW(addLot(lot(QStringLiteral("x"), 99)), SqliteError);                        // no such community
  EXPECT_THROW(addNote(note(QStringLiteral("n"), QStringLiteral("nope"))), SqliteError);  // no such lot
}

// The one DELETE names Community alone. Cascades carry it to lots, then to notes and tasks, then
// to attachments, whose trigger writes RemovedAttachment. Watchers of all these tables must hear
// of it, although the statement's text mentions just the first.
TEST_F(AppDbTest, DeletingACommunityCascadesAndLogsAttachmentsWhileTheSwitchIsOn) {
  addOrganisation();
  addLot(lot(QStringLiteral("L1")));
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1")));
  addAttachment(attachment(QStringLiteral("A1"), QStringLiteral("N1"), QStringLiteral("L1")));
  addAttachment(attachment(QStringLiteral("A2"), QStringLiteral("N1"), QStringLiteral("L1")));
  JobSiteTaskCompanion task;
  task.jobSiteTaskId = 5;
  task.divisionId = 1;
  task.jobSiteIdExternal = QStringLiteral("L1");
  task.stageType = StageType::framing;
  task.taskName = QStringLiteral("Frame");
  task.createdAt = testing::utcAt(0);
  task.createdBy = 1;
  task.updatedAt = testing::utcAt(0);
  task.updatedBy = 1;
  run(db->jobSiteTask().insert(task));

  // The first six tables are touched by the deletion and the last two are not. The call to mid(0,
  // 6) below depends on this order.
  const QStringList tables{"Community",         "JobSite", "JobSiteNote", "JobSiteTask", "JobSiteNoteAttachment",
                           "RemovedAttachment", "Market",  "Account"};
  std::map<QString, Watcher<int>> watchers;
  for (const auto& t : tables) {
    // SELECT 1 reads no table, so the watcher is tied to its table by the {t} argument alone. Its
    // row is the same each time, which makes a second delivery a sign that the table was announced
    // as changed.
    watchers[t].watch(Query<int>::fromSql(db.get(), QStringLiteral("SELECT 1"), {}, {t}, [](const ResultRow&) {
      return RowReader<int>([](const ResultRow&) { return 1; });
    }));
  }
  // The first result must be in before the deletion, or a late initial delivery could be mistaken
  // for a reaction to it.
  for (auto& [t, w] : watchers) ASSERT_TRUE(w.waitFor(1));

  run(db->community().deleteWhere(QStringLiteral("community_id = ?"), {std::int64_t(10)}));
  for (const auto& t : tables.mid(0, 6)) EXPECT_TRUE(watchers[t].waitFor(2)) << t.toStdString();
  // An absent delivery cannot be waited for, so a stray one gets time to arrive before the counts
  // are read.
  letDatabaseCatchUp();
  EXPECT_EQ(watchers[QStringLiteral("Market")].deliveries, 1);
  EXPECT_EQ(watchers[QStringLiteral("Account")].deliveries, 1);

  EXPECT_EQ(count(QStringLiteral("JobSite")), 0);
  EXPECT_EQ(count(QStringLiteral("JobSiteTask")), 0);
  EXPECT_EQ(count(QStringLiteral("JobSiteNote")), 0);
  EXPECT_EQ(count(QStringLiteral("JobSiteNoteAttachment")), 0);
  // Sorted by attachment id, because the order in which the cascade reaches A1 and A2 is not
  // something to rely on.
  const auto removed =
      run(db->removedAttachment().select({}, {}, QStringLiteral("job_site_note_attachment_id_external")).get());
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0], (RemovedAttachmentData{QStringLiteral("A1"), QStringLiteral("N1"), QStringLiteral("L1"),
                                               QStringLiteral("jpg")}));
  EXPECT_EQ(count(QStringLiteral("Account")), 1);  // builders carry no foreign key
}

TEST_F(AppDbTest, AttachmentUpdateReRunsOnlyItsOwnWatchers) {
  addOrganisation();
  addLot(lot(QStringLiteral("L1")));
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1")));
  addAttachment(attachment(QStringLiteral("A1"), QStringLiteral("N1"), QStringLiteral("L1")));
  Watcher<JobSiteNoteAttachmentData> attachments;
  Watcher<RemovedAttachmentData> removed;
  attachments.watch(db->jobSiteNoteAttachment().select());
  removed.watch(db->removedAttachment().select());
  ASSERT_TRUE(attachments.waitFor(1) && removed.waitFor(1));
  // An update must not count as a write to RemovedAttachment, although a deletion from the same
  // table does when the switch is on.
  run(db->setAttachmentStatus(QStringLiteral("A1"), AttachmentStatus::failed).run());
  ASSERT_TRUE(attachments.waitFor(2));
  letDatabaseCatchUp();
  EXPECT_EQ(removed.deliveries, 1);
}

TEST_F(AppDbTest, TriggerSwitchDecidesWhetherDeletedAttachmentsAreLogged) {
  addOrganisation();
  addLot(lot(QStringLiteral("L1")));
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1")));
  struct Case {
    const char* setting;  // nullptr: no setting row
    bool logged;
  };
  const Case cases[] = {{"true", true}, {"false", false}, {nullptr, false}};
  int i = 0;
  for (const auto& c : cases) {
    // A new id each round, A1 to A3, keeps rows logged in earlier rounds out of the count, as
    // RemovedAttachment is not emptied in between.
    const QString id = QStringLiteral("A%1").arg(++i);
    // Creation has already stored a setting row. It must go first, or the round without a setting
    // would still find one.
    exec(QStringLiteral("DELETE FROM DbSetting"));
    if (c.setting) {
      exec(QStringLiteral("INSERT INTO DbSetting (name, value) VALUES ('enable_removed_attachment_trigger', ?1)"),
           {QString::fromLatin1(c.setting)});
    }
    addAttachment(attachment(id, QStringLiteral("N1"), QStringLiteral("L1")));
    run(db->jobSiteNoteAttachment().deleteWhere(QStringLiteral("job_site_note_attachment_id_external = ?"), {id}));
    EXPECT_EQ(count(QStringLiteral("RemovedAttachment"),
                    QStringLiteral("job_site_note_attachment_id_external = '%1'").arg(id)),
              c.logged ? 1 : 0)
        << (c.setting ? c.setting : "missing");
  }
}

TEST_F(AppDbTest, DeleteAllDataEmptiesEveryTableAndLogsNothingAfterwards) {
  addOrganisation();
  addLot(lot(QStringLiteral("L1")));
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1")));
  addAttachment(attachment(QStringLiteral("A1"), QStringLiteral("N1"), QStringLiteral("L1")));
  // The queue table gets a row too, so that finding it empty later proves something.
  exec(QStringLiteral(
      "INSERT INTO OutgoingItem (type, outgoing_type, entity_type, status, data) VALUES ('T', 0, 7, 0, '[]')"));
  Watcher<MarketData> markets;
  markets.watch(db->market().select());
  ASSERT_TRUE(markets.waitFor(1));

  run(db->deleteAllData());
  for (const auto* t : allTables()) EXPECT_EQ(count(t->name), 0) << t->name.toStdString();
  ASSERT_TRUE(markets.waitFor(2));
  EXPECT_TRUE(markets.rows.empty());

  addOrganisation();
  addLot(lot(QStringLiteral("L1")));
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1")));
  addAttachment(attachment(QStringLiteral("A1"), QStringLiteral("N1"), QStringLiteral("L1")));
  // The switch row in DbSetting was deleted with everything else, so the trigger finds no setting
  // and logs nothing, as in the "missing" case of the test before.
  run(db->jobSiteNoteAttachment().deleteWhere({}));
  EXPECT_EQ(count(QStringLiteral("RemovedAttachment")), 0);

  run(db->deleteAllData());  // again, and on a database that is nearly empty
  EXPECT_EQ(count(QStringLiteral("Market")), 0);
}

TEST_F(AppDbTest, DefaultMarketAndDivisionNeedExactlyOneAssigned) {
  EXPECT_FALSE(run(db->getDefaultMarket()).has_value());
  addMarket(1, QStringLiteral("A"));
  // Ten more markets, 2 to 11, none of them assigned, must leave market 1 the default.
  for (int i = 2; i < 12; ++i) addMarket(i, QStringLiteral("U%1").arg(i), false);
  auto market = run(db->getDefaultMarket());
  ASSERT_TRUE(market.has_value());
  EXPECT_EQ(market->marketId, 1);
  // With two assigned markets the choice is open, and the answer is none rather than the first.
  addMarket(20, QStringLiteral("B"));
  EXPECT_FALSE(run(db->getDefaultMarket()).has_value());

  addDivision(1, QStringLiteral("D1"), true);
  addDivision(2, QStringLiteral("D2"), false);
  ASSERT_TRUE(run(db->getDefaultDivision()).has_value());
}

TEST_F(AppDbTest, WatchMarketsFollowsTheSetAndTheTable) {
  Watcher<MarketData> none;
  // An empty set selects no market, not every market. This watcher is still run again when the
  // table changes, but stays without rows.
  none.watch(db->watchMarkets({}));
  Watcher<MarketData> some;
  some.watch(db->watchMarkets({1, 3}));
  ASSERT_TRUE(none.waitFor(1) && some.waitFor(1));
  addMarket(1, QStringLiteral("A"));
  addMarket(2, QStringLiteral("B"));
  ASSERT_TRUE(none.waitFor(2));
  EXPECT_TRUE(none.rows.empty());
  // Waits for the content and not for a count, since two inserts may arrive as one delivery or
  // two. Of {1, 3} only market 1 exists, and market 2 is outside the set.
  ASSERT_TRUE(test::waitUntil([&] { return some.rows.size() == 1; }));
  EXPECT_EQ(some.rows[0].marketId, 1);
}

}  // namespace
}  // namespace veltrix::db
