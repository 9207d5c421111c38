/*
 * Builds companion objects from a few arguments and returns them by value, without touching a
 * database. Columns that no argument covers stay unset unless a fixed value is given here, and a
 * test can still change the returned object before storing it. Ids that point to other rows are
 * copied unchecked, so where the schema has a foreign key, the row pointed to must be stored
 * first.
 */
#pragma once
// Rows of the common tables as the tests store them: each filled enough for
// its table's required columns, with names the tests can read. Fixtures
// stamp the audit columns their own way and store the rows.

#include <QString>

#include <cstdint>

#include "database/app_db.h"

namespace veltrix::db::testing::rows {

// The username and email are derived from the id, so users with different ids differ in both; id 7
// gives the username "user7".
inline UserCompanion user(std::int64_t id, const QString& first, const QString& last,
                          UserType type = UserType::internal, bool enabled = true) {
  UserCompanion c;
  c.userId = id;
  c.userType = type;
  c.username = QStringLiteral("user%1").arg(id);
  c.email = QStringLiteral("user%1@example.com").arg(id);
  c.firstName = first;
  c.lastName = last;
  // The full name is a value of its own, so a test that changes the first or last name afterwards
  // must set this as well.
  c.fullName = first + QLatin1Char(' ') + last;
  c.isEnabled = enabled;
  return c;
}

// Assigned unless told otherwise. A default market exists only while exactly one is assigned, so
// tests of it must pass false for the others.
inline MarketCompanion market(std::int64_t id, const QString& name, bool assigned = true) {
  MarketCompanion c;
  c.marketId = id;
  c.marketName = name;
  c.isUserAssigned = assigned;
  return c;
}

inline CommunityCompanion community(std::int64_t id, std::int64_t marketId, const QString& name) {
  CommunityCompanion c;
  c.communityId = id;
  c.marketId = marketId;
  c.communityName = name;
  return c;
}

inline AccountCompanion account(std::int64_t id, std::int64_t marketId, const QString& name) {
  AccountCompanion c;
  c.accountId = id;
  c.marketId = marketId;
  c.accountName = name;
  return c;
}

inline DivisionCompanion division(std::int64_t id, const QString& name, bool assigned = true,
                                  std::int64_t overdueDays = 14) {
  DivisionCompanion c;
  c.divisionId = id;
  c.divisionName = name;
  // The naming method and the grid configuration are the same for each division made here; a test
  // that needs others sets them on the result.
  c.defaultIdentifierMethod = IdentifierMethod::lotBlock;
  c.lotGridConfig = LotGridConfig();
  c.statusOverdueDays = overdueDays;
  c.isUserAssigned = assigned;
  return c;
}

inline DivisionMarketCompanion divisionMarket(std::int64_t id, std::int64_t divisionId, std::int64_t marketId) {
  DivisionMarketCompanion c;
  c.divisionMarketId = id;
  c.divisionId = divisionId;
  c.marketId = marketId;
  return c;
}

inline TeamCompanion team(std::int64_t id, std::int64_t divisionId, std::int64_t marketId, const QString& name) {
  TeamCompanion c;
  c.teamId = id;
  c.divisionId = divisionId;
  c.marketId = marketId;
  c.teamName = name;
  return c;
}

inline TeamUserCompanion teamUser(std::int64_t id, std::int64_t teamId, std::int64_t userId,
                                  AssignmentRole role = AssignmentRole::field) {
  TeamUserCompanion c;
  c.teamUserId = id;
  c.teamId = teamId;
  c.userId = userId;
  c.assignmentRole = role;
  return c;
}

// Nothing here checks that entityId suits the given type.
inline CommunityAssignmentCompanion assignment(std::int64_t id, std::int64_t communityId, std::int64_t entityId,
                                               AssignmentType type, AssignmentRole role) {
  CommunityAssignmentCompanion c;
  c.communityAssignmentId = id;
  c.communityId = communityId;
  c.assignedEntityId = entityId;
  c.assignmentType = type;
  c.assignmentRole = role;
  return c;
}

inline CommunityAliasCompanion alias(std::int64_t id, std::int64_t communityId, const QString& name) {
  CommunityAliasCompanion c;
  c.communityAliasId = id;
  c.communityId = communityId;
  c.aliasName = name;
  return c;
}

}  // namespace veltrix::db::testing::rows
