// The database object itself: its tables, the write propagation rules, and
// the helpers that are not queries of one area. The named queries live in
// one file per area: lot_queries, outbox_queries, note_queries,
// task_queries, and the organisation's in community, builder, user and
// search queries.

#include "database/app_db.h"

#include "database/app_db_support.h"
#include "database/app_paths.h"
#include "database/schema.h"

namespace veltrix::db {

// Runs one statement over a list that may exceed the variables a statement can bind, one slice at
// a time. Each slice binds the fixed values first and its part of the list after them, so the text
// from sqlFor must number its parameters in that order: with 2 fixed values and a part of 3,
// sqlFor(3) is called and the list takes parameters 3 to 5. The result is the sum over the slices.
Command slicedCommand(Database* db, std::function<QString(int count)> sqlFor, std::vector<SqlValue> fixed,
                      std::vector<SqlValue> list, std::vector<TableUpdate> writes) {
  return Command(db,
                 [sqlFor = std::move(sqlFor), fixed = std::move(fixed), list = std::move(list),
                  writes = std::move(writes)](DbContext& c) -> std::int64_t {
                   // With nothing to match, no transaction is opened and sqlFor is not asked for a
                   // text with zero parameters.
                   if (list.empty()) return 0;
                   // One transaction around all slices, so a failure in a later slice does not
                   // leave the earlier ones applied.
                   return c.transaction([&](DbContext& t) {
                     std::int64_t changed = 0;
                     for (const auto& part : sliceForStatement(list, t.variableLimit(), int(fixed.size()))) {
                       std::vector<SqlValue> args = fixed;
                       args.insert(args.end(), part.begin(), part.end());
                       changed += t.execute(sqlFor(int(part.size())), args, writes);
                     }
                     return changed;
                   });
                 });
}

// An empty provider falls back on getDatabaseFile. The Database base is built before the table
// members, which each take this object.
AppDb::AppDb(PathProvider path, QObject* parent)
    : Database(path ? std::move(path) : PathProvider(&getDatabaseFile), &openAppDatabase, parent),
      OrganisationQueries(this),
      outgoingItem_(this),
      community_(this),
      jobSite_(this),
      jobSiteNote_(this),
      account_(this),
      market_(this),
      communityAssignment_(this),
      user_(this),
      team_(this),
      teamUser_(this),
      communityAccount_(this),
      communityAlias_(this),
      accountMaster_(this),
      divisionAccountConfig_(this),
      division_(this),
      divisionMarket_(this),
      jobSiteTask_(this),
      userDivision_(this),
      jobSiteNoteAttachment_(this),
      userMarket_(this),
      removedAttachment_(this),
      dbSetting_(this) {
  setPropagationRules(writePropagationRules());
}

AppDb::~AppDb() { finishJobs(); }

// --- helpers

QCoro::Task<> AppDb::deleteAllData() {
  auto job = transaction<void>([](DbContext& c) {
    for (const TableInfo* table : allTables()) {
      // SQL cannot bind a table name as a parameter, so it is put into the text.
      c.execute(QStringLiteral("DELETE FROM %1").arg(table->name), {}, {{table->name, UpdateKind::Delete}});
    }
  });
  co_await job;
}

namespace {
template <typename Row>
std::optional<Row> onlyRow(std::vector<Row> rows) {
  // No row and several rows give the same answer, nothing: with two assigned markets neither is
  // picked as the default.
  if (rows.size() != 1) return std::nullopt;
  return std::move(rows.front());
}
}  // namespace

QCoro::Task<std::optional<MarketData>> AppDb::getDefaultMarket() const {
  auto rows = market_.select(QStringLiteral("is_user_assigned = 1")).get();
  co_return onlyRow(co_await rows);
}

QCoro::Task<std::optional<DivisionData>> AppDb::getDefaultDivision() const {
  auto rows = division_.select(QStringLiteral("is_user_assigned = 1")).get();
  co_return onlyRow(co_await rows);
}

namespace {
// Reads the rows of an id set in slices and joins them into one result. The ids come from a set,
// so no id falls into two slices; the rows follow the slices, so callers must not count on an
// order.
template <typename Table>
Query<typename Table::Data> selectByIds(Database* db, const Table& table, const QString& keyColumn,
                                        const QSet<std::int64_t>& ids) {
  std::vector<SqlValue> values(ids.begin(), ids.end());
  // Captures copies, because the runner is called after this function has returned.
  typename Query<typename Table::Data>::Runner runner = [table, keyColumn, values](DbContext& c) {
    std::vector<typename Table::Data> rows;
    for (const auto& part : sliceForStatement(values, c.variableLimit(), 0)) {
      // Numbering starts again at 1 for each slice, as no fixed values come before the ids; a part
      // of 3 uses parameters 1 to 3.
      auto got =
          table.selectIn(c, QStringLiteral("%1 IN (%2)").arg(keyColumn, numberedParameters(1, int(part.size()))), part);
      rows.insert(rows.end(), got.begin(), got.end());
    }
    return rows;
  };
  return Query<typename Table::Data>(db, {table.actualTableName()}, runner);
}
}  // namespace

// An id without a row adds nothing, so the result may be shorter than the set.
Query<MarketData> AppDb::watchMarkets(QSet<std::int64_t> marketIds) const {
  return selectByIds(self(), market_, QStringLiteral("market_id"), marketIds);
}

Query<AccountData> AppDb::watchBuilders(QSet<std::int64_t> builderIds) const {
  return selectByIds(self(), account_, QStringLiteral("account_id"), builderIds);
}

}  // namespace veltrix::db
