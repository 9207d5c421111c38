// Team and user queries of the administration pages and the lot grid's user filter.

#include "database/column_reader.h"
#include "database/organisation_queries.h"

namespace veltrix::db {

namespace {

// The text stops inside its WHERE clause, so a caller can add either an AND condition or an ORDER
// BY. The market condition is part of the shared text: a team whose market has is_user_assigned =
// 0 appears in neither list, even when asked for by id.
const QString kTeamSelect = QStringLiteral(R"(
SELECT t.*, d.division_name, m.market_name
FROM Team AS t
INNER JOIN Market AS m ON m.market_id = t.market_id
INNER JOIN Division AS d
WHERE d.division_id = t.division_id
  AND m.is_user_assigned = 1)");

// Has to name the tables joined in kTeamSelect; a join added there needs its table added here.
const QSet<QString> kTeamTables{QStringLiteral("Division"), QStringLiteral("Market"), QStringLiteral("Team")};

// The Team columns come from t.* through the base mapping. The two names are looked up by column
// name in the joined result, so a select used with this mapping must return division_name and
// market_name.
RowMapping<TeamListData> teamMapping(const tables::Team& teams) {
  return extendingRow<TeamListData>(teams, [](TeamListData& row, const TeamData& t, ColumnReader& r) {
    VELTRIX_DB_COPY_MEMBERS(row, t, teamId, teamName, createdAt, updatedAt);
    row.divisionName = r.get<col::Text>("division_name");
    row.marketName = r.get<col::Text>("market_name");
  });
}

}  // namespace

Query<TeamListData> OrganisationQueries::getTeamListData(std::int64_t teamId) const {
  return select<TeamListData>(kTeamSelect + QStringLiteral(" AND t.team_id = ?1"), {teamId}, kTeamTables,
                              teamMapping(tables::Team(db_)));
}

Query<TeamListData> OrganisationQueries::getAvailableTeams() const {
  return select<TeamListData>(kTeamSelect + QStringLiteral(" ORDER BY d.division_name, m.market_name, t.team_name"), {},
                              kTeamTables, teamMapping(tables::Team(db_)));
}

// The join yields one row per TeamUser entry, so a team without members gives no rows. There is no
// ORDER BY, so callers can't rely on the row order.
Query<TeamUserListData> OrganisationQueries::getTeamUserList(std::int64_t teamId) const {
  auto mapping =
      extendingRow<TeamUserListData>(tables::User(db_), [](TeamUserListData& row, const UserData& u, ColumnReader& r) {
        VELTRIX_DB_COPY_MEMBERS(row, u, userId, firstName, lastName, fullName);
        // These two come from the TeamUser row: the role belongs to the membership, and one user
        // can hold different roles in two teams.
        row.teamUserId = r.get<col::Int>("team_user_id");
        row.assignmentRole = r.get<col::Code<AssignmentRole>>("assignment_role");
      });
  return select<TeamUserListData>(QStringLiteral(R"(
SELECT u.*, tu.team_user_id, tu.assignment_role
FROM User AS u
INNER JOIN TeamUser AS tu ON u.user_id = tu.user_id
WHERE tu.team_id = ?1)"),
                                  {teamId}, {QStringLiteral("TeamUser"), QStringLiteral("User")}, std::move(mapping));
}

// A user passes the division test in two ways: one of their divisions has is_user_assigned = 1, or
// they have no UserDivision row. The pattern goes to LIKE unchanged, so wildcards are the caller's
// job: "%ann%" finds "Joanna", while "ann" matches only a whole name or email.
Query<UserData> OrganisationQueries::getUserForAssignedDivision(QString pattern) const {
  return select<UserData>(QStringLiteral(R"(
SELECT u.*
FROM User AS u
WHERE(u.user_id IN (SELECT user_id FROM UserDivision WHERE division_id IN (SELECT division_id FROM Division
    WHERE is_user_assigned = 1)) OR u.user_id NOT IN (SELECT user_id FROM UserDivision))
  AND user_type != 0
  AND user_id > 100
  AND(?1 = '' OR full_name LIKE ?1 OR email LIKE ?1)
ORDER BY u.full_name)"),
                          {std::move(pattern)},
                          {QStringLiteral("User"), QStringLiteral("UserDivision"), QStringLiteral("Division")},
                          tables::User(db_).mapping());
}

// Applies the same type, id and pattern conditions as getUserForAssignedDivision but no division
// test, which is why User is the only table named.
Query<UserData> OrganisationQueries::getAllUsers(QString pattern) const {
  return select<UserData>(QStringLiteral(R"(
SELECT u.*
FROM User AS u
WHERE user_type != 0
  AND user_id > 100
  AND(?1 = '' OR full_name LIKE ?1 OR email LIKE ?1)
ORDER BY u.full_name)"),
                          {std::move(pattern)}, {QStringLiteral("User")}, tables::User(db_).mapping());
}

// The first SELECT brings in the given user even without an assignment in an assigned market.
// UNION then drops identical rows, so that user is not listed twice when the second half finds the
// same id, name and enabled flag.
Query<UserDataForLotFilter> OrganisationQueries::getUsersAssignedForAssignedMarkets(std::int64_t userId) const {
  auto mapping = readColumns<UserDataForLotFilter>([](ColumnReader& r) {
    UserDataForLotFilter e;
    e.userId = r.get<col::Int>("user_id");
    e.fullName = r.get<col::Text>("full_name");
    r.get<col::Bool>("is_enabled");
    return e;
  });
  // CommunityAssignmentUser is a view, so the set names the tables behind it (CommunityAssignment,
  // User, Team, TeamUser) along with Community and Market, which are joined here.
  return select<UserDataForLotFilter>(
      QStringLiteral(R"(
SELECT u.user_id, u.full_name, u.is_enabled
FROM User AS u
WHERE user_id = ?1
UNION SELECT DISTINCT cau.user_id, cau.full_name, cau.is_enabled
FROM CommunityAssignmentUser AS cau
INNER JOIN Community AS c ON c.community_id = cau.community_id
INNER JOIN Market AS m ON m.market_id = c.market_id
WHERE m.is_user_assigned = 1
ORDER BY full_name)"),
      {userId},
      {QStringLiteral("User"), QStringLiteral("Community"), QStringLiteral("Market"),
       QStringLiteral("CommunityAssignment"), QStringLiteral("Team"), QStringLiteral("TeamUser")},
      std::move(mapping));
}

}  // namespace veltrix::db
