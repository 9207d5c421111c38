// Every named select declares the tables a watch follows. SQLite itself
// reports, while it prepares a statement, every table the statement reads;
// the two must agree, or a watched query would miss a change (a table left
// out) or run again for nothing (a table it no longer reads).

#include "support/app_db_fixture.h"

#include "database/schema.h"

#include <sqlite3.h>

#include <QSet>

#include <functional>

namespace veltrix::db::testing {
namespace {

// Pairs two views of one query: what it declares, and a way to run it. Both are plain functions of
// the database, so queries with different row types fit in one list.
struct NamedQuery {
  const char* name;
  // The declared read set and the worker-side run of the query.
  std::function<QSet<QString>(const AppDb&)> declared;
  // Runs inside a job on the worker, where the connection is at hand, so that tablesRead can put
  // its callback on that same connection first.
  std::function<void(const AppDb&, DbContext&)> runIn;
};

// Wraps a function that builds a query. The query is built anew for each use, once to ask for its
// declared tables and once to run it, so the declaration can be read from one database and the run
// made on another. Each lambda keeps its own copy of the builder, and the row type disappears
// behind the two functions.
template <typename Make>
NamedQuery named(const char* name, Make make) {
  return {name, [make](const AppDb& db) { return make(db).readTables(); },
          [make](const AppDb& db, DbContext& c) { make(db).getIn(c); }};
}

// The authorizer callback, which SQLite calls while it compiles a statement. For SQLITE_READ the
// first text argument is the table and the second the column, so a table comes up once for each
// column read; the set behind `out` absorbs the repeats.
int collectReads(void* out, int action, const char* table, const char*, const char*, const char*) {
  // Names beginning with sqlite_ are reserved for SQLite's own tables, which no query declares, so
  // they are left out. The null check comes first because the name is turned into a QByteArray
  // right after it.
  if (action == SQLITE_READ && table && !QByteArray(table).startsWith("sqlite_")) {
    // A view counts as the tables behind it, as the declared sets write it.
    for (const auto& name : tablesBehind(QString::fromUtf8(table))) static_cast<QSet<QString>*>(out)->insert(name);
  }
  // The callback only records. Any other value would make SQLite refuse the read or treat it as
  // null, and the query under test would no longer be the one the app runs.
  return SQLITE_OK;
}

// Kept at namespace scope so that the lambdas below can use it without a capture.
const std::vector<AttachmentStatus> kStatuses{AttachmentStatus::downloadPending, AttachmentStatus::failed};

// getFirstLots and getFirstJobSiteTasks are not here: they are read once,
// never watched, and which of their statements run depends on the rows found.
std::vector<NamedQuery> allNamedQueries() {
  using Db = const AppDb&;
  // These values are captured by copy, since the lambdas run after this function has returned. The
  // rows they name need not exist: the tables are reported when the statement is prepared, whether
  // or not it then finds anything.
  const QString lot = QStringLiteral("L1");
  const QString pattern = QStringLiteral("%oak%");
  return {
      // lots
      named("getJobSite", [=](Db db) { return db.getJobSite(lot); }),
      named("getLotsForCommunity", [](Db db) { return db.getLotsForCommunity(10, std::nullopt); }),
      named("getLotsForUser", [](Db db) { return db.getLotsForUser(std::nullopt, 1); }),
      named("getLotsForAccount", [](Db db) { return db.getLotsForAccount(100, std::nullopt); }),
      named("getMinStatusOverdueDays", [](Db db) { return db.getMinStatusOverdueDays(); }),
      named("getJobSiteByExternalId", [=](Db db) { return db.getJobSiteByExternalId(lot); }),
      named("getAssignedLotGridConfigs", [](Db db) { return db.getAssignedLotGridConfigs(); }),
      // outbox
      named("getPendingOutgoingItems", [](Db db) { return db.getPendingOutgoingItems(); }),
      named("getPendingOutgoingItemsForId",
            [=](Db db) { return db.getPendingOutgoingItemsForId(OutgoingType::jobSiteUpdate, lot); }),
      named("getUploadCounts", [](Db db) { return db.getUploadCounts(); }),
      named("getNotSentOutgoingItems", [](Db db) { return db.getNotSentOutgoingItems(); }),
      // notes and attachments
      named("getJobSiteNotes", [=](Db db) { return db.getJobSiteNotes(lot); }),
      named("getJobSiteNotesForCategory", [=](Db db) { return db.getJobSiteNotesForCategory(NoteCategory::lot, lot); }),
      named("getAllJobSiteAttachments", [=](Db db) { return db.getAllJobSiteAttachments(lot); }),
      named("getJobSiteNoteAttachmentsForCategory",
            [=](Db db) { return db.getJobSiteNoteAttachmentsForCategory(NoteCategory::lot, lot); }),
      named("getJobSiteNoteAttachments", [](Db db) { return db.getJobSiteNoteAttachments(QStringLiteral("N1")); }),
      named("getNoteEmailDataForJobSite", [=](Db db) { return db.getNoteEmailDataForJobSite(lot); }),
      named("getAttachmentsByStatus", [](Db db) { return db.getAttachmentsByStatus(kStatuses); }),
      named("getAttachmentByThumbnailStatus", [](Db db) { return db.getAttachmentByThumbnailStatus(5, kStatuses); }),
      named("getThumbnailCountByStatus", [](Db db) { return db.getThumbnailCountByStatus(kStatuses); }),
      named("getExpiredCacheAttachments", [](Db db) { return db.getExpiredCacheAttachments(); }),
      named("getPendingAttachmentsForJobSite",
            [=](Db db) { return db.getPendingAttachmentsForJobSite(lot, kStatuses); }),
      // tasks
      named("getJobSiteTasks",
            [](Db db) { return db.getJobSiteTasks(std::nullopt, {QStringLiteral("Frame")}, {1}, {100}, true); }),
      named("getJobSiteTasksForJobSite", [=](Db db) { return db.getJobSiteTasksForJobSite(lot); }),
      named("watchMarkets",
            [](Db db) {
              return db.watchMarkets({1, 2});
            }),
      named("watchBuilders", [](Db db) { return db.watchBuilders({100}); }),
      // communities
      named("getEmptyCommunityForId", [](Db db) { return db.getEmptyCommunityForId(10); }),
      named("getEmptyCommunitiesForUser", [](Db db) { return db.getEmptyCommunitiesForUser(1); }),
      named("getEmptyCommunitiesForAccount", [](Db db) { return db.getEmptyCommunitiesForAccount(100); }),
      named("getCommunity", [](Db db) { return db.getCommunity(10); }),
      named("getCommunityAccountsForId", [](Db db) { return db.getCommunityAccountsForId(10); }),
      named("getCommunityAliasesForId", [](Db db) { return db.getCommunityAliasesForId(10); }),
      named("getCommunityAssignmentsForId", [](Db db) { return db.getCommunityAssignmentsForId(10); }),
      named("getAccountsForCommunity", [](Db db) { return db.getAccountsForCommunity(10); }),
      named("searchAccountsForCommunity", [=](Db db) { return db.searchAccountsForCommunity(10, pattern); }),
      named("searchAccountForCommunity", [=](Db db) { return db.searchAccountForCommunity(10, pattern); }),
      named("getCommunitiesForAccount", [](Db db) { return db.getCommunitiesForAccount(100); }),
      named("getCommunities", [](Db db) { return db.getCommunities(); }),
      named("searchCommunityForAccount", [=](Db db) { return db.searchCommunityForAccount(100, pattern); }),
      named("getCommunitiesForMarketName",
            [=](Db db) { return db.getCommunitiesForMarketName(pattern, QStringLiteral("Austin")); }),
      // builders
      named("getAccounts", [](Db db) { return db.getAccounts(); }),
      named("getAccount", [](Db db) { return db.getAccount(100); }),
      named("getAccountDataForMarket", [](Db db) { return db.getAccountDataForMarket(1); }),
      named("getAccountDataForMarkets",
            [](Db db) {
              return db.getAccountDataForMarkets({1, 2});
            }),
      named("searchAccountMaster", [=](Db db) { return db.searchAccountMaster(pattern); }),
      named("searchMarketAccounts", [=](Db db) { return db.searchMarketAccounts(pattern, 1); }),
      named("getAllRelatedBulderIds", [](Db db) { return db.getAllRelatedBulderIds({100}, {1}); }),
      // divisions and markets
      named("getDivisionsForAccount", [](Db db) { return db.getDivisionsForAccount(100); }),
      named("getDivisionsNotLinkedForAccount", [](Db db) { return db.getDivisionsNotLinkedForAccount(100); }),
      named("getMaxLotPadLengthForAccount", [](Db db) { return db.getMaxLotPadLengthForAccount(100); }),
      named("getDistinctAssignedIdentifierMethod", [](Db db) { return db.getDistinctAssignedIdentifierMethod(); }),
      named("getIdentifierMethodForAccount", [](Db db) { return db.getIdentifierMethodForAccount(100); }),
      named("getDivisionLotGridConfig", [](Db db) { return db.getDivisionLotGridConfig(5); }),
      named("getDivisionsAssigned", [](Db db) { return db.getDivisionsAssigned(); }),
      named("getMarketsAssigned", [](Db db) { return db.getMarketsAssigned(); }),
      named("searchAssignedMarkets", [=](Db db) { return db.searchAssignedMarkets(pattern); }),
      named("getDivisionMarketsAssigned", [](Db db) { return db.getDivisionMarketsAssigned(); }),
      named("getMarketDataForDivision", [](Db db) { return db.getMarketDataForDivision(5); }),
      named("getMarketsForDivision", [](Db db) { return db.getMarketsForDivision(5); }),
      named("getMarketList", [](Db db) { return db.getMarketList(true); }),
      named("getMarketsNotLinkedForDivision", [](Db db) { return db.getMarketsNotLinkedForDivision(true, 5); }),
      // users and teams
      named("getTeamListData", [](Db db) { return db.getTeamListData(3); }),
      named("getAvailableTeams", [](Db db) { return db.getAvailableTeams(); }),
      named("getTeamUserList", [](Db db) { return db.getTeamUserList(3); }),
      named("getUserForAssignedDivision", [=](Db db) { return db.getUserForAssignedDivision(pattern); }),
      named("getAllUsers", [=](Db db) { return db.getAllUsers(pattern); }),
      named("getUsersAssignedForAssignedMarkets", [](Db db) { return db.getUsersAssignedForAssignedMarkets(1); }),
      // search, tasks and dashboard
      named("getMainSearchResults",
            [=](Db db) {
              return db.getMainSearchResults({12}, pattern, QStringLiteral("%a%"), std::nullopt, std::nullopt);
            }),
      named("getJobSiteTaskNames", [](Db db) { return db.getJobSiteTaskNames(); }),
      named("getLotStageBuilderTotals", [](Db db) { return db.getLotStageBuilderTotals(); }),
  };
}

// Uses two kinds of database: the fixture's one to ask a query for its declared tables, and a new
// one for each query to see what SQLite reads.
class ReadSetTest : public AppDbTest {
 protected:
  // What SQLite reads for the query, on a database of its own: the
  // authorizer only runs while a statement is prepared, and a database
  // prepares each text once.
  QSet<QString> tablesRead(const NamedQuery& query, int index) {
    // The index keeps the files apart: the first query gets reads-0.db, the next reads-1.db. The
    // path is computed once and copied into the function, so asking again gives the same file.
    AppDb fresh([p = tempFile(QStringLiteral("reads-%1.db").arg(index))] { return p; });
    // The work runs as a job on the new database's worker, which hands over the connection; the
    // set of tables comes back as the job's result.
    return run(fresh.run<QSet<QString>>([&query, &fresh](DbContext& c) {
      QSet<QString> reads;
      sqlite3* handle = c.connection().handle();
      // From here on SQLite holds a pointer to `reads`, a local of this job. The callback
      // therefore has to be removed on each way out of the job, because the connection outlives
      // the set and may still prepare statements.
      sqlite3_set_authorizer(handle, &collectReads, &reads);
      try {
        query.runIn(fresh, c);
      } catch (...) {
        // The failing path removes the callback before the exception leaves the job and destroys
        // the set. The exception is then passed on, so a query that cannot run is not mistaken for
        // one that reads few tables.
        sqlite3_set_authorizer(handle, nullptr, nullptr);
        throw;
      }
      sqlite3_set_authorizer(handle, nullptr, nullptr);
      return reads;
    }));
  }
};

// Compares the two sets in both directions for each query. The expectations do not stop the loop,
// so one run lists the faulty declarations together, each under its query's name.
TEST_F(ReadSetTest, EveryNamedQueryDeclaresExactlyTheTablesSqliteReads) {
  const auto queries = allNamedQueries();
  int index = 0;
  for (const auto& query : queries) {
    SCOPED_TRACE(query.name);
    const QSet<QString> declared = query.declared(*db);
    // The index only serves to name the file, so it has to grow with each query but carries no
    // other meaning.
    const QSet<QString> read = tablesRead(query, index++);
    // Guards against a check that passes on nothing: if the callback saw no table and the query
    // declared none, both differences below would be empty too.
    EXPECT_FALSE(read.isEmpty());
    // If a query declares JobSite and Community while SQLite reads JobSite and Account, then
    // Account is missing and Community is extra. The two are kept apart because their effects
    // differ: a missing table leaves a watcher with stale rows, an extra one costs needless runs.
    QStringList missing, extra;
    for (const auto& t : read) {
      if (!declared.contains(t)) missing << t;
    }
    for (const auto& t : declared) {
      if (!read.contains(t)) extra << t;
    }
    // A QSet has no fixed order and may change it from run to run; sorting keeps the failure
    // messages the same.
    missing.sort();
    extra.sort();
    EXPECT_TRUE(missing.isEmpty()) << "read but not declared: " << missing.join(u", ").toStdString();
    EXPECT_TRUE(extra.isEmpty()) << "declared but not read: " << extra.join(u", ").toStdString();
  }
}

}  // namespace
}  // namespace veltrix::db::testing
