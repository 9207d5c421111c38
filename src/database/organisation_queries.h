#pragma once
// The named queries over the organisation: communities with their builders,
// aliases and assignments, builders, divisions and markets, users and teams,
// the global search and the dashboard's stage totals. A base of AppDb, so
// they are called on the database object. Each select is handed over unrun:
// the caller runs it once or watches it (a watch follows the tables named in
// each query, a view standing for the tables it reads).
//
// Search patterns are passed ready-made: '' for no filter, otherwise the
// typed text with "%" around it, matched with LIKE.

#include "database/organisation_rows.h"
#include "database/query.h"
#include "database/views.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace veltrix::db {

class Database;

class OrganisationQueries {
 public:
  const views::CommunityAssignmentUser& communityAssignmentUser() const { return communityAssignmentUser_; }
  const views::LotStageBuilderTotals& lotStageBuilderTotals() const { return lotStageBuilderTotals_; }

  // --- communities

  // Communities without any lot, one row per builder link, by community then builder name.
  Query<EmptyCommunity> getEmptyCommunityForId(std::int64_t communityId) const;
  // ... of the communities the assignment view lists for the user (directly or through a team).
  Query<EmptyCommunity> getEmptyCommunitiesForUser(std::int64_t userId) const;
  // ... of the communities linked to the builder.
  Query<EmptyCommunity> getEmptyCommunitiesForAccount(std::int64_t accountId) const;
  // One row or none (none also when its market is not stored).
  Query<CommunityDetailData> getCommunity(std::int64_t communityId) const;
  Query<CommunityAccountExpanded> getCommunityAccountsForId(std::int64_t communityId) const;
  // By alias name.
  Query<CommunityAliasData> getCommunityAliasesForId(std::int64_t communityId) const;
  // In the view's order: team members first, by team name, then direct users.
  Query<CommunityAssignmentUserData> getCommunityAssignmentsForId(std::int64_t communityId) const;
  Query<AccountData> getAccountsForCommunity(std::int64_t communityId) const;
  // Builders of the community's market not yet linked to it.
  Query<AccountData> searchAccountsForCommunity(std::int64_t communityId, QString pattern) const;
  // Builders of assigned markets linked to the community (to any community when none), by name.
  Query<AccountData> searchAccountForCommunity(std::optional<std::int64_t> communityId, QString pattern) const;
  // The builder's communities with the builder's open and all lots there, by name ignoring case.
  Query<GetCommunitiesForAccountResult> getCommunitiesForAccount(std::int64_t accountId) const;
  // Communities of assigned markets with lot count and field managers, by name.
  Query<CommunityListData> getCommunities() const;
  // Communities linked to the builder (any builder when none) of an assigned market, by name.
  Query<CommunityData> searchCommunityForAccount(std::optional<std::int64_t> accountId, QString pattern) const;
  // Communities of the market with exactly that name, by name.
  Query<CommunityData> getCommunitiesForMarketName(QString pattern, QString marketName) const;

  // --- builders and national builders

  // Builders of assigned markets with their counts and division names, by name.
  Query<AccountListData> getAccounts() const;
  // One row or none (none when the builder or its market is not stored).
  Query<AccountExpanded> getAccount(std::int64_t accountId) const;
  Query<AccountData> getAccountDataForMarket(std::int64_t marketId) const;
  // Builders of the given markets that are assigned; an empty list gives none.
  Query<AccountData> getAccountDataForMarkets(std::vector<std::int64_t> marketIds) const;
  Query<AccountMasterData> searchAccountMaster(QString pattern) const;
  Query<AccountData> searchMarketAccounts(QString pattern, std::int64_t marketId) const;
  // Ids of builders in the given assigned markets named like one of the given builders.
  Query<std::int64_t> getAllRelatedBulderIds(std::vector<std::int64_t> builderIds,
                                             std::vector<std::int64_t> marketIds) const;

  // --- divisions and markets

  Query<DivisionAccountConfigExpanded> getDivisionsForAccount(std::int64_t accountId) const;
  // Assigned divisions serving the builder's market and not yet linked to it, by name.
  Query<DivisionData> getDivisionsNotLinkedForAccount(std::int64_t accountId) const;
  // One row: the largest pad length of the builder's divisions, none without a link.
  Query<std::optional<std::int64_t>> getMaxLotPadLengthForAccount(std::int64_t accountId) const;
  Query<IdentifierMethod> getDistinctAssignedIdentifierMethod() const;
  // One method per division link of the builder.
  Query<IdentifierMethod> getIdentifierMethodForAccount(std::int64_t accountId) const;
  // The method a new lot starts with: the builder's division's, else the first
  // of the assigned divisions', else lotBlock.
  QCoro::Task<IdentifierMethod> getDefaultIdentifierMethod(std::optional<AccountData> account) const;
  Query<LotGridConfig> getDivisionLotGridConfig(std::int64_t divisionId) const;
  Query<DivisionData> getDivisionsAssigned() const;
  Query<MarketData> getMarketsAssigned() const;
  Query<MarketData> searchAssignedMarkets(QString pattern) const;
  Query<DivisionMarketSearch> getDivisionMarketsAssigned() const;
  // A division's markets, assigned or not, by name.
  Query<MarketData> getMarketDataForDivision(std::int64_t divisionId) const;
  Query<DivisionMarketExpanded> getMarketsForDivision(std::int64_t divisionId) const;
  // Every market, or the assigned ones only, with its number of divisions, by name.
  Query<MarketListData> getMarketList(bool assignedOnly) const;
  // Markets not linked to the division (all, or assigned only), by name.
  Query<MarketData> getMarketsNotLinkedForDivision(bool assignedOnly, std::int64_t divisionId) const;
  // The flag comes first; this order would silently swap the two.
  Query<MarketData> getMarketsNotLinkedForDivision(std::int64_t, bool) const = delete;

  // --- users and teams

  // One row or none: none when the team's market is not assigned.
  Query<TeamListData> getTeamListData(std::int64_t teamId) const;
  // Teams of assigned markets, by division, market and team name.
  Query<TeamListData> getAvailableTeams() const;
  Query<TeamUserListData> getTeamUserList(std::int64_t teamId) const;
  // Users (never system users or ids up to 100) of an assigned division or of
  // no division, matching on full name or e-mail, by full name.
  Query<UserData> getUserForAssignedDivision(QString pattern) const;
  Query<UserData> getAllUsers(QString pattern) const;
  // The user and every user assigned to a community of an assigned market, once each, by full name.
  Query<UserDataForLotFilter> getUsersAssignedForAssignedMarkets(std::int64_t userId) const;

  // --- search, tasks and dashboard

  // Lots, communities and builders of assigned markets. A lot matches by its
  // lot number or by the main pattern; every further pattern given must match too.
  Query<SearchResult> getMainSearchResults(std::vector<std::int64_t> lotNumbers, QString mainPattern,
                                           std::optional<QString> pattern2, std::optional<QString> pattern3,
                                           std::optional<QString> pattern4) const;
  Query<QString> getJobSiteTaskNames() const;
  // Per market name, the stage totals of its builders' lots.
  Query<GetLotStageBuilderTotalsResult> getLotStageBuilderTotals() const;
  // Its select, for a plain reader of the same totals.
  static QString lotStageTotalsSql();

 protected:
  explicit OrganisationQueries(Database* db) : db_(db) {}

 private:
  template <typename T>
  Query<T> select(QString sql, std::vector<SqlValue> args, QSet<QString> tables, RowMapping<T> mapping) const {
    return Query<T>::fromSql(db_, std::move(sql), std::move(args), std::move(tables), std::move(mapping));
  }

  Database* db_;
  views::CommunityAssignmentUser communityAssignmentUser_;
  views::LotStageBuilderTotals lotStageBuilderTotals_;
};

}  // namespace veltrix::db
