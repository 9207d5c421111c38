#pragma once
// The local copies of the organisation: communities with their builder links,
// aliases and assignments, builders and national builders, divisions,
// markets and their links, users, teams and their links. Every row carries
// the service's own id as its INTEGER key.

#include "database/column_kinds.h"
#include "database/enum_converters.h"
#include "database/org_converters.h"
#include "database/table_macros.h"

namespace veltrix::db {

#define VELTRIX_DB_COMMUNITY_COLUMNS(X)                                                                                \
  X(communityId, "community_id", col::Int, "PRIMARY KEY NOT NULL")                                                     \
  X(marketId, "market_id", col::Int, "NOT NULL")                                                                       \
  X(communityName, "community_name", col::Text, "NOT NULL")                                                            \
  X(communityStreet1, "community_street1", col::OptText, "")                                                           \
  X(communityStreet2, "community_street2", col::OptText, "")                                                           \
  X(communityCity, "community_city", col::OptText, "")                                                                 \
  X(communityState, "community_state", col::OptText, "")                                                               \
  X(communityZip, "community_zip", col::OptText, "")                                                                   \
  X(accentColor, "accent_color", col::OptInt, "")                                                                      \
  X(productTypes, "product_types", col::ProductTypes, "NOT NULL DEFAULT '[]'")                                         \
  VELTRIX_DB_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(Community, VELTRIX_DB_COMMUNITY_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_COMMUNITY_ACCOUNT_COLUMNS(X)                                                                        \
  X(communityAccountId, "community_account_id", col::Int, "PRIMARY KEY NOT NULL")                                      \
  X(communityId, "community_id", col::Int, "NOT NULL")                                                                 \
  X(accountId, "account_id", col::Int, "NOT NULL")                                                                     \
  VELTRIX_DB_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(CommunityAccount, VELTRIX_DB_COMMUNITY_ACCOUNT_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_COMMUNITY_ALIAS_COLUMNS(X)                                                                          \
  X(communityAliasId, "community_alias_id", col::Int, "PRIMARY KEY NOT NULL")                                          \
  X(communityId, "community_id", col::Int, "NOT NULL")                                                                 \
  X(aliasName, "alias_name", col::Text, "NOT NULL")                                                                    \
  X(aliasTag, "alias_tag", col::OptText, "")                                                                           \
  VELTRIX_DB_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(CommunityAlias, VELTRIX_DB_COMMUNITY_ALIAS_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_COMMUNITY_ASSIGNMENT_COLUMNS(X)                                                                     \
  X(communityAssignmentId, "community_assignment_id", col::Int, "PRIMARY KEY NOT NULL")                                \
  X(assignmentRole, "assignment_role", col::Code<AssignmentRole>, "NOT NULL")                                          \
  X(assignmentType, "assignment_type", col::Code<AssignmentType>, "NOT NULL")                                          \
  X(communityId, "community_id", col::Int, "NOT NULL")                                                                 \
  X(assignedEntityId, "assigned_entity_id", col::Int, "NOT NULL")                                                      \
  VELTRIX_DB_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(CommunityAssignment, VELTRIX_DB_COMMUNITY_ASSIGNMENT_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_ACCOUNT_COLUMNS(X)                                                                                  \
  X(accountId, "account_id", col::Int, "PRIMARY KEY NOT NULL")                                                         \
  X(accountMasterId, "account_master_id", col::OptInt, "")                                                             \
  X(marketId, "market_id", col::Int, "NOT NULL")                                                                       \
  X(accountName, "account_name", col::Text, "NOT NULL")                                                                \
  X(noteEmailRecipients, "note_email_recipients", col::TextList, "NOT NULL DEFAULT '[]'")                              \
  VELTRIX_DB_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(Account, VELTRIX_DB_ACCOUNT_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_ACCOUNT_MASTER_COLUMNS(X)                                                                           \
  X(accountMasterId, "account_master_id", col::Int, "PRIMARY KEY NOT NULL")                                            \
  X(accountMasterName, "account_master_name", col::Text, "NOT NULL")                                                   \
  VELTRIX_DB_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(AccountMaster, VELTRIX_DB_ACCOUNT_MASTER_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_DIVISION_COLUMNS(X)                                                                                 \
  X(divisionId, "division_id", col::Int, "PRIMARY KEY NOT NULL")                                                       \
  X(divisionName, "division_name", col::Text, "NOT NULL")                                                              \
  X(defaultIdentifierMethod, "default_identifier_method", col::Code<IdentifierMethod>, "NOT NULL")                     \
  X(lotGridConfig, "lot_grid_config", col::LotGridConfigColumn, "NOT NULL")                                            \
  X(defaultLotPadLength, "default_lot_pad_length", col::Int, "NOT NULL DEFAULT ((4))")                                 \
  X(statusOverdueDays, "status_overdue_days", col::Int, "NOT NULL DEFAULT ((14))")                                     \
  X(enableEmailNoteSelf, "enable_email_note_self", col::Bool, "NOT NULL DEFAULT ((0))")                                \
  X(isUserAssigned, "is_user_assigned", col::Bool, "NOT NULL DEFAULT ((0))")                                           \
  VELTRIX_DB_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(Division, VELTRIX_DB_DIVISION_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_MARKET_COLUMNS(X)                                                                                   \
  X(marketId, "market_id", col::Int, "PRIMARY KEY NOT NULL")                                                           \
  X(marketName, "market_name", col::Text, "NOT NULL")                                                                  \
  X(isUserAssigned, "is_user_assigned", col::Bool, "NOT NULL DEFAULT ((0))")                                           \
  VELTRIX_DB_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(Market, VELTRIX_DB_MARKET_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_DIVISION_MARKET_COLUMNS(X)                                                                          \
  X(divisionMarketId, "division_market_id", col::Int, "PRIMARY KEY NOT NULL")                                          \
  X(divisionId, "division_id", col::Int, "NOT NULL")                                                                   \
  X(marketId, "market_id", col::Int, "NOT NULL")                                                                       \
  VELTRIX_DB_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(DivisionMarket, VELTRIX_DB_DIVISION_MARKET_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_DIVISION_ACCOUNT_CONFIG_COLUMNS(X)                                                                  \
  X(divisionAccountConfigId, "division_account_config_id", col::Int, "PRIMARY KEY NOT NULL")                           \
  X(divisionId, "division_id", col::Int, "NOT NULL")                                                                   \
  X(accountId, "account_id", col::Int, "NOT NULL")                                                                     \
  X(divisionAccountName, "division_account_name", col::Text, "NOT NULL")                                               \
  X(externalId, "external_id", col::OptText, "")                                                                       \
  VELTRIX_DB_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(DivisionAccountConfig, VELTRIX_DB_DIVISION_ACCOUNT_CONFIG_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_USER_COLUMNS(X)                                                                                     \
  X(userId, "user_id", col::Int, "PRIMARY KEY NOT NULL")                                                               \
  X(userType, "user_type", col::Code<UserType>, "NOT NULL")                                                            \
  X(username, "username", col::Text, "UNIQUE NOT NULL")                                                                \
  X(email, "email", col::Text, "UNIQUE NOT NULL")                                                                      \
  X(firstName, "first_name", col::Text, "NOT NULL")                                                                    \
  X(lastName, "last_name", col::Text, "NOT NULL")                                                                      \
  X(fullName, "full_name", col::Text, "NOT NULL")                                                                      \
  X(isEnabled, "is_enabled", col::Bool, "NOT NULL")
VELTRIX_DB_DECLARE_TABLE(User, VELTRIX_DB_USER_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_USER_DIVISION_COLUMNS(X)                                                                            \
  X(userDivisionId, "user_division_id", col::Int, "PRIMARY KEY NOT NULL")                                              \
  X(userId, "user_id", col::Int, "NOT NULL")                                                                           \
  X(divisionId, "division_id", col::Int, "NOT NULL")                                                                   \
  VELTRIX_DB_STRICT_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(UserDivision, VELTRIX_DB_USER_DIVISION_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_USER_MARKET_COLUMNS(X)                                                                              \
  X(userMarketId, "user_market_id", col::Int, "PRIMARY KEY NOT NULL")                                                  \
  X(userId, "user_id", col::Int, "NOT NULL")                                                                           \
  X(marketId, "market_id", col::Int, "NOT NULL")                                                                       \
  VELTRIX_DB_STRICT_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(UserMarket, VELTRIX_DB_USER_MARKET_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_TEAM_COLUMNS(X)                                                                                     \
  X(teamId, "team_id", col::Int, "PRIMARY KEY NOT NULL")                                                               \
  X(divisionId, "division_id", col::Int, "NOT NULL")                                                                   \
  X(marketId, "market_id", col::Int, "NOT NULL")                                                                       \
  X(teamName, "team_name", col::Text, "NOT NULL")                                                                      \
  VELTRIX_DB_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(Team, VELTRIX_DB_TEAM_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_TEAM_USER_COLUMNS(X)                                                                                \
  X(teamUserId, "team_user_id", col::Int, "PRIMARY KEY NOT NULL")                                                      \
  X(teamId, "team_id", col::Int, "NOT NULL")                                                                           \
  X(userId, "user_id", col::Int, "NOT NULL")                                                                           \
  X(assignmentRole, "assignment_role", col::Code<AssignmentRole>, "NOT NULL")                                          \
  VELTRIX_DB_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(TeamUser, VELTRIX_DB_TEAM_USER_COLUMNS, VELTRIX_DB_NO_ROWID)

}  // namespace veltrix::db
