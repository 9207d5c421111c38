// Community queries: communities without lots, a community's detail, builder
// links, aliases and assignments, builder pickers and the communities list.

#include "database/column_reader.h"
#include "database/organisation_queries.h"
#include "database/sql_code.h"
#include "model/assignment_role.h"

namespace veltrix::db {

namespace {

// Stops at an open WHERE, so each query appends its own condition and then kEmptyCommunityEnd. The
// inner join gives one row per linked builder: a community with two builders comes back twice, one
// with none not at all.
const QString kEmptyCommunitySelect = QStringLiteral(R"(
SELECT c.community_id, c.community_name, a.account_id, a.account_name, m.market_id, m.market_name
FROM Community AS c
INNER JOIN CommunityAccount AS ca ON c.community_id = ca.community_id
INNER JOIN Account AS a ON ca.account_id = a.account_id
INNER JOIN Market AS m ON c.market_id = m.market_id
WHERE )");
// Begins with AND, so the condition put before it must hold together as one term; a bare OR there
// would let rows skip the lot test. That test looks at the community alone, so a lot of any
// builder rules the community out.
const QString kEmptyCommunityEnd = QStringLiteral(R"(

  AND NOT EXISTS (SELECT 1 AS _c0 FROM JobSite AS js WHERE js.community_id = c.community_id)
ORDER BY c.community_name, a.account_name)");

// Shared by the three empty community queries, which differ only in their condition. The reads
// must run in the same order on every row, because ColumnReader reuses the first row's positions
// by count.
RowMapping<EmptyCommunity> emptyCommunityMapping() {
  return readColumns<EmptyCommunity>([](ColumnReader& r) {
    EmptyCommunity e;
    e.communityId = r.get<col::Int>("community_id");
    e.communityName = r.get<col::Text>("community_name");
    e.accountId = r.get<col::Int>("account_id");
    e.accountName = r.get<col::Text>("account_name");
    // The value is dropped, but the read still fails the row if the column is missing or NULL.
    r.get<col::Int>("market_id");
    e.marketName = r.get<col::Text>("market_name");
    return e;
  });
}

// Must follow the SQL above: JobSite belongs here although it appears only inside the NOT EXISTS.
const QSet<QString> kEmptyCommunityTables{QStringLiteral("Community"), QStringLiteral("Account"),
                                          QStringLiteral("Market"), QStringLiteral("CommunityAccount"),
                                          QStringLiteral("JobSite")};
// The field manager role, written as a literal in getCommunities.
static_assert(sqlCode(AssignmentRole::field) == 1);

// The tables the assignment view stands for.
const QSet<QString> kAssignmentTables{QStringLiteral("CommunityAssignment"), QStringLiteral("User"),
                                      QStringLiteral("Team"), QStringLiteral("TeamUser")};

}  // namespace

// Can return several rows for one id, one per linked builder, and none once the community has a
// lot.
Query<EmptyCommunity> OrganisationQueries::getEmptyCommunityForId(std::int64_t communityId) const {
  return select<EmptyCommunity>(kEmptyCommunitySelect + QStringLiteral("c.community_id = ?1") + kEmptyCommunityEnd,
                                {communityId}, kEmptyCommunityTables, emptyCommunityMapping());
}

// Tests membership with IN instead of a join, so a user assigned twice to a community does not
// double its rows. The set names the tables behind the CommunityAssignmentUser view, added to
// those of the shared SQL.
Query<EmptyCommunity> OrganisationQueries::getEmptyCommunitiesForUser(std::int64_t userId) const {
  return select<EmptyCommunity>(
      kEmptyCommunitySelect +
          QStringLiteral("c.community_id IN (SELECT community_id FROM CommunityAssignmentUser WHERE user_id = ?1)") +
          kEmptyCommunityEnd,
      {userId}, kEmptyCommunityTables + kAssignmentTables, emptyCommunityMapping());
}

// Filters on the joined builder, so a community shared with others yields only this builder's row.
// It still drops out when the only lots there belong to another builder.
Query<EmptyCommunity> OrganisationQueries::getEmptyCommunitiesForAccount(std::int64_t accountId) const {
  return select<EmptyCommunity>(kEmptyCommunitySelect + QStringLiteral("a.account_id = ?1") + kEmptyCommunityEnd,
                                {accountId}, kEmptyCommunityTables, emptyCommunityMapping());
}

Query<CommunityDetailData> OrganisationQueries::getCommunity(std::int64_t communityId) const {
  // Captured by value below, so the mapping does not depend on this local.
  const tables::Market market(db_);
  // extendingRow reads all Community columns first, which `c.*` supplies under their own names;
  // the lambda then reads what the SELECT adds.
  auto mapping = extendingRow<CommunityDetailData>(
      tables::Community(db_), [market](CommunityDetailData& row, const CommunityData& c, ColumnReader& r) {
        VELTRIX_DB_COPY_MEMBERS(row, c, communityId, communityName, communityStreet1, communityStreet2, communityCity,
                                communityState, communityZip, productTypes, updatedAt);
        // Looks up every column of the Market table under the prefix, so a column added to that
        // table also needs a "nested_0." alias in the SELECT. The inner join ensures a market row,
        // hence nested and not nestedOrNone.
        row.market = r.nested(market, QStringLiteral("nested_0"));
        // Both counts come from subqueries, so they need no grouping and give 0, not NULL, without
        // lots. Five lots with two completed give a total of 5 and 3 active.
        row.lotCountTotal = r.get<col::Int>("lot_count_total");
        row.lotCountActive = r.get<col::Int>("lot_count_active");
      });
  return select<CommunityDetailData>(
      QStringLiteral(
          R"(SELECT c.*,"Market"."market_id" AS "nested_0.market_id", "Market"."market_name" AS "nested_0.market_name", )"
          R"("Market"."is_user_assigned" AS "nested_0.is_user_assigned", "Market"."created_at" AS "nested_0.created_at", )"
          R"("Market"."created_by" AS "nested_0.created_by", "Market"."updated_at" AS "nested_0.updated_at", )"
          R"("Market"."updated_by" AS "nested_0.updated_by", (SELECT COUNT(1) FROM JobSite AS js WHERE js.community_id )"
          R"(= c.community_id) AS lot_count_total, (SELECT COUNT(1) FROM JobSite AS js WHERE js.community_id = )"
          R"(c.community_id AND js.job_site_completed_at IS NULL) AS lot_count_active FROM Community AS c INNER JOIN )"
          R"(Market ON Market.market_id = c.market_id WHERE c.community_id = ?1)"),
      {communityId}, {QStringLiteral("JobSite"), QStringLiteral("Community"), QStringLiteral("Market")},
      std::move(mapping));
}

// One row per builder link of the community. The link's own columns come from `ca.*`, the two
// names from the joined tables.
Query<CommunityAccountExpanded> OrganisationQueries::getCommunityAccountsForId(std::int64_t communityId) const {
  auto mapping = extendingRow<CommunityAccountExpanded>(
      tables::CommunityAccount(db_),
      [](CommunityAccountExpanded& row, const CommunityAccountData& link, ColumnReader& r) {
        VELTRIX_DB_COPY_MEMBERS(row, link, communityAccountId, communityId, accountId);
        row.communityName = r.get<col::Text>("community_name");
        row.accountName = r.get<col::Text>("account_name");
        // This is the builder's market, not the community's; it is read for the NULL check and not
        // kept.
        r.get<col::Int>("market_id");
      });
  return select<CommunityAccountExpanded>(
      QStringLiteral(R"(
SELECT ca.*, c.community_name, a.account_name, a.market_id
FROM CommunityAccount AS ca
INNER JOIN Community AS c ON c.community_id = ca.community_id
INNER JOIN Account AS a ON a.account_id = ca.account_id
WHERE ca.community_id = ?1)"),
      {communityId}, {QStringLiteral("Community"), QStringLiteral("Account"), QStringLiteral("CommunityAccount")},
      std::move(mapping));
}

Query<CommunityAliasData> OrganisationQueries::getCommunityAliasesForId(std::int64_t communityId) const {
  return select<CommunityAliasData>(
      QStringLiteral("SELECT * FROM CommunityAlias WHERE community_id = ?1 ORDER BY alias_name"), {communityId},
      {QStringLiteral("CommunityAlias")}, tables::CommunityAlias(db_).mapping());
}

// Reads the view with every role included, and has no ORDER BY, so callers cannot count on a row
// order.
Query<CommunityAssignmentUserData> OrganisationQueries::getCommunityAssignmentsForId(std::int64_t communityId) const {
  return select<CommunityAssignmentUserData>(
      QStringLiteral("SELECT * FROM CommunityAssignmentUser WHERE community_id = ?1"), {communityId}, kAssignmentTables,
      communityAssignmentUser_.mapping());
}

// Selects only `a.*`, which keeps the link's columns out of the Account mapping. The row order is
// not defined.
Query<AccountData> OrganisationQueries::getAccountsForCommunity(std::int64_t communityId) const {
  return select<AccountData>(QStringLiteral(R"(
SELECT a.*
FROM CommunityAccount AS ca
INNER JOIN Account AS a ON a.account_id = ca.account_id
WHERE ca.community_id = ?1)"),
                             {communityId}, {QStringLiteral("CommunityAccount"), QStringLiteral("Account")},
                             tables::Account(db_).mapping());
}

// Offers builders from the community's market that are not linked to it yet. An unknown id makes
// the market subquery NULL, so nothing matches. The pattern goes to LIKE as given, so the caller
// adds the wildcards: "Oak" finds only that whole name, "%Oak%" also finds "Oak Ridge". An empty
// pattern matches every name.
Query<AccountData> OrganisationQueries::searchAccountsForCommunity(std::int64_t communityId, QString pattern) const {
  return select<AccountData>(
      QStringLiteral(R"(
SELECT a.*
FROM Account AS a
WHERE account_id NOT IN (SELECT account_id FROM CommunityAccount WHERE community_id = ?1)
  AND market_id = (SELECT market_id FROM Community WHERE community_id = ?1)
  AND(?2 = '' OR account_name LIKE ?2))"),
      {communityId, std::move(pattern)},
      {QStringLiteral("Account"), QStringLiteral("CommunityAccount"), QStringLiteral("Community")},
      tables::Account(db_).mapping());
}

// With no community, ?1 is bound as NULL and switches that filter off, but a builder still needs
// at least one community link and a market with is_user_assigned = 1. Inside the subquery `a` is
// the outer Account row, so the market tested is the builder's own. IN keeps a builder with many
// links to one row.
Query<AccountData> OrganisationQueries::searchAccountForCommunity(std::optional<std::int64_t> communityId,
                                                                  QString pattern) const {
  return select<AccountData>(QStringLiteral(R"(
SELECT a.*
FROM Account AS a
WHERE account_id IN (SELECT account_id FROM CommunityAccount AS ca INNER JOIN Community AS c ON
    ca.community_id = c.community_id INNER JOIN Market AS m ON m.market_id = a.market_id WHERE(?1 IS NULL OR
    c.community_id = ?1)AND m.is_user_assigned = 1)
  AND(?2 = '' OR a.account_name LIKE ?2)
ORDER BY a.account_name)"),
                             {optionalArg(communityId), std::move(pattern)},
                             {QStringLiteral("Account"), QStringLiteral("CommunityAccount"),
                              QStringLiteral("Community"), QStringLiteral("Market")},
                             tables::Account(db_).mapping());
}

// The lots counted are this builder's only, as the account test sits in the join's ON; in the
// WHERE it would drop communities without such lots. An unmatched community still has one joined
// row full of NULLs, which would pass for an uncompleted lot, so the CASE checks the lot id first.
// Three lots with one completed give 2 active and 3 in total.
Query<GetCommunitiesForAccountResult> OrganisationQueries::getCommunitiesForAccount(std::int64_t accountId) const {
  auto mapping = readColumns<GetCommunitiesForAccountResult>([](ColumnReader& r) {
    GetCommunitiesForAccountResult e;
    e.communityId = r.get<col::Int>("community_id");
    e.communityName = r.get<col::Text>("community_name");
    e.lotCountActive = r.get<col::Int>("lot_count_active");
    e.lotCountTotal = r.get<col::Int>("lot_count_total");
    return e;
  });
  // The left join keeps a community where the builder has no lot (counted 0).
  return select<GetCommunitiesForAccountResult>(
      QStringLiteral(R"(
SELECT c.community_id, c.community_name, COALESCE(SUM(CASE WHEN js.job_site_id_external IS NOT NULL AND
    js.job_site_completed_at IS NULL THEN 1 ELSE 0 END), 0) AS lot_count_active,
    COUNT(js.job_site_id_external) AS lot_count_total
FROM Community AS c
INNER JOIN CommunityAccount AS ca ON c.community_id = ca.community_id
LEFT JOIN JobSite AS js ON c.community_id = js.community_id
  AND js.account_id = ?1
WHERE ca.account_id = ?1
GROUP BY c.community_id, c.community_name
ORDER BY c.community_name COLLATE NOCASE ASC)"),
      {accountId}, {QStringLiteral("Community"), QStringLiteral("JobSite"), QStringLiteral("CommunityAccount")},
      std::move(mapping));
}

// Lots are counted in subqueries because the two left joins multiply rows: 10 lots and 2 field
// managers make 20 rows per community. DISTINCT brings the names back to 2, though managers with
// the same full name merge into one. The role test stays in the ON so that communities without a
// manager remain, with NULL names.
Query<CommunityListData> OrganisationQueries::getCommunities() const {
  auto mapping = readColumns<CommunityListData>([](ColumnReader& r) {
    CommunityListData e;
    e.communityId = r.get<col::Int>("community_id");
    e.communityName = r.get<col::Text>("community_name");
    e.marketName = r.get<col::Text>("market_name");
    e.lotCountTotal = r.get<col::Int>("lot_count_total");
    // Neither count is kept. They need not add up to the total, since an uncompleted lot with
    // foundation_status 0 is in neither: 10 lots, 4 completed and 1 such lot, give 5 and 4.
    r.get<col::Int>("lot_in_progress_count");
    r.get<col::Int>("lot_complete_count");
    e.fieldManagerNames = r.get<col::OptText>("field_manager_names");
    return e;
  });
  return select<CommunityListData>(
      QStringLiteral(R"(
SELECT c.community_id, c.community_name, m.market_name, COALESCE((SELECT SUM(1) FROM JobSite AS jj WHERE
    jj.community_id = c.community_id), 0) AS lot_count_total, COALESCE((SELECT SUM(1) FROM JobSite AS jj
    WHERE jj.community_id = c.community_id AND jj.job_site_completed_at IS NULL AND jj.foundation_status <>
    0), 0) AS lot_in_progress_count, COALESCE((SELECT SUM(1) FROM JobSite AS jj WHERE jj.community_id =
    c.community_id AND jj.job_site_completed_at IS NOT NULL), 0) AS lot_complete_count, group_concat(DISTINCT
    full_name) AS field_manager_names
FROM Community AS c
INNER JOIN Market AS m ON c.market_id = m.market_id
LEFT JOIN JobSite AS j ON c.community_id = j.community_id
LEFT JOIN CommunityAssignmentUser AS cafm ON cafm.community_id = c.community_id
  AND cafm.assignment_role = 1
WHERE m.is_user_assigned = 1
GROUP BY c.community_id, c.community_name, m.market_name
ORDER BY c.community_name)"),
      {},
      QSet<QString>{QStringLiteral("Community"), QStringLiteral("Market"), QStringLiteral("JobSite")} +
          kAssignmentTables,
      std::move(mapping));
}

// Mirrors searchAccountForCommunity: no account means any builder. The market checked is that of
// the linked builder, not the community's own, and IN returns a community once however many
// builders match.
Query<CommunityData> OrganisationQueries::searchCommunityForAccount(std::optional<std::int64_t> accountId,
                                                                    QString pattern) const {
  return select<CommunityData>(QStringLiteral(R"(
SELECT c.*
FROM Community AS c
WHERE c.community_id IN (SELECT community_id FROM CommunityAccount AS ca INNER JOIN Account AS a ON
    a.account_id = ca.account_id INNER JOIN Market AS m ON m.market_id = a.market_id WHERE(?1 IS NULL OR
    a.account_id = ?1)AND m.is_user_assigned = 1)
  AND(?2 = '' OR c.community_name LIKE ?2)
ORDER BY c.community_name)"),
                               {optionalArg(accountId), std::move(pattern)},
                               {QStringLiteral("Community"), QStringLiteral("CommunityAccount"),
                                QStringLiteral("Account"), QStringLiteral("Market")},
                               tables::Community(db_).mapping());
}

// The arguments are bound in the opposite order to the parameters: ?1 is the market name, ?2 the
// pattern. The market name must match exactly, while the pattern follows LIKE. Unlike the searches
// above, this does not test is_user_assigned.
Query<CommunityData> OrganisationQueries::getCommunitiesForMarketName(QString pattern, QString marketName) const {
  return select<CommunityData>(QStringLiteral(R"(
SELECT c.*
FROM Community AS c
INNER JOIN Market AS m ON c.market_id = m.market_id
WHERE m.market_name = ?1
  AND(?2 = '' OR c.community_name LIKE ?2)
ORDER BY community_name)"),
                               {std::move(marketName), std::move(pattern)},
                               {QStringLiteral("Community"), QStringLiteral("Market")},
                               tables::Community(db_).mapping());
}

}  // namespace veltrix::db
