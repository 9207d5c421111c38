// The global search, the task-name choices and the dashboard's stage totals.

#include "database/column_reader.h"
#include "database/organisation_queries.h"

namespace veltrix::db {

namespace {

// Each further term, when given, must match one of the lot's texts.
QString furtherLotTerm(int parameter) {
  // The same number is used at each place in the clause, so one bound value serves all six
  // comparisons. For parameter 2 every %1 becomes ?2, and a NULL bound there makes the whole
  // clause true.
  const QString p = QStringLiteral("?%1").arg(parameter);
  return QStringLiteral(R"(
AND(%1 IS NULL OR js.identifier LIKE %1 OR js.job_number LIKE %1 OR js.buyer_name LIKE %1 OR js.job_address
    LIKE %1 OR a.account_name LIKE %1 OR c.community_name LIKE %1))")
      .arg(p);
}

// Builds one SELECT for hits found by name alone. `from` must join Market under the alias m,
// because the closing condition and market_name rely on it. The constant columns fill the places
// that only lots have, keeping the twelve columns in the order of the lot SELECT, as UNION ALL
// matches columns by position.
QString namedHit(int resultType, const QString& idColumn, const QString& nameColumn, const QString& from) {
  QString sql = QStringLiteral(R"(
SELECT %1 AS result_type, %2 AS entity_id, NULL AS entity_id_external, %3 AS title, 0 AS identifier_method,
    '' AS job_address, '' AS lot, '' AS block, market_name AS subtitle1, '' AS subtitle2, '' AS subtitle3, ''
    AS subtitle4
FROM %4
WHERE(%3 LIKE ?4))")
                    .arg(resultType)
                    .arg(idColumn, nameColumn, from);
  // The first arg puts the number in both ?%1 places, the second the column: p = 2 with
  // account_name gives AND(?2 IS NULL OR(account_name LIKE ?2)).
  for (int p = 1; p <= 3; ++p) sql += QStringLiteral("AND(?%1 IS NULL OR(%2 LIKE ?%1))").arg(p).arg(nameColumn);
  return sql + QStringLiteral("AND m.is_user_assigned = 1");
}

}  // namespace

// Patterns reach LIKE as they are passed, so any wildcards must already be in them. A lot
// qualifies through its number or the main pattern, while communities and builders match by name
// only. The statement has no ORDER BY, so callers can't count on an order.
Query<SearchResult> OrganisationQueries::getMainSearchResults(std::vector<std::int64_t> lotNumbers, QString mainPattern,
                                                              std::optional<QString> pattern2,
                                                              std::optional<QString> pattern3,
                                                              std::optional<QString> pattern4) const {
  // The position here decides the parameter number: the optional patterns are ?1 to ?3 and the
  // main one is ?4. The SQL below has these numbers written in, so a value added here shifts the
  // lots' first number, 5.
  const std::vector<SqlValue> fixed{optionalArg(pattern2), optionalArg(pattern3), optionalArg(pattern4),
                                    std::move(mainPattern)};
  std::vector<SqlValue> lots;
  appendArgs(lots, lotNumbers);

  // The text depends only on how many lot numbers the slice holds; the numbers themselves are
  // bound, not written into it.
  auto sqlFor = [](const std::vector<std::vector<SqlValue>>& parts) {
    QString lotHits = QStringLiteral(R"(
SELECT 1 AS result_type, NULL AS entity_id, job_site_id_external AS entity_id_external, identifier AS title,
    identifier_method AS identifier_method, job_address AS job_address, lot AS lot, block AS block,
    community_name AS subtitle1, account_name AS subtitle2, market_name AS subtitle3, COALESCE(buyer_name,
    job_number) AS subtitle4
FROM JobSite AS js
INNER JOIN Community AS c ON c.community_id = js.community_id
INNER JOIN Market AS m ON m.market_id = c.market_id
INNER JOIN Account AS a ON a.account_id = js.account_id
WHERE m.is_user_assigned = 1
  AND(js.lot_numeric IN ()") +
                      numberedParameters(5, int(parts[0].size())) + QStringLiteral(R"(
) OR js.identifier LIKE ?4 OR js.job_number LIKE ?4 OR js.buyer_name LIKE ?4 OR js.job_address LIKE ?4 OR
    js.lot LIKE ?4 OR js.block LIKE ?4))");
    // These conditions stand outside the OR group, so a lot found by its number must still satisfy
    // every further pattern given.
    for (int p = 1; p <= 3; ++p) lotHits += furtherLotTerm(p);
    return lotHits + QStringLiteral(" UNION ALL ") +
           namedHit(2, QStringLiteral("community_id"), QStringLiteral("community_name"),
                    QStringLiteral("Community AS c INNER JOIN Market AS m ON m.market_id = c.market_id")) +
           QStringLiteral(" UNION ALL ") +
           namedHit(3, QStringLiteral("account_id"), QStringLiteral("account_name"),
                    QStringLiteral("Account AS a INNER JOIN Market AS m ON m.market_id = a.market_id"));
  };
  // One statement gives each lot, community and builder at most once; every
  // slice gives the communities, builders and pattern-matched lots again.
  auto merge = [](std::vector<SearchResult>& rows) {
    // Shared by reference because remove_if may copy its predicate, and each copy must see the
    // same keys. The first row of a key stays.
    QSet<QString> seen;
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&seen](const SearchResult& r) {
                                // The type comes first because ids of different tables can be
                                // equal: community 17 gives 2/17 and builder 17 gives 3/17. Lots
                                // carry only the external id, the others only the numeric one.
                                const QString key = QString::number(r.resultType) + QLatin1Char('/') +
                                                    (r.entityIdExternal ? *r.entityIdExternal
                                                                        : QString::number(r.entityId.value_or(0)));
                                if (seen.contains(key)) return true;
                                seen.insert(key);
                                return false;
                              }),
               rows.end());
  };

  auto mapping = readColumns<SearchResult>([](ColumnReader& r) {
    SearchResult e;
    e.resultType = r.get<col::Int>("result_type");
    // Optional because lot rows give NULL here; for communities and builders it is the external id
    // that is NULL.
    e.entityId = r.get<col::OptInt>("entity_id");
    e.entityIdExternal = r.get<col::OptText>("entity_id_external");
    e.title = r.get<col::Text>("title");
    e.identifierMethod = r.get<col::Code<IdentifierMethod>>("identifier_method");
    e.jobAddress = r.get<col::OptText>("job_address");
    e.lot = r.get<col::OptText>("lot");
    e.block = r.get<col::OptText>("block");
    e.subtitle1 = r.get<col::Text>("subtitle1");
    r.get<col::Text>("subtitle2");
    e.subtitle3 = r.get<col::Text>("subtitle3");
    // NULL for a lot with neither a buyer name nor a job number.
    e.subtitle4 = r.get<col::OptText>("subtitle4");
    return e;
  });
  return slicedSelect<SearchResult>(
      db_,
      {QStringLiteral("JobSite"), QStringLiteral("Community"), QStringLiteral("Account"), QStringLiteral("Market")},
      fixed, {lots}, sqlFor, std::move(mapping), merge);
}

// Each name comes once however many tasks share it, in no promised order.
Query<QString> OrganisationQueries::getJobSiteTaskNames() const {
  return select<QString>(QStringLiteral("SELECT DISTINCT task_name FROM JobSiteTask AS jst"), {},
                         {QStringLiteral("JobSiteTask")},
                         readColumns<QString>([](ColumnReader& r) { return r.get<col::Text>("task_name"); }));
}

// Adds up the view's rows for each market name. SUM skips NULLs but is itself NULL when a group
// has nothing else, so COALESCE turns that into 0 for the integer reads: 3, NULL and 4 give 7,
// NULL alone gives 0.
QString OrganisationQueries::lotStageTotalsSql() {
  return QStringLiteral(R"(
SELECT market_name, COALESCE(SUM(total_jobs), 0) AS total_jobs, COALESCE(SUM(foundation_total), 0) AS
    foundation_total, COALESCE(SUM(framing_total), 0) AS framing_total, COALESCE(SUM(mechanical_total), 0) AS
    mechanical_total, COALESCE(SUM(drywall_total), 0) AS drywall_total, COALESCE(SUM(install_total), 0) AS
    install_total
FROM LotStageBuilderTotals
GROUP BY market_name)");
}

Query<GetLotStageBuilderTotalsResult> OrganisationQueries::getLotStageBuilderTotals() const {
  auto mapping = readColumns<GetLotStageBuilderTotalsResult>([](ColumnReader& r) {
    GetLotStageBuilderTotalsResult e;
    e.marketName = r.get<col::Text>("market_name");
    r.get<col::Int>("total_jobs");
    e.foundationTotal = r.get<col::Int>("foundation_total");
    e.framingTotal = r.get<col::Int>("framing_total");
    e.mechanicalTotal = r.get<col::Int>("mechanical_total");
    e.drywallTotal = r.get<col::Int>("drywall_total");
    e.installTotal = r.get<col::Int>("install_total");
    return e;
  });
  // The SQL names only the view, so the tables behind it are taken from the view's own list and
  // needn't be repeated here.
  return select<GetLotStageBuilderTotalsResult>(
      lotStageTotalsSql(), {},
      QSet<QString>(lotStageBuilderTotals_.readTables().begin(), lotStageBuilderTotals_.readTables().end()),
      std::move(mapping));
}

}  // namespace veltrix::db
