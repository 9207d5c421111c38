// The lot queries and the lot-grid row: joins, note counts, the completion
// cutoff, the user's communities, the nested rows, merged pending updates,
// completion dates and the overdue rule.

#include "database/converters.h"
#include "support/app_db_fixture.h"

#include <gmock/gmock.h>

#include <sqlite3.h>

#include <algorithm>
#include <tuple>

namespace veltrix::db {
namespace {

using testing::AppDbTest;
using testing::daysAgo;
using testing::utcAt;
using testing::Watcher;

// Fills a database with a small organisation and its lots, reads them back through the lot
// queries, and checks the rules on the row types. The database tests share one path: fixture
// helpers insert change sets, run waits for the answer, and ids or gridIds reduce the rows to
// external ids that can be compared. Other tests watch queries while rows arrive, or ask SQLite
// for its query plans. The last tests use no database: they build a row by hand and put pending
// updates, completion dates and the overdue rule through it.
template <typename Row>
QStringList ids(const std::vector<Row>& rows) {
  QStringList out;
  for (const auto& r : rows) out << r.jobSiteIdExternal;
  return out;
}

// The grid's reads come in no order (the grid sorts them): by community,
// builder and identifier, as bytes, to compare.
std::vector<LotGridRow> ordered(std::vector<LotGridRow> rows) {
  std::sort(rows.begin(), rows.end(), [](const LotGridRow& a, const LotGridRow& b) {
    return std::tie(a.communityName, a.accountName, a.identifier) <
           std::tie(b.communityName, b.accountName, b.identifier);
  });
  return rows;
}
// For grid reads, whose order is not fixed; ids alone keeps the order it is given.
QStringList gridIds(const std::vector<LotGridRow>& rows) { return ids(ordered(rows)); }

TEST_F(AppDbTest, LotRowInsertedWithRequiredColumnsOnlyReadsBackDefaults) {
  addOrganisation();
  addLot(lot(QStringLiteral("L1")));
  const auto row = run(db->getJobSiteByExternalId(QStringLiteral("L1")).getSingle());
  EXPECT_EQ(row.foundationStatus, FoundationStatus::none);
  EXPECT_EQ(row.carpetStatus, ProductStatus::none);
  EXPECT_FALSE(row.hvacStatus);
  EXPECT_EQ(row.sourceType, JobSiteSource::manual);
  EXPECT_EQ(row.syncStatus, SyncStatus::pending);
  EXPECT_EQ(row.createdBy, 0);
  EXPECT_FALSE(row.lot.has_value());
  EXPECT_FALSE(row.jobSiteCompletedAt.has_value());
  EXPECT_EQ(row.createdAt, utcAt(1000));
  EXPECT_FALSE(run(db->getJobSiteByExternalId(QStringLiteral("nope")).getSingleOrNull()).has_value());
}

TEST_F(AppDbTest, LotChangeSetsValidateBeforeSqlAndUpdateOnlyPresentColumns) {
  auto addLotRow = [this](const JobSiteData& row) { run(db->jobSite().insert(row)); };
  addOrganisation();
  auto missingKey = lot(QStringLiteral("L1"));
  missingKey.jobSiteIdExternal = Value<QString>::absent();
  // The failure names the field, jobSiteIdExternal, and not the column, job_site_id_external.
  EXPECT_THAT(db->jobSite().validateIntegrity(missingKey, true),
              ::testing::ElementsAre(IntegrityFailure{QStringLiteral("jobSiteIdExternal"), IntegrityProblem::Missing}));
  EXPECT_TRUE(db->jobSite().validateIntegrity(missingKey, false).empty());
  EXPECT_THROW(addLot(missingKey), InvalidDataError);

  auto noMethod = lot(QStringLiteral("L1"));
  noMethod.identifierMethod = Value<IdentifierMethod>::absent();
  EXPECT_TRUE(db->jobSite().validateIntegrity(noMethod, true).empty());  // a converted column is not checked
  EXPECT_THROW(addLot(noMethod), SqliteError);                           // SQLite's NOT NULL refuses it

  auto full = lot(QStringLiteral("L1"));
  full.jobNumber = std::optional<QString>(QStringLiteral("J-1"));
  full.communityAliasId = std::optional<std::int64_t>(3);
  addLot(full);
  // The present null must clear the stored alias 3, while the absent job number must keep J-1.
  JobSiteCompanion synced;
  synced.syncStatus = SyncStatus::synced;
  synced.communityAliasId = std::nullopt;
  run(db->jobSite().update(synced, QStringLiteral("job_site_id_external = ?"), {QStringLiteral("L1")}));
  const auto row = run(db->getJobSiteByExternalId(QStringLiteral("L1")).getSingle());
  EXPECT_EQ(row.syncStatus, SyncStatus::synced);
  EXPECT_FALSE(row.communityAliasId.has_value());
  EXPECT_EQ(row.jobNumber, QStringLiteral("J-1"));

  // A full row never writes NULL: an update from it keeps what it leaves out.
  JobSiteData data = row;
  data.jobNumber = std::nullopt;
  const ColumnMap columns = data.toColumns();
  EXPECT_EQ(std::count_if(columns.begin(), columns.end(),
                          [](const auto& c) { return c.first == QLatin1String("job_number"); }),
            0);

  // A full row can be written as it is; its nulls take the column defaults.
  data.jobSiteIdExternal = QStringLiteral("L2");
  // The identifier changes along with the key, because community and identifier together are
  // unique too and a copy that kept L1 would collide with the first row.
  data.identifier = QStringLiteral("L2");
  addLotRow(data);
  auto copy = run(db->getJobSiteByExternalId(QStringLiteral("L2")).getSingle());
  EXPECT_EQ(copy, data);

  JobSiteCompanion nullCommunity;
  nullCommunity.communityId = Value<std::int64_t>();
  EXPECT_TRUE(db->jobSite().validateIntegrity(nullCommunity).empty());
}

TEST_F(AppDbTest, UpsertOnTwoTargetsTakesOverTheRowOfTheSameIdentifier) {
  addOrganisation();
  // Both rows are "Lot 7" in community 10 under different external ids. The first conflict target
  // therefore does not match and the second does, so the stored row is updated and its key becomes
  // srv-1 instead of a second row appearing.
  addLot(lot(QStringLiteral("local-1"), 10, 100, QStringLiteral("Lot 7")));
  auto fromService = lot(QStringLiteral("srv-1"), 10, 100, QStringLiteral("Lot 7"));
  fromService.syncStatus = SyncStatus::synced;
  run(db->jobSite().upsert(fromService, {{QStringLiteral("job_site_id_external")},
                                         {QStringLiteral("community_id"), QStringLiteral("identifier")}}));
  const auto rows = run(db->jobSite().select().get());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].jobSiteIdExternal, QStringLiteral("srv-1"));
  EXPECT_EQ(rows[0].syncStatus, SyncStatus::synced);

  // Now the external id itself matches, so the plain upsert on the primary key finds the row and
  // adds the buyer.
  auto again = fromService;
  again.buyerName = std::optional<QString>(QStringLiteral("Ann"));
  run(db->jobSite().insertOnConflictUpdate(again));
  EXPECT_EQ(run(db->jobSite().select().get())[0].buyerName, QStringLiteral("Ann"));
}

TEST_F(AppDbTest, GridQueriesJoinCountLiveNotesAndApplyTheCutoff) {
  // The organisation brings community 10, "Oak Hill", and builder 100, "Acme", which lot() also
  // uses when a test names neither.
  addOrganisation();
  addCommunity(11, 1, QStringLiteral("Elm"));
  addAccount(101, 1, QStringLiteral("Zeta"));
  addAccount(102, 2, QStringLiteral("No market"));  // market 2 is not stored
  addLot(lot(QStringLiteral("open"), 10, 100, QStringLiteral("B2")));
  auto early = lot(QStringLiteral("early"), 10, 100, QStringLiteral("B1"));
  early.jobSiteCompletedAt = std::optional<Timestamp>(utcAt(5000));
  addLot(early);
  // Completed at the very second used as the cutoff below, to pin down which side of it the
  // boundary falls on.
  auto exact = lot(QStringLiteral("exact"), 10, 101, QStringLiteral("A1"));
  exact.jobSiteCompletedAt = std::optional<Timestamp>(utcAt(10000));
  addLot(exact);
  auto late = lot(QStringLiteral("late"), 10, 101, QStringLiteral("a0"));
  late.jobSiteCompletedAt = std::optional<Timestamp>(utcAt(20000));
  addLot(late);
  addLot(lot(QStringLiteral("elm"), 11, 100));
  // The builder of this lot exists and just its market is missing, so the lot stays in the
  // results. The next lot has no builder row at all and drops out of them.
  addLot(lot(QStringLiteral("orphan"), 10, 102));
  addLot(lot(QStringLiteral("nobuilder"), 10, 999));

  addNote(note(QStringLiteral("n1"), QStringLiteral("open")));
  // Of the three notes on this lot one is counted: a set delete flag leaves a note out, and so
  // does a flag that is null.
  auto deleted = note(QStringLiteral("n2"), QStringLiteral("open"));
  deleted.isPendingDelete = std::optional<bool>(true);
  addNote(deleted);
  auto nullFlag = note(QStringLiteral("n3"), QStringLiteral("open"));
  nullFlag.isPendingDelete = std::optional<bool>();
  addNote(nullFlag);

  // The community is the same throughout, so the builder decides: Acme, No market, Zeta. Inside
  // Acme B1 comes before B2, and inside Zeta A1 comes before a0, because "A" is 65 and "a" is 97.
  const auto all = ordered(run(db->getLotsForCommunity(10, std::nullopt).get()));
  // Upper case first.
  EXPECT_EQ(ids(all), (QStringList{"early", "open", "orphan", "exact", "late"}));
  EXPECT_EQ(all[1].noteCount, 1);
  EXPECT_EQ(all[0].noteCount, 0);
  EXPECT_EQ(all[1].communityName, QStringLiteral("Oak Hill"));
  EXPECT_EQ(all[1].accountName, QStringLiteral("Acme"));
  EXPECT_FALSE(all[1].isOverdue);
  EXPECT_FALSE(all[1].pendingUpdate);

  // Lots that are still open pass any cutoff, and completed ones pass if they finished after it:
  // 5000 and 10000 are out, 20000 is in. Without a cutoff, as above, completed lots are listed
  // too.
  EXPECT_EQ(gridIds(run(db->getLotsForCommunity(10, utcAt(10000)).get())), (QStringList{"open", "orphan", "late"}));
  // Elm sorts before Oak Hill, and the early lot of this builder falls to the cutoff. The lots of
  // builder 101 do not belong here.
  EXPECT_EQ(gridIds(run(db->getLotsForAccount(100, utcAt(10000)).get())), (QStringList{"elm", "open"}));
  EXPECT_EQ(gridIds(run(db->getLotsForAccount(102, std::nullopt).get())), QStringList{"orphan"});
  EXPECT_TRUE(run(db->getLotsForAccount(999, std::nullopt).get()).empty());  // builder row missing
  EXPECT_TRUE(run(db->getLotsForUser(std::nullopt, -1).get()).empty());
}

// Stored dates are parsed from the statement's own bytes: each reads as its
// text does, and a text that is no date fails the read.
TEST_F(AppDbTest, GridDatesReadFromTheStoredBytesAsFromTheirText) {
  addOrganisation();
  addLot(lot(QStringLiteral("open"), 10, 100));
  // Four shapes: milliseconds with Z, an offset from UTC, a space with no zone, and a signed year
  // of more than four digits.
  const QString texts[] = {QStringLiteral("2024-03-05T14:07:09.120Z"), QStringLiteral("2024-03-05T14:07:09+02:00"),
                           QStringLiteral("2024-03-05 14:07:09"), QStringLiteral("+010000-01-01T00:00:00.000Z")};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    // Plain SQL puts the text in exactly as written, where a typed write would produce a form of
    // its own. With one lot stored, the statement needs no condition.
    exec(QStringLiteral("UPDATE JobSite SET framing_updated_at = ?1"), {text});
    const auto rows = run(db->getLotsForCommunity(10, std::nullopt).get());
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(rows[0].framingUpdatedAt);
    // Compared in microseconds against the converter's reading of the same text, so a lost
    // fraction or a misread offset would show.
    EXPECT_EQ(rows[0].framingUpdatedAt.get()->microsecondsSinceEpoch(),
              Iso8601Converter::fromSql(text).microsecondsSinceEpoch());
  }
  exec(QStringLiteral("UPDATE JobSite SET framing_updated_at = 'yesterday'"));
  EXPECT_THROW(run(db->getLotsForCommunity(10, std::nullopt).get()), MappingError);
}

// The first lots of a scope are its lots in the communities the picker
// chose, as the whole query reads them; the picker sees every community of
// the scope with a count no smaller than the lots shown.
TEST_F(AppDbTest, FirstLotsAreTheScopesLotsOfTheChosenCommunities) {
  addOrganisation();
  addCommunity(11, 1, QStringLiteral("Elm"));
  addCommunity(12, 1, QStringLiteral("Oak Hill"));  // a second community of that name
  addCommunity(13, 1, QStringLiteral("Ash"));       // not the user's
  addAccount(101, 1, QStringLiteral("Zeta"));
  for (const auto& [id, community, account] : std::vector<std::tuple<const char*, std::int64_t, std::int64_t>>{
           {"o1", 10, 100}, {"o2", 10, 101}, {"o3", 12, 100}, {"e1", 11, 100}, {"e2", 11, 101}, {"a1", 13, 100}}) {
    addLot(lot(QString::fromLatin1(id), community, account));
  }
  // Completed at 100, before the cutoff of 1000, so this lot belongs to the runs without a cutoff
  // and must vanish from the others.
  auto done = lot(QStringLiteral("o4"), 12, 101);
  done.jobSiteCompletedAt = std::optional<Timestamp>(utcAt(100));
  addLot(done);
  addUser(7, QStringLiteral("Ann"), QStringLiteral("Lee"));
  // User 7 gets communities 10, 11 and 12 but not 13, which is why "Ash" must never be offered to
  // the picker in the user case.
  for (std::int64_t community : {10, 11, 12}) {
    CommunityAssignmentCompanion a;
    a.communityAssignmentId = community;
    a.assignmentRole = AssignmentRole::field;
    a.assignmentType = AssignmentType::user;
    a.communityId = community;
    a.assignedEntityId = 7;
    run(db->communityAssignment().insert(stamped(a)));
  }

  struct Case {
    const char* name;
    LotScope scope;
    QStringList communities;  // seen by the picker
  };
  const std::vector<Case> cases = {
      {"user", {LotScope::Kind::user, 7}, {"Elm", "Oak Hill"}},
      {"builder", {LotScope::Kind::account, 101}, {"Elm", "Oak Hill"}},
      {"community", {LotScope::Kind::community, 12}, {"Oak Hill"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::optional<Timestamp>& cutoff : {std::optional<Timestamp>(), std::optional(utcAt(1000))}) {
      const auto whole = run(db->getLots(c.scope, cutoff).get());
      QHash<QString, std::int64_t> counted;
      // The picker is handed the names and lot counts before any lot is chosen, and answers with
      // names. It records what it saw and takes "Oak Hill" whatever the scope.
      auto pick = [&counted](const CommunityLots& communities) {
        for (const QString& name : communities.names) counted[name] += communities.lotsOf(name);
        return QStringList{QStringLiteral("Oak Hill")};
      };
      const auto first = run(db->getFirstLots(c.scope, cutoff, pick).get());
      // The choice is by name, so both communities called "Oak Hill" count. For the user without a
      // cutoff that means o1, o2, o3 and o4; with the cutoff o4 is gone.
      std::vector<LotGridRow> expected;
      for (const auto& row : whole) {
        if (row.communityName == QStringLiteral("Oak Hill")) expected.push_back(row);
      }
      EXPECT_EQ(gridIds(first), gridIds(expected));
      QStringList seen = counted.keys();
      seen.sort();
      EXPECT_EQ(seen, c.communities);
      // A lot from a community the picker never heard of could not be chosen, so the community of
      // each row must have been counted at least once.
      for (const auto& row : whole) EXPECT_GE(counted.value(row.communityName), 1);
      for (const QString& name : seen) {
        const auto shown =
            std::count_if(whole.begin(), whole.end(), [&](const auto& r) { return r.communityName == name; });
        // The count is an upper bound, not an exact number: it may include lots that the cutoff
        // then removes, but it must not fall below the lots shown.
        EXPECT_GE(counted.value(name), shown) << name.toStdString();
      }
    }
    // A picker that chooses nothing reads no lots.
    EXPECT_TRUE(run(db->getFirstLots(c.scope, std::nullopt, [](const auto&) { return QStringList{}; }).get()).empty());
  }
}

// The plan SQLite chose for every prepared statement that counts notes: a
// lot's live notes are counted from an index alone, without reading a note.
QStringList noteCountPlans(DbContext& c) {
  // Walks the statements that the connection still holds, so it has to run on the same connection
  // and after the query it looks for. A statement already finalized would not turn up.
  QStringList plans;
  sqlite3* handle = c.connection().handle();
  for (sqlite3_stmt* st = sqlite3_next_stmt(handle, nullptr); st; st = sqlite3_next_stmt(handle, st)) {
    const QString sql = QString::fromUtf8(sqlite3_sql(st));
    // The EXPLAIN statements contain the query's text, note_count included, and may be met during
    // the same walk. Without the second condition they would be explained in turn.
    if (!sql.contains(QStringLiteral("AS note_count")) || sql.startsWith(QStringLiteral("EXPLAIN"))) continue;
    c.forEachRow(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, {}, [&plans](const ResultRow& r) {
      // EXPLAIN QUERY PLAN gives id, parent, an unused column and the detail text, so the detail
      // is at index 3. The spaces around jsn make it match as a whole word in that text.
      const QString detail = r.textAt(3);
      if (detail.contains(QStringLiteral(" jsn "))) plans << detail;
    });
  }
  return plans;
}

TEST_F(AppDbTest, LotQueriesCountNotesFromAnIndexAlone) {
  addOrganisation();
  addLot(lot(QStringLiteral("L1")));
  addNote(note(QStringLiteral("n1"), QStringLiteral("L1")));
  // The queries have different row types, so each is wrapped in a function of one common type. The
  // rows are dropped, since what matters is the statement left on the connection.
  const auto reading = [](auto query) {
    return std::function<void(DbContext&)>([query](DbContext& c) { query.getIn(c); });
  };
  const std::vector<std::pair<const char*, std::function<void(DbContext&)>>> queries{
      {"community", reading(db->getLotsForCommunity(10, std::nullopt))},
      {"user", reading(db->getLotsForUser(std::nullopt, 1))},
      {"builder", reading(db->getLotsForAccount(100, std::nullopt))},
      {"one lot", reading(db->getJobSite(QStringLiteral("L1")))},
  };
  for (const auto& [name, read] : queries) {
    SCOPED_TRACE(name);
    // Reading and inspecting share one job, so no other job comes between them. The copy in the
    // capture is there because a structured binding could not be captured by name before C++20.
    const QStringList plans = run(db->run<QStringList>([read = read](DbContext& c) {
      read(c);
      return noteCountPlans(c);
    }));
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(plans.isEmpty());
    // SQLite reports a COVERING INDEX when the index holds every column it needs from the table,
    // so the note rows themselves are not visited.
    for (const auto& plan : plans) EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX"))) << plan.toStdString();
  }
}

TEST_F(AppDbTest, LotRowsReadNamesTextsAndDatesExactlyAsStored) {
  // Names shared between rows must never cross over to a near-equal name.
  struct Case {
    std::int64_t community;
    QString communityName;
    QString address;
    const char* storedDate;
    Timestamp date;
  };
  // "Oak Hill" and "Oak Hil" differ by one letter, and others go beyond ASCII. A null address is
  // left out of the insert, whereas "" must come back as a present empty text. The dates are forms
  // of 1000 seconds, or 16:40 after midnight: 01:16:40.123456+01:00 is 00:16:40.123456 in UTC,
  // hence 1,000,123,456 microseconds. The address literal is split because the "e" after \x9f
  // would otherwise be read as another hex digit.
  const std::vector<Case> cases{
      {11, QStringLiteral("Oak Hill"), QStringLiteral("1 Main Street"), "1970-01-01T00:16:40.000Z", utcAt(1000)},
      {12, QStringLiteral("Oak Hil"), QString(), "1970-01-01T00:16:40+00:00", utcAt(1000)},
      {13, QString::fromUtf8("\xc3\x89lan Park"),
       QString::fromUtf8("Stra\xc3\x9f"
                         "e 5 \xf0\x9f\x8f\xa0"),
       "1970-01-01T01:16:40.123456+01:00", Timestamp::fromMicrosecondsSinceEpoch(1'000'123'456, true)},
      {14, QString::fromUtf8("\xe6\x9d\xb1\xe4\xba\xac Heights"), QStringLiteral(""), "1970-01-01T00:16:40Z",
       utcAt(1000)},
  };
  addMarket(1, QStringLiteral("Austin"));
  addAccount(100, 1, QStringLiteral("Acme"));
  for (const auto& c : cases) {
    addCommunity(c.community, 1, c.communityName);
    // Three lots in each community make its name repeat from row to row, while the builder's name
    // is the same in all twelve.
    for (int n = 0; n < 3; ++n) {
      auto row = lot(QStringLiteral("L%1-%2").arg(c.community).arg(n), c.community);
      if (!c.address.isNull()) row.jobAddress = std::optional<QString>(c.address);
      addLot(row);
      exec(QStringLiteral("UPDATE JobSite SET foundation_updated_at = ?1 WHERE job_site_id_external = ?2"),
           {QString::fromLatin1(c.storedDate), QStringLiteral("L%1-%2").arg(c.community).arg(n)});
    }
  }
  const auto rows = run(db->getLotsForAccount(100, std::nullopt).get());
  ASSERT_EQ(rows.size(), cases.size() * 3);
  for (const auto& row : rows) {
    // The community id ties a row to its case, since the read has no fixed order and the names are
    // what is being tested.
    const auto c =
        std::find_if(cases.begin(), cases.end(), [&](const Case& k) { return k.community == row.communityId; });
    ASSERT_NE(c, cases.end());
    SCOPED_TRACE(row.jobSiteIdExternal.toStdString());
    EXPECT_EQ(row.communityName, c->communityName);
    EXPECT_EQ(row.accountName, QStringLiteral("Acme"));
    // Tells a null address from an empty one: the lots of community 12 must have none, those of 14
    // must have one of length zero.
    EXPECT_EQ(row.jobAddress.has_value(), !c->address.isNull());
    if (row.jobAddress) EXPECT_EQ(*row.jobAddress, c->address);
    EXPECT_EQ(row.foundationUpdatedAt.get(), std::optional<Timestamp>(c->date));
  }
}

TEST_F(AppDbTest, SingleLotCarriesItsBuilderAndCommunityRows) {
  addOrganisation();
  addLot(lot(QStringLiteral("L1")));
  const auto row = run(db->getJobSite(QStringLiteral("L1")).getSingle());
  ASSERT_TRUE(row.account && row.community);
  EXPECT_EQ(row.account->accountName, QStringLiteral("Acme"));
  EXPECT_EQ(row.community->communityName, QStringLiteral("Oak Hill"));
  EXPECT_TRUE(row.community->productTypes.empty());
  EXPECT_FALSE(run(db->getJobSite(QStringLiteral("none")).getSingleOrNull()).has_value());
}

// The single lot is the stored lot row plus the names around it: every
// column, a field added to the lot table included, reaches the lot page; the
// grid's row keeps what the grid shows of it, exactly as stored.
TEST_F(AppDbTest, LotRowsCarryTheColumnsOfTheStoredLot) {
  addOrganisation();
  auto c = lot(QStringLiteral("L1"));
  c.lot = QStringLiteral("12");
  c.lotNumeric = 12;
  c.buyerName = QStringLiteral("Ann Lee");
  c.framingStatus = FramingStatus::roof;
  c.framingUpdatedAt = utcAt(3000);
  c.carpetStatus = ProductStatus(2);
  c.lastVisitAt = utcAt(4000);
  c.createdBy = 7;
  addLot(c);
  const JobSiteData stored = run(db->getJobSiteByExternalId(QStringLiteral("L1")).getSingle());
  const auto single = run(db->getJobSite(QStringLiteral("L1")).getSingle());
  const auto inCommunity = run(db->getLotsForCommunity(10, std::nullopt).getSingle());
  // The cast narrows the row to its stored part, so the comparison covers the lot's own columns
  // and leaves out the names joined to it.
  EXPECT_EQ(static_cast<const JobSiteData&>(single), stored);
  EXPECT_EQ(single.marketName, QStringLiteral("Austin"));
  // Two ways to the same grid row must agree: the grid's own query, and the full lot row cut down
  // by toLotGridRow. A column dropped or changed by just one of them fails here.
  EXPECT_EQ(inCommunity, toLotGridRow(single));
  EXPECT_EQ(inCommunity.communityName, QStringLiteral("Oak Hill"));
  EXPECT_EQ(inCommunity.accountName, QStringLiteral("Acme"));
  EXPECT_EQ(inCommunity.framingUpdatedAt.get(), std::optional(utcAt(3000)));
  EXPECT_EQ(inCommunity.carpetStatus, ProductStatus(2));
}

TEST_F(AppDbTest, UserLotsFollowAssignmentsAndTheirTables) {
  addOrganisation();
  addCommunity(11, 1, QStringLiteral("Elm"));
  addLot(lot(QStringLiteral("oak"), 10));
  addLot(lot(QStringLiteral("elm"), 11));
  addUser(7, QStringLiteral("Ann"), QStringLiteral("Lee"));

  Watcher<LotGridRow> forUser;
  Watcher<LotGridRow> forCommunity;
  forUser.watch(db->getLotsForUser(std::nullopt, 7));
  forCommunity.watch(db->getLotsForCommunity(10, std::nullopt));
  // Both watchers must have their first result before anything is written, or a later delivery
  // could be the first one arriving late.
  ASSERT_TRUE(forUser.waitFor(1) && forCommunity.waitFor(1));
  EXPECT_TRUE(forUser.rows.empty());

  // The entity is a user id or a team id depending on the type: 7 is the user below and 3 the
  // team.
  auto assign = [&](std::int64_t id, AssignmentType type, std::int64_t community, std::int64_t entity) {
    CommunityAssignmentCompanion a;
    a.communityAssignmentId = id;
    a.assignmentRole = AssignmentRole::field;
    a.assignmentType = type;
    a.communityId = community;
    a.assignedEntityId = entity;
    run(db->communityAssignment().insert(stamped(a)));
  };
  assign(1, AssignmentType::user, 10, 7);
  ASSERT_TRUE(test::waitUntil([&] { return gridIds(forUser.rows) == QStringList{"oak"}; }));

  // Through a team: the team exists first, its member row arrives later.
  TeamCompanion team;
  team.teamId = 3;
  team.divisionId = 1;
  team.marketId = 1;
  team.teamName = QStringLiteral("Crew");
  run(db->team().insert(stamped(team)));
  assign(2, AssignmentType::team, 11, 3);
  // Taken after the team's assignment is stored, so that what follows measures the member row
  // alone.
  const int before = forCommunity.deliveries;
  TeamUserCompanion member;
  member.teamUserId = 1;
  member.teamId = 3;
  member.userId = 7;
  member.assignmentRole = AssignmentRole::none;
  run(db->teamUser().insert(stamped(member)));
  // The assignment of team 3 to Elm gives the user nothing until the member row links them. That
  // insert goes to TeamUser, so the user's query has to count the table among those it watches.
  ASSERT_TRUE(test::waitUntil([&] { return gridIds(forUser.rows) == QStringList{"elm", "oak"}; }));
  // Gives an unwanted delivery time to arrive; without it the check could pass simply by looking
  // too early.
  letDatabaseCatchUp();
  EXPECT_EQ(forCommunity.deliveries, before);  // TeamUser is not among its tables
}

TEST_F(AppDbTest, MinimumOverdueDaysSkipsZeroAndUnassignedDivisions) {
  // The query gives one row holding null when no division qualifies, not an empty result, so
  // getSingle works from the start.
  auto min = [&] { return run(db->getMinStatusOverdueDays().getSingle()); };
  EXPECT_FALSE(min().has_value());
  addDivision(1, QStringLiteral("A"), true, 0);
  EXPECT_FALSE(min().has_value());
  addDivision(2, QStringLiteral("B"), true, 14);
  addDivision(3, QStringLiteral("C"), true, 7);
  // Its 3 days would be the smallest, but the division is not assigned. Of 0, 14, 7 and 3 that
  // leaves 14 and 7, and the answer is 7.
  addDivision(4, QStringLiteral("D"), false, 3);
  EXPECT_EQ(min(), 7);
}

// --- the grid row

template <typename Row = LotGridRow>
Row gridRow() {
  Row row;
  row.jobSiteIdExternal = QStringLiteral("L1");
  row.foundationStatus = FoundationStatus::none;
  // Drywall that is not yet complete, so the overdue rule can apply to the row unless a case
  // changes it.
  row.drywallStatus = DrywallStatus::hung;
  return row;
}

// Builds an update for L1, the id that gridRow uses. The setter fills in a value and its has flag
// separately, and both are needed for the field to count as changed.
JobSiteUpdate updateSetting(const std::function<void(JobSiteUpdateBuilder&)>& set) {
  JobSiteUpdateBuilder b;
  b.jobSiteIdExternal(QStringLiteral("L1"));
  set(b);
  return b.build();
}

TEST(JobSiteGridDataTest, MergedUpdatesKeepEverySetFieldAndTheLastValueWins) {
  JobSiteGridData row = gridRow<JobSiteGridData>();
  row.mergePendingUpdate(updateSetting([](auto& b) { b.framingStatus(FramingStatus::roof).hasFramingStatus(true); }));
  row.mergePendingUpdate(updateSetting([](auto& b) { b.drywallStatus(DrywallStatus::taped).hasDrywallStatus(true); }));
  // Touches framing for the second time: complete must replace roof, and the drywall value merged
  // in between must stay.
  row.mergePendingUpdate(
      updateSetting([](auto& b) { b.framingStatus(FramingStatus::complete).hasFramingStatus(true); }));
  ASSERT_TRUE(row.pendingUpdate.has_value());
  EXPECT_EQ(row.pendingUpdate->framingStatus(), FramingStatus::complete);
  EXPECT_TRUE(row.pendingUpdate->hasFramingStatus().value_or(false));
  EXPECT_EQ(row.pendingUpdate->drywallStatus(), DrywallStatus::taped);
  EXPECT_TRUE(row.pendingUpdate->hasDrywallStatus().value_or(false));
  EXPECT_FALSE(row.pendingUpdate->hasTileStatus().value_or(false));

  // A flagged clear stays a clear.
  row.mergePendingUpdate(updateSetting([](auto& b) { b.lot(std::nullopt).hasLot(true); }));
  // The flag is what tells a cleared lot from an untouched one, as the value is empty in both
  // cases.
  EXPECT_TRUE(row.pendingUpdate->hasLot().value_or(false));
  EXPECT_FALSE(row.pendingUpdate->lot().has_value());
}

TEST(LotGridRowTest, CompletionDatesPreferAPendingCompletion) {
  LotGridRow row = gridRow();
  row.foundationStatus = FoundationStatus::complete;
  EXPECT_FALSE(row.foundationCompletedAt().has_value());  // completed without a date
  row.foundationUpdatedAt = utcAt(500);
  EXPECT_EQ(row.foundationCompletedAt(), utcAt(500));

  // The pending status is a step back from the stored one, yet the stored completion and its date
  // of 500 still count.
  row.mergePendingUpdate(
      updateSetting([](auto& b) { b.foundationStatus(FoundationStatus::inProgress).hasFoundationStatus(true); }));
  EXPECT_EQ(row.foundationCompletedAt(), utcAt(500));  // a pending change does not hide a stored completion

  LotGridRow fresh = gridRow();
  fresh.mergePendingUpdate(
      updateSetting([](auto& b) { b.foundationStatus(FoundationStatus::complete).hasFoundationStatus(true); }));
  const auto when = fresh.foundationCompletedAt();
  ASSERT_TRUE(when.has_value());
  // No date is stored for a completion that is still pending, so the current time stands in for
  // it. Five seconds of tolerance cover the time between the call and the comparison.
  EXPECT_NEAR(double(when->unixSeconds()), double(QDateTime::currentSecsSinceEpoch()), 5);
  EXPECT_FALSE(fresh.framingCompletedAt().has_value());
}

TEST(LotGridRowTest, OverdueRule) {
  struct Case {
    const char* name;
    std::optional<double> changedDaysAgo;
    DrywallStatus drywall;
    bool completed;
    std::int64_t overdueDays;
    bool overdue;
  };
  // Age is taken in whole days and must exceed the limit: 15 is more than 14, but 14 days and 23
  // hours still count as 14. A limit of 0 switches the rule off, even after 3000 days.
  const Case cases[] = {
      {"fifteen days", 15, DrywallStatus::hung, false, 14, true},
      {"fourteen days and 23 hours", 14 + 23.0 / 24, DrywallStatus::hung, false, 14, false},
      {"drywall complete", 30, DrywallStatus::complete, false, 14, false},
      {"lot completed", 30, DrywallStatus::hung, true, 14, false},
      {"no status change", std::nullopt, DrywallStatus::hung, false, 14, false},
      {"change in the future", -3, DrywallStatus::hung, false, 14, false},
      {"rule off", 3000, DrywallStatus::none, false, 0, false},
  };
  for (const auto& c : cases) {
    std::vector<LotGridRow> rows{gridRow()};
    rows[0].drywallStatus = c.drywall;
    if (c.changedDaysAgo) rows[0].maxStatusUpdatedAt = daysAgo(*c.changedDaysAgo);
    if (c.completed) rows[0].jobSiteCompletedAt = utcAt(100);
    // Works on the rows in place, so the flag is read from the same vector afterwards.
    setJobSitesOverdueStatus(rows, c.overdueDays);
    EXPECT_EQ(rows[0].isOverdue, c.overdue) << c.name;
  }
}

}  // namespace
}  // namespace veltrix::db
