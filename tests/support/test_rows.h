/*
 * Builds companion values for the common tables and stores nothing itself. The caller picks every
 * id, and rows are tied together by passing the same id again: the id given to market() goes into
 * community(), account() or team() as marketId. Nothing here checks that the other row exists.
 * Fields not named in an initializer keep the companion's own defaults.
 */
#pragma once
// Rows of the common tables as the tests store them: each filled enough for
// its table's required columns, with names the tests can read. Fixtures
// stamp the audit columns their own way and store the rows.

#include <QString>

#include <cstdint>

#include "database/app_db.h"

namespace veltrix::db::testing::rows {

// The id makes username and email differ from user to user: id 7 gives the username "user7". The
// full name is joined with one space, so an empty last name leaves a space at its end.
inline UserCompanion user(std::int64_t id, const QString& first, const QString& last,
                          UserType type = UserType::internal, bool enabled = true) {
  return {.userId = id,
          .userType = type,
          .username = QStringLiteral("user%1").arg(id),
          .email = QStringLiteral("user%1@example.com").arg(id),
          .firstName = first,
          .lastName = last,
          .fullName = first + QLatin1Char(' ') + last,
          .isEnabled = enabled};
}

inline MarketCompanion market(std::int64_t id, const QString& name, bool assigned = true) {
  return {.marketId = id, .marketName = name, .isUserAssigned = assigned};
}

inline CommunityCompanion community(std::int64_t id, std::int64_t marketId, const QString& name) {
  return {.communityId = id, .marketId = marketId, .communityName = name};
}

inline AccountCompanion account(std::int64_t id, std::int64_t marketId, const QString& name) {
  return {.accountId = id, .marketId = marketId, .accountName = name};
}

// Only the overdue days and the assigned flag can be varied; a test that needs another identifier
// method or lot grid changes the returned value.
inline DivisionCompanion division(std::int64_t id, const QString& name, bool assigned = true,
                                  std::int64_t overdueDays = 14) {
  return {.divisionId = id,
          .divisionName = name,
          .defaultIdentifierMethod = IdentifierMethod::lotBlock,
          .lotGridConfig = LotGridConfig(),
          .statusOverdueDays = overdueDays,
          .isUserAssigned = assigned};
}

// The link has an id of its own besides the two it joins. All three are plain integers, so swapped
// arguments still compile.
inline DivisionMarketCompanion divisionMarket(std::int64_t id, std::int64_t divisionId, std::int64_t marketId) {
  return {.divisionMarketId = id, .divisionId = divisionId, .marketId = marketId};
}

inline TeamCompanion team(std::int64_t id, std::int64_t divisionId, std::int64_t marketId, const QString& name) {
  return {.teamId = id, .divisionId = divisionId, .marketId = marketId, .teamName = name};
}

inline TeamUserCompanion teamUser(std::int64_t id, std::int64_t teamId, std::int64_t userId,
                                  AssignmentRole role = AssignmentRole::field) {
  return {.teamUserId = id, .teamId = teamId, .userId = userId, .assignmentRole = role};
}

// Type and role have no defaults, unlike the role in teamUser(). The entity id is stored as given,
// without a check against type, so the caller keeps the two matched.
inline CommunityAssignmentCompanion assignment(std::int64_t id, std::int64_t communityId, std::int64_t entityId,
                                               AssignmentType type, AssignmentRole role) {
  return {.communityAssignmentId = id,
          .assignmentRole = role,
          .assignmentType = type,
          .communityId = communityId,
          .assignedEntityId = entityId};
}

inline CommunityAliasCompanion alias(std::int64_t id, std::int64_t communityId, const QString& name) {
  return {.communityAliasId = id, .communityId = communityId, .aliasName = name};
}

}  // namespace veltrix::db::testing::rows
