#pragma once
// Result types of the organisation, community, user and search queries that
// are not whole table rows. Fields are named after the selected columns;
// columns a query selects but a type does not carry are still read (and so
// checked) by the query's mapping.

#include "database/org_tables.h"

#include "model/timestamp.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace veltrix::db {

// --- communities

// A community without lots, paired with one of its builders.
struct EmptyCommunity {
  std::int64_t communityId = 0;
  QString communityName;
  std::int64_t accountId = 0;
  QString accountName = {};
  QString marketName = {};  // the community's market
};

// One community with its market and lot counts.
struct CommunityDetailData {
  std::int64_t communityId = 0;
  QString communityName;
  std::optional<QString> communityStreet1;
  std::optional<QString> communityStreet2;
  std::optional<QString> communityCity;
  std::optional<QString> communityState;
  std::optional<QString> communityZip;
  std::vector<ProductType> productTypes;
  Timestamp updatedAt;
  MarketData market;
  std::int64_t lotCountTotal = 0;
  std::int64_t lotCountActive = 0;
};

// One builder link of a community with both names.
struct CommunityAccountExpanded {
  std::int64_t communityAccountId = 0;
  std::int64_t communityId = 0;
  std::int64_t accountId = 0;
  QString communityName;
  QString accountName;
};

// One community of a builder with that builder's lot counts there.
struct GetCommunitiesForAccountResult {
  std::int64_t communityId = 0;
  QString communityName;
  std::int64_t lotCountActive = 0;
  std::int64_t lotCountTotal = 0;
};

// One row of the communities list.
struct CommunityListData {
  std::int64_t communityId = 0;
  QString communityName;
  QString marketName;
  std::int64_t lotCountTotal = 0;
  // The distinct names of its field managers joined by ","; none without one.
  std::optional<QString> fieldManagerNames;
};

// --- builders, divisions and markets

// One row of the builder list.
struct AccountListData {
  std::int64_t accountId = 0;
  QString accountName;
  QString marketName;
  std::int64_t communityCount = 0;
  std::int64_t lotCountTotal = 0;
  // The distinct names of its linked divisions joined by ","; none without one.
  std::optional<QString> divisionNames;
};

// A builder's detail.
struct AccountExpanded {
  std::int64_t accountId = 0;
  QString accountName;
  QStringList noteEmailRecipients;
  std::int64_t marketId = 0;
  Timestamp updatedAt;
  QString marketName;
  std::int64_t lotCountTotal = 0;
  std::int64_t lotCountActive = 0;
  std::int64_t communityCount = 0;
  // None when the builder has no national builder or it is not stored.
  std::optional<AccountMasterData> accountMaster;
};

// One division link of a builder.
struct DivisionAccountConfigExpanded {
  std::int64_t divisionAccountConfigId = 0;
  std::int64_t accountId = 0;
  QString divisionName;
  QString accountName;
};

// A pair of an assigned division and an assigned market it serves.
struct DivisionMarketSearch {
  std::int64_t divisionId = 0;
  QString divisionName;
  std::int64_t marketId = 0;
  QString marketName;
};

// One market of a division.
struct DivisionMarketExpanded {
  QString marketName;
  std::int64_t divisionMarketId = 0;
};

// One market of the markets page.
struct MarketListData {
  QString marketName;
  std::int64_t divisionCount = 0;
};

// --- users and teams

// One team with the names of its division and market.
struct TeamListData {
  std::int64_t teamId = 0;
  QString teamName;
  Timestamp createdAt;
  Timestamp updatedAt;
  QString divisionName;
  QString marketName;
};

// One member of a team with the member's role there.
struct TeamUserListData {
  std::int64_t userId = 0;
  QString firstName;
  QString lastName;
  QString fullName;
  std::int64_t teamUserId = 0;
  AssignmentRole assignmentRole = AssignmentRole::undefined;
};

// One user of the lot grid's user filter.
struct UserDataForLotFilter {
  std::int64_t userId = 0;
  QString fullName;
};

// --- search and dashboard

// One hit of the global search: a lot (1), a community (2) or a builder (3).
struct SearchResult {
  std::int64_t resultType = 0;
  std::optional<std::int64_t> entityId;     // community or builder id
  std::optional<QString> entityIdExternal;  // the lot's external id
  QString title;
  IdentifierMethod identifierMethod = IdentifierMethod::undefined;
  std::optional<QString> jobAddress;
  std::optional<QString> lot;
  std::optional<QString> block;
  QString subtitle1;
  QString subtitle3;
  std::optional<QString> subtitle4;
};

// One market's lot counts by furthest stage.
struct GetLotStageBuilderTotalsResult {
  QString marketName;
  std::int64_t foundationTotal = 0;
  std::int64_t framingTotal = 0;
  std::int64_t mechanicalTotal = 0;
  std::int64_t drywallTotal = 0;
  std::int64_t installTotal = 0;
};

}  // namespace veltrix::db
