#include "database/org_tables.h"

namespace veltrix::db {

VELTRIX_DB_DEFINE_TABLE(Community, "Community", VELTRIX_DB_COMMUNITY_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(CommunityAccount, "CommunityAccount", VELTRIX_DB_COMMUNITY_ACCOUNT_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(CommunityAlias, "CommunityAlias", VELTRIX_DB_COMMUNITY_ALIAS_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(CommunityAssignment, "CommunityAssignment", VELTRIX_DB_COMMUNITY_ASSIGNMENT_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(Account, "Account", VELTRIX_DB_ACCOUNT_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(AccountMaster, "AccountMaster", VELTRIX_DB_ACCOUNT_MASTER_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(Division, "Division", VELTRIX_DB_DIVISION_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(Market, "Market", VELTRIX_DB_MARKET_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(DivisionMarket, "DivisionMarket", VELTRIX_DB_DIVISION_MARKET_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(DivisionAccountConfig, "DivisionAccountConfig", VELTRIX_DB_DIVISION_ACCOUNT_CONFIG_COLUMNS,
                        false, {})
VELTRIX_DB_DEFINE_TABLE(User, "User", VELTRIX_DB_USER_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(UserDivision, "UserDivision", VELTRIX_DB_USER_DIVISION_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(UserMarket, "UserMarket", VELTRIX_DB_USER_MARKET_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(Team, "Team", VELTRIX_DB_TEAM_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(TeamUser, "TeamUser", VELTRIX_DB_TEAM_USER_COLUMNS, false, {})

}  // namespace veltrix::db
