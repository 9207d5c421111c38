// Lot queries: the lot grid's rows (by community, user or builder), one lot
// with its builder and community, the overdue rule and the grid
// configurations of the assigned divisions.

#include "database/app_db_support.h"
#include "database/outbox_refusal.h"
#include "database/schema.h"

namespace veltrix::db {

namespace {

const QString kNoteCount = QStringLiteral(R"(
    COALESCE((SELECT SUM(1) FROM JobSiteNote AS jsn
              WHERE jsn.job_site_id_external = js.job_site_id_external AND jsn.is_pending_delete = 0), 0)
      AS note_count)");

QSet<QString> lotReadSet() {
  return {QStringLiteral("Community"), QStringLiteral("Account"), QStringLiteral("Market"),
          QStringLiteral("JobSiteNote"), QStringLiteral("JobSite")};
}

// The condition that picks a scope's lots (?1 the scope's id); it names only
// the community and the lot, so the lot counts need no other table.
QString scopeCondition(LotScope::Kind kind) {
  switch (kind) {
    case LotScope::Kind::user:
      return QStringLiteral("c.community_id IN (SELECT community_id FROM CommunityAssignmentUser WHERE user_id = ?1)");
    case LotScope::Kind::account:
      return QStringLiteral("js.account_id = ?1");
    case LotScope::Kind::community:
      return QStringLiteral("c.community_id = ?1");
  }
  return {};
}

QSet<QString> scopeReadSet(LotScope::Kind kind) {
  QSet<QString> reads = lotReadSet();
  if (kind == LotScope::Kind::user) {
    for (const auto& t : tablesBehind(QStringLiteral("CommunityAssignmentUser"))) reads.insert(t);
  }
  return reads;
}

#define VELTRIX_DB_GRID_SQL_COLUMN(member, sql, Kind) QStringLiteral("js." sql),

// %1: the lot columns the grid keeps, %2: the note count, %3: the condition
// that picks the lots. Unordered: the grid puts the rows in its own (natural)
// order anyway, and SQLite sorting a hundred thousand wide rows first costs
// a third of the read. The cut-off compares instants, not texts: stored times
// may end in "Z" or "+00:00" and carry any number of fraction digits.
QString lotGridSql(const QString& firstCondition) {
  static const QString columns =
      QStringList{VELTRIX_DB_LOT_GRID_COLUMNS(VELTRIX_DB_GRID_SQL_COLUMN)}.join(QStringLiteral(", "));
  return QStringLiteral(R"(
SELECT c.community_name, a.account_name, %1, %2
FROM Community AS c
  INNER JOIN JobSite AS js ON js.community_id = c.community_id
  INNER JOIN Account AS a ON js.account_id = a.account_id
  INNER JOIN Market AS m ON c.market_id = m.market_id
WHERE %3
  AND (?2 IS NULL OR job_site_completed_at IS NULL OR (julianday(job_site_completed_at) > julianday(?2))))")
      .arg(columns, kNoteCount, firstCondition);
}

// The community names of a scope: for a builder, of the communities its lots are in.
QString scopeCommunityNamesSql(LotScope::Kind kind) {
  const QString communities =
      kind == LotScope::Kind::account
          ? QStringLiteral("c.community_id IN (SELECT js.community_id FROM JobSite AS js WHERE %1)")
                .arg(scopeCondition(kind))
          : scopeCondition(kind);
  return QStringLiteral("SELECT DISTINCT c.community_name FROM Community AS c WHERE %1").arg(communities);
}

// The lots of a scope in the communities of one name, counted over the lot
// index alone: completed and orphaned lots count too, so a count is at most
// one more than shown.
QString scopeNameLotCountSql(LotScope::Kind kind) {
  return QStringLiteral(R"(
SELECT COUNT(*) AS lots
FROM JobSite AS js
  INNER JOIN Community AS c ON c.community_id = js.community_id
WHERE %1 AND c.community_name = ?2)")
      .arg(scopeCondition(kind));
}

// The number of a scope's lots, counted over the lot index alone (completed
// ones too), so that room for the rows is made once.
const QString kScopeLotCount = QStringLiteral(R"(
SELECT COUNT(*) AS lots
FROM JobSite AS js
  INNER JOIN Community AS c ON c.community_id = js.community_id
WHERE %1)");

// The single-lot query also reads the lot's builder and community rows,
// selected under the prefixes "nested_0" and "nested_1".
RowMapping<JobSiteGridData> lotMapping(const AppDb& db) {
  return readColumns<JobSiteGridData>(
      [lots = db.jobSite(), accounts = db.account(), communities = db.community()](ColumnReader& r) {
        JobSiteGridData lot;
        lot.communityName = r.sharedText("community_name");
        lot.accountName = r.sharedText("account_name");
        lot.marketName = r.sharedText("market_name");
        static_cast<JobSiteData&>(lot) = r.nested(lots);
        lot.noteCount = r.get<col::Int>("note_count");
        lot.sendRefusal = r.get<col::OptText>("send_refusal");
        lot.account = std::make_shared<const AccountData>(r.nested(accounts, QStringLiteral("nested_0")));
        lot.community = std::make_shared<const CommunityData>(r.nested(communities, QStringLiteral("nested_1")));
        return lot;
      });
}

#define VELTRIX_DB_READ_GRID_COLUMN(member, sql, Kind) row.member = r.get<Kind>(sql);

// A grid row, built in place: a hundred thousand are read at a time.
RowMapping<LotGridRow> gridMapping() {
  return readColumns<LotGridRow>([](ColumnReader& r) {
    LotGridRow row;
    row.communityName = r.sharedText("community_name");
    row.accountName = r.sharedText("account_name");
    VELTRIX_DB_LOT_GRID_COLUMNS(VELTRIX_DB_READ_GRID_COLUMN)
    row.noteCount = r.get<col::Int>("note_count");
    return row;
  });
}

std::size_t scopeLotCount(DbContext& c, LotScope scope) {
  const auto counts =
      selectRows<std::int64_t>(c, kScopeLotCount.arg(scopeCondition(scope.kind)), {scope.id},
                               readColumns<std::int64_t>([](ColumnReader& r) { return r.get<col::Int>("lots"); }));
  return counts.empty() ? 0 : std::size_t(std::max<std::int64_t>(0, counts.front()));
}

// "Account.account_id AS "nested_0.account_id", ...": a whole row under a prefix.
QString nestedColumns(const TableInfo& table, const QString& alias, const QString& prefix) {
  QStringList parts;
  for (const auto& c : table.columns) {
    parts << QStringLiteral("%1.%2 AS \"%3.%2\"").arg(alias, c.sqlName, prefix);
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace

Query<JobSiteGridData> AppDb::getJobSite(QString jobSiteIdExternal) const {
  const QString sql =
      QStringLiteral(R"(
SELECT Community.community_name, Account.account_name, Market.market_name, js.*, %1, %2, %3,
  %4 AS send_refusal
FROM Community
  INNER JOIN JobSite AS js ON js.community_id = Community.community_id
  INNER JOIN Account ON js.account_id = Account.account_id
  INNER JOIN Market ON Community.market_id = Market.market_id
WHERE js.job_site_id_external = ?1
ORDER BY Community.community_name, Account.account_name, js.identifier)")
          .arg(nestedColumns(tables::Account::info(), QStringLiteral("Account"), QStringLiteral("nested_0")),
               nestedColumns(tables::Community::info(), QStringLiteral("Community"), QStringLiteral("nested_1")),
               kNoteCount, lotSendRefusalSql(QStringLiteral("js.job_site_id_external")));
  QSet<QString> reads = lotReadSet();
  reads.insert(QStringLiteral("DbSetting"));
  reads.insert(QStringLiteral("OutgoingItem"));
  return Query<JobSiteGridData>::fromSql(self(), sql, {jobSiteIdExternal}, reads, lotMapping(*this));
}

Query<LotGridRow> AppDb::getLots(LotScope scope, std::optional<Timestamp> cutoff) const {
  Query<LotGridRow>::Runner runner = [scope, cutoff, mapping = gridMapping()](DbContext& c) {
    const std::size_t expected = scopeLotCount(c, scope);
    return selectRows<LotGridRow>(c, lotGridSql(scopeCondition(scope.kind)), {scope.id, cutoffArg(cutoff)}, mapping,
                                  expected);
  };
  return Query<LotGridRow>(self(), scopeReadSet(scope.kind), std::move(runner));
}

Query<LotGridRow> AppDb::getFirstLots(LotScope scope, std::optional<Timestamp> cutoff, CommunityPicker pick) const {
  Query<LotGridRow>::Runner runner = [scope, cutoff, pick = std::move(pick), mapping = gridMapping()](DbContext& c) {
    CommunityLots communities;
    for (QString& name : selectRows<QString>(
             c, scopeCommunityNamesSql(scope.kind), {scope.id},
             readColumns<QString>([](ColumnReader& r) { return r.get<col::Text>("community_name"); }))) {
      communities.names << std::move(name);
    }
    // Counting every community's lots would read the whole lot index, cold at start-up.
    communities.lotsOf = [&c, scope, countSql = scopeNameLotCountSql(scope.kind)](const QString& name) {
      const auto counts =
          selectRows<std::int64_t>(c, countSql, {scope.id, name},
                                   readColumns<std::int64_t>([](ColumnReader& r) { return r.get<col::Int>("lots"); }));
      return counts.empty() ? std::int64_t(0) : counts.front();
    };
    const QStringList names = pick(communities);
    if (names.isEmpty() || names.size() + 3 >= std::min(c.variableLimit(), 32766)) return std::vector<LotGridRow>{};
    std::vector<SqlValue> args{scope.id, cutoffArg(cutoff)};
    args.insert(args.end(), names.begin(), names.end());
    const QString picked =
        QStringLiteral(" AND c.community_name IN (%1)").arg(numberedParameters(3, int(names.size())));
    return selectRows<LotGridRow>(c, lotGridSql(scopeCondition(scope.kind) + picked), args, mapping);
  };
  return Query<LotGridRow>(self(), scopeReadSet(scope.kind), std::move(runner));
}

Query<LotGridRow> AppDb::getLotsForCommunity(std::int64_t communityId, std::optional<Timestamp> cutoff) const {
  return getLots({LotScope::Kind::community, communityId}, cutoff);
}

Query<LotGridRow> AppDb::getLotsForUser(std::optional<Timestamp> cutoff, std::int64_t userId) const {
  return getLots({LotScope::Kind::user, userId}, cutoff);
}

Query<LotGridRow> AppDb::getLotsForAccount(std::int64_t accountId, std::optional<Timestamp> cutoff) const {
  return getLots({LotScope::Kind::account, accountId}, cutoff);
}

Query<std::optional<std::int64_t>> AppDb::getMinStatusOverdueDays() const {
  return Query<std::optional<std::int64_t>>::fromSql(
      self(), QStringLiteral(R"(
SELECT MIN(status_overdue_days) AS _c0
FROM Division
WHERE is_user_assigned = 1 AND status_overdue_days != 0)"),
      {}, {QStringLiteral("Division")},
      readColumns<std::optional<std::int64_t>>([](ColumnReader& r) { return r.get<col::OptInt>("_c0"); }));
}

Query<JobSiteData> AppDb::getJobSiteByExternalId(QString jobSiteIdExternal) const {
  return Query<JobSiteData>::fromSql(self(),
                                     QStringLiteral("SELECT js.* FROM JobSite AS js WHERE job_site_id_external = ?1"),
                                     {jobSiteIdExternal}, {QStringLiteral("JobSite")}, jobSite_.mapping());
}

Query<LotGridConfig> AppDb::getAssignedLotGridConfigs() const {
  return Query<LotGridConfig>::fromSql(
      self(), QStringLiteral("SELECT d.lot_grid_config FROM Division AS d WHERE d.is_user_assigned = 1"), {},
      {QStringLiteral("Division")},
      readColumns<LotGridConfig>([](ColumnReader& r) { return r.get<col::LotGridConfigColumn>("lot_grid_config"); }));
}

}  // namespace veltrix::db
