// Builder, national builder, division and market queries.

#include "database/column_reader.h"
#include "database/organisation_queries.h"

namespace veltrix::db {

namespace {

// Shared by the two queries that select this column, so both must return it under exactly this
// name. The stored code is turned into the enum by the column type.
RowMapping<IdentifierMethod> identifierMethodMapping() {
  return readColumns<IdentifierMethod>(
      [](ColumnReader& r) { return r.get<col::Code<IdentifierMethod>>("default_identifier_method"); });
}

RowMapping<std::int64_t> accountIdMapping() {
  return readColumns<std::int64_t>([](ColumnReader& r) { return r.get<col::Int>("account_id"); });
}

// A market's name (its whole row is read) and one integer selected after it.
template <typename T>
RowMapping<T> marketNameAnd(const tables::Market& markets, const char* column, std::int64_t T::*field) {
  // The lambda keeps its own copy of the table description, because the mapping outlives this
  // call. The column name is kept as a bare pointer, so callers must pass a string literal or
  // other text that lasts as long. T needs a marketName member, and the query must select the
  // whole market row as well as the named column.
  return readColumns<T>([markets, column, field](ColumnReader& r) {
    T e;
    e.marketName = r.nested(markets).marketName;
    e.*field = r.get<col::Int>(column);
    return e;
  });
}

}  // namespace

// --- builders

Query<AccountListData> OrganisationQueries::getAccounts() const {
  auto mapping = readColumns<AccountListData>([](ColumnReader& r) {
    AccountListData e;
    e.accountId = r.get<col::Int>("account_id");
    // Read from the row but not passed on in the result.
    r.get<col::Int>("market_id");
    e.accountName = r.get<col::Text>("account_name");
    e.marketName = r.get<col::Text>("market_name");
    e.communityCount = r.get<col::Int>("community_count");
    e.lotCountTotal = r.get<col::Int>("lot_count_total");
    e.divisionNames = r.get<col::OptText>("division_names");
    return e;
  });
  // The two counts are subqueries because the division joins repeat a builder's row once per link:
  // with 3 divisions and 5 lots, a joined count would give 15. The left joins keep builders
  // without a division, whose division_names is then NULL, hence the optional text. group_concat
  // with DISTINCT takes no separator of its own in SQLite, so the names are joined by plain
  // commas.
  return select<AccountListData>(
      QStringLiteral(R"(
SELECT a.account_id, a.market_id, a.account_name, m.market_name, (SELECT COUNT(1) FROM CommunityAccount WHERE
    account_id = a.account_id) AS community_count, (SELECT COUNT(1) FROM JobSite WHERE account_id =
    a.account_id) AS lot_count_total, group_concat(DISTINCT division_name) AS division_names
FROM Account AS a
INNER JOIN Market AS m ON m.market_id = a.market_id
LEFT JOIN DivisionAccountConfig AS dac ON dac.account_id = a.account_id
LEFT JOIN Division AS d ON d.division_id = dac.division_id
WHERE m.is_user_assigned = 1
GROUP BY a.account_id, a.market_id, a.account_name, m.market_name
ORDER BY a.account_name)"),
      {},
      {QStringLiteral("Account"), QStringLiteral("Market"), QStringLiteral("CommunityAccount"),
       QStringLiteral("JobSite"), QStringLiteral("Division"), QStringLiteral("DivisionAccountConfig")},
      std::move(mapping));
}

// Reads one builder with its market name, counts and, where linked, its master record. An unknown
// id gives no row, and so does a builder whose market row is absent, because Market is an inner
// join.
Query<AccountExpanded> OrganisationQueries::getAccount(std::int64_t accountId) const {
  const tables::AccountMaster masters(db_);
  auto mapping = readColumns<AccountExpanded>([masters](ColumnReader& r) {
    AccountExpanded e;
    e.accountId = r.get<col::Int>("account_id");
    e.accountName = r.get<col::Text>("account_name");
    e.noteEmailRecipients = r.get<col::TextList>("note_email_recipients");
    e.marketId = r.get<col::Int>("market_id");
    r.get<col::IsoTime>("created_at");
    e.updatedAt = r.get<col::IsoTime>("updated_at");
    e.marketName = r.get<col::Text>("market_name");
    e.lotCountTotal = r.get<col::Int>("lot_count_total");
    e.lotCountActive = r.get<col::Int>("lot_count_active");
    e.communityCount = r.get<col::Int>("community_count");
    // The left join leaves the "nested_0." columns NULL when the builder has no master record, and
    // the result then holds none. The prefix here must match the column aliases in the statement,
    // which also keep the master's created_at and updated_at apart from the builder's.
    e.accountMaster = r.nestedOrNone(masters, QStringLiteral("nested_0"));
    return e;
  });
  // The one bound id serves all four uses of ?1. A lot counts as active while its
  // job_site_completed_at is NULL, so lot_count_active is never above lot_count_total.
  return select<AccountExpanded>(
      QStringLiteral(
          R"(SELECT a.account_id, a.account_name, a.note_email_recipients, a.market_id, a.created_at, a.updated_at, )"
          R"(m.market_name, (SELECT count(1) FROM JobSite AS js WHERE js.account_id = ?1) AS lot_count_total, (SELECT )"
          R"(count(1) FROM JobSite AS js WHERE js.account_id = ?1 AND js.job_site_completed_at IS NULL) AS )"
          R"(lot_count_active, (SELECT count(1) FROM CommunityAccount WHERE account_id = ?1) AS community_count,)"
          R"("am"."account_master_id" AS "nested_0.account_master_id", "am"."account_master_name" AS )"
          R"("nested_0.account_master_name", "am"."created_at" AS "nested_0.created_at", "am"."created_by" AS )"
          R"("nested_0.created_by", "am"."updated_at" AS "nested_0.updated_at", "am"."updated_by" AS )"
          R"("nested_0.updated_by" FROM Account AS a INNER JOIN Market AS m ON m.market_id = a.market_id LEFT JOIN )"
          R"(AccountMaster AS am ON am.account_master_id = a.account_master_id WHERE a.account_id = ?1)"),
      {accountId},
      {QStringLiteral("Account"), QStringLiteral("Market"), QStringLiteral("JobSite"),
       QStringLiteral("CommunityAccount"), QStringLiteral("AccountMaster")},
      std::move(mapping));
}

// Does not look at whether the market is assigned to the user, unlike getAccountDataForMarkets,
// which returns builders of assigned markets only.
Query<AccountData> OrganisationQueries::getAccountDataForMarket(std::int64_t marketId) const {
  return select<AccountData>(
      QStringLiteral("SELECT a.* FROM Account AS a WHERE a.market_id = ?1 ORDER BY a.account_name"), {marketId},
      {QStringLiteral("Account")}, tables::Account(db_).mapping());
}

Query<AccountData> OrganisationQueries::getAccountDataForMarkets(std::vector<std::int64_t> marketIds) const {
  std::vector<SqlValue> markets;
  appendArgs(markets, marketIds);
  // Called with the part of the market list that goes into one statement; the parameter numbers
  // start at 1 and run to the size of that part.
  auto sqlFor = [](const std::vector<std::vector<SqlValue>>& parts) {
    return QStringLiteral(R"(
SELECT a.*
FROM Account AS a
INNER JOIN Market AS m ON m.market_id = a.market_id
WHERE a.market_id IN ()") +
           numberedParameters(1, int(parts[0].size())) +
           QStringLiteral(") AND m.is_user_assigned = 1 ORDER BY a.account_name");
  };
  // A builder has one market, so the slices' rows only need sorting again.
  auto merge = [](std::vector<AccountData>& rows) {
    // ORDER BY sorts within one statement only. If one slice returns A and D and the next returns
    // B, the joined rows run A, D, B until this sort puts B second. textSortsBefore has to order
    // names as the statement does, or the order would depend on how the list was cut.
    std::stable_sort(rows.begin(), rows.end(), [](const AccountData& a, const AccountData& b) {
      return textSortsBefore(a.accountName, b.accountName);
    });
  };
  return slicedSelect<AccountData>(db_, {QStringLiteral("Account"), QStringLiteral("Market")}, {}, {markets}, sqlFor,
                                   tables::Account(db_).mapping(), merge);
}

// The caller supplies the wildcards: "%oak%" finds the text anywhere, while "oak" matches only a
// name equal to it, ignoring ASCII case as LIKE does. An empty pattern switches the filter off and
// returns every master record.
Query<AccountMasterData> OrganisationQueries::searchAccountMaster(QString pattern) const {
  return select<AccountMasterData>(QStringLiteral(R"(
SELECT am.*
FROM AccountMaster AS am
WHERE(?1 = '' OR account_master_name LIKE ?1)
ORDER BY am.account_master_name)"),
                                   {std::move(pattern)}, {QStringLiteral("AccountMaster")},
                                   tables::AccountMaster(db_).mapping());
}

// Takes the same kind of pattern as searchAccountMaster, within one market. The statement sets no
// order, so a caller that needs one must sort the rows.
Query<AccountData> OrganisationQueries::searchMarketAccounts(QString pattern, std::int64_t marketId) const {
  return select<AccountData>(
      QStringLiteral("SELECT a.* FROM Account AS a WHERE(?1 = '' OR account_name LIKE ?1)AND a.market_id = ?2"),
      {std::move(pattern), marketId}, {QStringLiteral("Account")}, tables::Account(db_).mapping());
}

// Finds builders that share a name with the given ones across the given markets. If builder 7 in
// market 1 and builder 12 in market 2 have the same name, asking for 7 with markets 1 and 2
// returns both ids. A given builder is itself returned only when its own market is in the list and
// assigned to the user.
Query<std::int64_t> OrganisationQueries::getAllRelatedBulderIds(std::vector<std::int64_t> builderIds,
                                                                std::vector<std::int64_t> marketIds) const {
  std::vector<SqlValue> markets, builders;
  appendArgs(markets, marketIds);
  appendArgs(builders, builderIds);
  auto sqlFor = [](const std::vector<std::vector<SqlValue>>& parts) {
    // The builder list is numbered after the market list: with 2 markets and 3 builders, the
    // markets take parameters 1 and 2 and the builders 3 to 5. parts[0] and parts[1] follow the
    // order in which the lists are handed to slicedSelect, so the two must change together.
    const int m = int(parts[0].size());
    return QStringLiteral(R"(
SELECT a.account_id
FROM Account AS a
INNER JOIN Market AS m ON m.market_id = a.market_id
WHERE a.market_id IN ()") +
           numberedParameters(1, m) + QStringLiteral(R"(
) AND m.is_user_assigned = 1 AND a.account_name IN (SELECT account_name
FROM Account
WHERE account_id IN ()") +
           numberedParameters(m + 1, int(parts[1].size())) + QStringLiteral("))");
  };
  // One statement names each builder once; slices of the builder list may name it again.
  auto merge = [](std::vector<std::int64_t>& ids) {
    // Two given builders with the same name can fall into different slices, and each slice then
    // returns the same ids. The first occurrence is kept, in its place. The set is captured by
    // reference because remove_if may copy its predicate, and all copies must share what was seen.
    QSet<std::int64_t> seen;
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&seen](std::int64_t id) {
                               if (seen.contains(id)) return true;
                               seen.insert(id);
                               return false;
                             }),
              ids.end());
  };
  return slicedSelect<std::int64_t>(db_, {QStringLiteral("Account"), QStringLiteral("Market")}, {}, {markets, builders},
                                    sqlFor, accountIdMapping(), merge);
}

// --- divisions

Query<DivisionAccountConfigExpanded> OrganisationQueries::getDivisionsForAccount(std::int64_t accountId) const {
  // Gives one row for each link between the builder and a division, with the builder's name
  // repeated in each. The link's own name and the division id are read but not passed on.
  auto mapping = readColumns<DivisionAccountConfigExpanded>([](ColumnReader& r) {
    DivisionAccountConfigExpanded e;
    e.divisionAccountConfigId = r.get<col::Int>("division_account_config_id");
    r.get<col::Text>("division_account_name");
    e.accountId = r.get<col::Int>("account_id");
    r.get<col::Int>("division_id");
    e.divisionName = r.get<col::Text>("division_name");
    e.accountName = r.get<col::Text>("account_name");
    return e;
  });
  return select<DivisionAccountConfigExpanded>(
      QStringLiteral(R"(
SELECT dac.division_account_config_id, dac.division_account_name, dac.account_id, d.division_id,
    d.division_name, a.account_name
FROM DivisionAccountConfig AS dac
INNER JOIN Division AS d ON d.division_id = dac.division_id
INNER JOIN Account AS a ON a.account_id = dac.account_id
WHERE dac.account_id = ?1)"),
      {accountId}, {QStringLiteral("DivisionAccountConfig"), QStringLiteral("Division"), QStringLiteral("Account")},
      std::move(mapping));
}

// Goes from the builder to its market, from there to the divisions working in that market, and
// leaves out those already linked. If divisions 1, 2 and 3 work there and 2 is linked, 1 and 3
// remain, provided they are assigned to the user. An unknown builder gives no rows.
// is_user_assigned has no table prefix, so joining Market, which has the same column, would make
// it ambiguous.
Query<DivisionData> OrganisationQueries::getDivisionsNotLinkedForAccount(std::int64_t accountId) const {
  return select<DivisionData>(QStringLiteral(R"(
SELECT d.*
FROM Division AS d
INNER JOIN Account AS a ON a.account_id = ?1
INNER JOIN DivisionMarket AS dm ON d.division_id = dm.division_id
  AND dm.market_id = a.market_id
WHERE d.division_id NOT IN (SELECT division_id FROM DivisionAccountConfig WHERE account_id = ?1)
  AND is_user_assigned = 1
ORDER BY d.division_name)"),
                              {accountId},
                              {QStringLiteral("Division"), QStringLiteral("Account"), QStringLiteral("DivisionMarket"),
                               QStringLiteral("DivisionAccountConfig")},
                              tables::Division(db_).mapping());
}

// MAX without GROUP BY returns one row even when the builder has no divisions, with NULL as its
// value. The result is therefore one optional number, not an empty list.
Query<std::optional<std::int64_t>> OrganisationQueries::getMaxLotPadLengthForAccount(std::int64_t accountId) const {
  return select<std::optional<std::int64_t>>(
      QStringLiteral(R"(
SELECT MAX(d.default_lot_pad_length) AS _c0
FROM DivisionAccountConfig AS dac
INNER JOIN Division AS d ON d.division_id = dac.division_id
WHERE account_id = ?1)"),
      {accountId}, {QStringLiteral("Division"), QStringLiteral("DivisionAccountConfig")},
      readColumns<std::optional<std::int64_t>>([](ColumnReader& r) { return r.get<col::OptInt>("_c0"); }));
}

// Returns one row per different method, not per division: three assigned divisions using two
// methods give two rows.
Query<IdentifierMethod> OrganisationQueries::getDistinctAssignedIdentifierMethod() const {
  return select<IdentifierMethod>(
      QStringLiteral("SELECT DISTINCT default_identifier_method FROM Division WHERE is_user_assigned = 1"), {},
      {QStringLiteral("Division")}, identifierMethodMapping());
}

// Returns one row per linked division, so the same method can appear more than once; a builder
// without links gives no rows.
Query<IdentifierMethod> OrganisationQueries::getIdentifierMethodForAccount(std::int64_t accountId) const {
  return select<IdentifierMethod>(QStringLiteral(R"(
SELECT d.default_identifier_method
FROM DivisionAccountConfig AS dac
INNER JOIN Division AS d ON d.division_id = dac.division_id
WHERE account_id = ?1)"),
                                  {accountId}, {QStringLiteral("Division"), QStringLiteral("DivisionAccountConfig")},
                                  identifierMethodMapping());
}

// Tries the builder's linked divisions first, then the divisions assigned to the user, and falls
// back to lotBlock when neither gives a row. The second query is started through this object after
// the first wait, so the OrganisationQueries object must live until the task completes. The
// account is taken by value and stays valid across the waits.
QCoro::Task<IdentifierMethod> OrganisationQueries::getDefaultIdentifierMethod(
    std::optional<AccountData> account) const {
  if (account) {
    // A builder linked to several divisions takes its first link's method
    // rather than failing the dialog that asks.
    auto linkedTask = getIdentifierMethodForAccount(account->accountId).get();
    const std::vector<IdentifierMethod> linked = co_await std::move(linkedTask);
    if (!linked.empty()) co_return linked.front();
  }
  auto assignedTask = getDistinctAssignedIdentifierMethod().get();
  const std::vector<IdentifierMethod> assigned = co_await std::move(assignedTask);
  if (!assigned.empty()) co_return assigned.front();
  co_return IdentifierMethod::lotBlock;
}

// An unknown division gives no row here, not a default configuration.
Query<LotGridConfig> OrganisationQueries::getDivisionLotGridConfig(std::int64_t divisionId) const {
  return select<LotGridConfig>(
      QStringLiteral("SELECT d.lot_grid_config FROM Division AS d WHERE d.division_id = ?1"), {divisionId},
      {QStringLiteral("Division")},
      readColumns<LotGridConfig>([](ColumnReader& r) { return r.get<col::LotGridConfigColumn>("lot_grid_config"); }));
}

Query<DivisionData> OrganisationQueries::getDivisionsAssigned() const {
  return select<DivisionData>(
      QStringLiteral("SELECT d.* FROM Division AS d WHERE is_user_assigned = 1 ORDER BY d.division_name"), {},
      {QStringLiteral("Division")}, tables::Division(db_).mapping());
}

// --- markets

Query<MarketData> OrganisationQueries::getMarketsAssigned() const {
  return select<MarketData>(
      QStringLiteral("SELECT m.* FROM Market AS m WHERE is_user_assigned = 1 ORDER BY m.market_name"), {},
      {QStringLiteral("Market")}, tables::Market(db_).mapping());
}

Query<MarketData> OrganisationQueries::searchAssignedMarkets(QString pattern) const {
  return select<MarketData>(
      QStringLiteral("SELECT m.* FROM Market AS m WHERE(?1 = '' OR market_name LIKE ?1)AND is_user_assigned = 1"),
      {std::move(pattern)}, {QStringLiteral("Market")}, tables::Market(db_).mapping());
}

// Gives one row per link between a division and a market, so a division in three assigned markets
// appears three times. Both ends must be assigned to the user; a link with only one assigned end
// is left out.
Query<DivisionMarketSearch> OrganisationQueries::getDivisionMarketsAssigned() const {
  auto mapping = readColumns<DivisionMarketSearch>([](ColumnReader& r) {
    DivisionMarketSearch e;
    e.divisionId = r.get<col::Int>("division_id");
    e.divisionName = r.get<col::Text>("division_name");
    e.marketId = r.get<col::Int>("market_id");
    e.marketName = r.get<col::Text>("market_name");
    return e;
  });
  return select<DivisionMarketSearch>(
      QStringLiteral(R"(
SELECT d.division_id, d.division_name, m.market_id, m.market_name
FROM Division AS d
INNER JOIN DivisionMarket AS dm ON dm.division_id = d.division_id
INNER JOIN Market AS m ON m.market_id = dm.market_id
WHERE d.is_user_assigned = 1
  AND m.is_user_assigned = 1)"),
      {}, {QStringLiteral("Division"), QStringLiteral("Market"), QStringLiteral("DivisionMarket")}, std::move(mapping));
}

// Returns the division's markets whether or not they are assigned to the user.
Query<MarketData> OrganisationQueries::getMarketDataForDivision(std::int64_t divisionId) const {
  return select<MarketData>(QStringLiteral(R"(
SELECT m.*
FROM Market AS m
INNER JOIN DivisionMarket AS dm ON dm.market_id = m.market_id
WHERE dm.division_id = ?1
ORDER BY market_name)"),
                            {divisionId}, {QStringLiteral("Market"), QStringLiteral("DivisionMarket")},
                            tables::Market(db_).mapping());
}

// Lists the same markets as getMarketDataForDivision, but each row carries the id of the link row,
// which identifies the pairing and not the market.
Query<DivisionMarketExpanded> OrganisationQueries::getMarketsForDivision(std::int64_t divisionId) const {
  return select<DivisionMarketExpanded>(
      QStringLiteral(R"(
SELECT m.*, dm.division_market_id
FROM Market AS m
INNER JOIN DivisionMarket AS dm ON dm.market_id = m.market_id
WHERE division_id = ?1
ORDER BY market_name)"),
      {divisionId}, {QStringLiteral("DivisionMarket"), QStringLiteral("Market")},
      marketNameAnd(tables::Market(db_), "division_market_id", &DivisionMarketExpanded::divisionMarketId));
}

// The flag is bound as 0 or 1: with 0 the first test is true for every row, with 1 only assigned
// markets pass. The count is a subquery, so a market without divisions stays in the list with a
// count of 0.
Query<MarketListData> OrganisationQueries::getMarketList(bool assignedOnly) const {
  return select<MarketListData>(QStringLiteral(R"(
SELECT m.*, (SELECT COUNT(1) FROM DivisionMarket AS dm WHERE dm.market_id = m.market_id) AS division_count
FROM Market AS m
WHERE ?1 = 0 OR(?1 = 1 AND m.is_user_assigned = 1)
ORDER BY market_name)"),
                                {std::int64_t(assignedOnly ? 1 : 0)},
                                {QStringLiteral("DivisionMarket"), QStringLiteral("Market")},
                                marketNameAnd(tables::Market(db_), "division_count", &MarketListData::divisionCount));
}

// The counterpart of getMarketsForDivision: markets that have no link row for this division. The
// parameters are numbered in binding order, the division as ?1 and the flag as ?2, although the
// function takes them the other way round.
Query<MarketData> OrganisationQueries::getMarketsNotLinkedForDivision(bool assignedOnly,
                                                                      std::int64_t divisionId) const {
  return select<MarketData>(QStringLiteral(R"(
SELECT m.*
FROM Market AS m
WHERE market_id NOT IN (SELECT market_id FROM DivisionMarket WHERE division_id = ?1)
  AND(?2 = 0 OR(?2 = 1 AND m.is_user_assigned = 1))
ORDER BY market_name)"),
                            {divisionId, std::int64_t(assignedOnly ? 1 : 0)},
                            {QStringLiteral("Market"), QStringLiteral("DivisionMarket")},
                            tables::Market(db_).mapping());
}

}  // namespace veltrix::db
