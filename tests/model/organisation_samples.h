/*
 * Builds linked sample records through the model builders and adds two helpers, one for expected
 * error text and one for values filled in place. Each function returns a fresh value, so a test
 * may turn one into a builder and change it without touching another test. The ids agree across
 * samples: community 41 lies in market 13, and team 61 in division 21 has user 51 as a member.
 * Larger samples take smaller ones through toBuilder() or add them to a list. Tests compare some
 * of these values literally, so a changed id, name or order has to be carried into their expected
 * texts.
 */
#pragma once
// One value of every organisation, community and user model with every
// member present, for the tests that walk all of them.

#include "model/account.h"
#include "model/account_create.h"
#include "model/account_create_result.h"
#include "model/account_master.h"
#include "model/account_update.h"
#include "model/account_update_result.h"
#include "model/assignment_search_result.h"
#include "model/community.h"
#include "model/community_account.h"
#include "model/community_account_result.h"
#include "model/community_alias.h"
#include "model/community_alias_result.h"
#include "model/community_assignment.h"
#include "model/community_assignment_result.h"
#include "model/community_create.h"
#include "model/community_create_result.h"
#include "model/community_update.h"
#include "model/community_update_result.h"
#include "model/crawler_community.h"
#include "model/division.h"
#include "model/division_account_config.h"
#include "model/division_account_config_result.h"
#include "model/division_market.h"
#include "model/division_market_result.h"
#include "model/division_result.h"
#include "model/division_update.h"
#include "model/login_response.h"
#include "model/lot_grid_column_config.h"
#include "model/lot_grid_config.h"
#include "model/market.h"
#include "model/market_result.h"
#include "model/registration_request.h"
#include "model/registration_request_results.h"
#include "model/team.h"
#include "model/team_result.h"
#include "model/team_stats.h"
#include "model/team_user.h"
#include "model/team_user_result.h"
#include "model/team_user_search_results.h"
#include "model/user.h"
#include "model/user_ad_search_result.h"
#include "model/user_ad_search_results.h"
#include "model/user_check_response.h"
#include "model/user_config.h"
#include "model/user_config_division.h"
#include "model/user_config_market.h"
#include "model/user_config_update.h"
#include "model/user_config_update_result.h"
#include "model/user_division.h"
#include "model/user_market.h"
#include "model/user_result.h"
#include "model_test_support.h"

namespace veltrix::test::org {

// The fraction is 250 microseconds, finer than a millisecond, so a form that cuts to milliseconds
// would not give this value back. The later constant has no fraction and covers the plain case.
inline const Timestamp kCreated = at("2023-11-02T09:30:00.000250Z");
inline const Timestamp kUpdated = at("2024-05-01T08:00:00Z");

// Sets the four audit members on any builder that has these setters. It returns the same builder
// by reference, so a caller can go straight to build() or chain more setters.
template <class B>
B& audited(B& b) {
  // The two times and the two user ids all differ, so a model that mixes up "created" and
  // "updated" doesn't compare equal by chance.
  b.createdAt(kCreated).createdBy(101).updatedAt(kUpdated).updatedBy(102);
  return b;
}

// Three columns for three flag states: the first keeps the defaults (enabled and visible), the
// second is enabled but hidden, the third is neither. Tests pick columns by index and compare the
// written text, so their order matters.
inline LotGridConfig lotGridConfig() {
  LotGridConfigBuilder b;
  b.columns().add(LotGridColumnConfigBuilder().key("foundation").build());
  b.columns().add(LotGridColumnConfigBuilder().key("hvac").isVisible(false).build());
  b.columns().add(LotGridColumnConfigBuilder().key("lot_complete").isEnabled(false).isVisible(false).build());
  return b.build();
}

inline Account account() {
  AccountBuilder b;
  b.accountId(11).accountMasterId(12).marketId(13).accountName("Brookline Homes");
  // The accessor returns the list builder, so the recipients are added in a statement of their
  // own. Two entries let a test notice a lost or swapped one.
  b.noteEmailRecipients().add("office@brookline.test").add("field@brookline.test");
  return audited(b).build();
}

// Its id 12 is the accountMasterId that account() refers to.
inline AccountMaster accountMaster() {
  AccountMasterBuilder b;
  b.accountMasterId(12).accountMasterName("Brookline National");
  return audited(b).build();
}

// Id 13 is the market that the account, community, alias, team and division link samples point to.
inline Market market() {
  MarketBuilder b;
  b.marketId(13).marketName("Austin").isUserAssigned(true);
  return audited(b).build();
}

inline Division division() {
  DivisionBuilder b;
  b.divisionId(21).divisionName("Central Texas").defaultIdentifierMethod(IdentifierMethod::lotBlock);
  // Zero overdue days is a value that was set, not a missing one, so a check that treats 0 as
  // absent would lose it. The grid config goes in as a builder, copied from the shared sample.
  b.lotGridConfig(lotGridConfig().toBuilder()).defaultLotPadLength(4).statusOverdueDays(0).enableEmailNoteSelf(true);
  b.isUserAssigned(true);
  return audited(b).build();
}

// Joins division 21 with account 11 and gives the account a name of its own within that division,
// different from the one in account().
inline DivisionAccountConfig divisionAccountConfig() {
  DivisionAccountConfigBuilder b;
  b.divisionAccountConfigId(31).divisionId(21).accountId(11).divisionAccountName("Brookline TX").externalId("EXT-9");
  return audited(b).build();
}

// A pure link record: apart from the audit members it holds its own id and the two ids it joins.
inline DivisionMarket divisionMarket() {
  DivisionMarketBuilder b;
  b.divisionMarketId(32).divisionId(21).marketId(13);
  return audited(b).build();
}

inline Community community() {
  CommunityBuilder b;
  // The second street line is present but empty, which must stay distinct from an absent one.
  b.communityId(41).marketId(13).communityName("Mueller").communityStreet1("1 Aldrich St").communityStreet2("");
  // With its top byte set, the colour is 4280444586 in decimal, above the signed 32-bit limit of
  // 2147483647. It has to travel through a wider integer or it would turn negative.
  b.communityCity("Austin").communityState("TX").communityZip("78723").accentColor(0xFF2266AA);
  b.productTypes().add(ProductType::cabinet).add(ProductType::lvtLvp);
  return audited(b).build();
}

// Refers to community 41 and repeats that community's market id 13.
inline CommunityAlias communityAlias() {
  CommunityAliasBuilder b;
  b.communityAliasId(42).marketId(13).communityId(41).aliasName("Mueller Park").aliasTag("crawler");
  return audited(b).build();
}

// The id can be chosen so that a test can make several links that differ in nothing else.
inline CommunityAccount communityAccount(std::int64_t id = 43) {
  CommunityAccountBuilder b;
  b.communityAccountId(id).communityId(41).accountId(11);
  return audited(b).build();
}

inline CommunityAssignment communityAssignment() {
  CommunityAssignmentBuilder b;
  b.communityAssignmentId(44).assignmentRole(AssignmentRole::preinspection).assignmentType(AssignmentType::team);
  // The assigned entity is 61, the id of team(), because the assignment type above is team.
  // Changing the type would call for an id of the matching kind.
  b.communityId(41).assignedEntityId(61);
  return audited(b).build();
}

// The default id 51 is the user that teamUser() refers to. Another id gives a second user with the
// same name and email.
inline User user(std::int64_t id = 51) {
  UserBuilder b;
  b.userId(id).userType(UserType::internal).username("ana.nunez").email("ana@veltrix.test").firstName("Ana");
  b.lastName("Núñez").isEnabled(true);
  return b.build();
}

// The same division id and name as division(), but with other settings: address instead of
// lotBlock, pad length 3 instead of 4, 14 overdue days instead of 0, and notes to oneself off.
inline UserConfigDivision userConfigDivision() {
  UserConfigDivisionBuilder b;
  b.divisionId(21).divisionName("Central Texas").defaultIdentifierMethod(IdentifierMethod::address);
  b.lotGridConfig(lotGridConfig().toBuilder()).defaultLotPadLength(3).statusOverdueDays(14).enableEmailNoteSelf(false);
  // audited() returns this builder type, so the members that a plain division lacks can follow on
  // the same chain.
  audited(b).isUserAssigned(true).userDivisionId(71).queryingUserRemovable(false);
  return b.build();
}

inline UserConfigMarket userConfigMarket() {
  UserConfigMarketBuilder b;
  b.marketId(13).marketName("Austin");
  // Both flags are the reverse of those in userConfigDivision(), so the two samples together cover
  // true and false for each.
  audited(b).isUserAssigned(false).userMarketId(72).queryingUserRemovable(true);
  return b.build();
}

// The user goes in as a builder, while divisions and markets are added as finished values. Each
// list is non-empty, so a round trip also reaches the nested records.
inline UserConfig userConfig() {
  UserConfigBuilder b;
  b.user(user().toBuilder());
  b.divisions().add(userConfigDivision());
  b.markets().add(userConfigMarket());
  b.roles().add(UserRole::divisionAdmin).add(UserRole::office);
  return b.build();
}

inline Team team() {
  TeamBuilder b;
  b.teamId(61).divisionId(21).marketId(13).teamName("North crew");
  return audited(b).build();
}

// Links user 51 to team 61, the ids of user() and team().
inline TeamUser teamUser() {
  TeamUserBuilder b;
  b.teamUserId(62).teamId(61).userId(51).assignmentRole(AssignmentRole::field);
  return audited(b).build();
}

// Results differ by username alone; the other members are fixed.
inline UserAdSearchResult adUser(const char* name) {
  return UserAdSearchResultBuilder().username(name).firstName("Bo").lastName("Li").email("bo@veltrix.test").build();
}

// The text of the nested-field error.
inline std::string nested(const char* type, const char* member, const std::string& inner) {
  // The inner text is appended unquoted at the end, so calls can be put inside one another:
  // nested("A", "b", nested("C", "d", e)) gives the text for a failure two levels down.
  return std::string("Tried to build class \"") + type + "\" but nested builder for field \"" + member +
         "\" threw: " + inner;
}

// A sound value of T from a builder that the function fills.
template <class T>
T make(const std::function<void(typename T::Builder&)>& fill) {
  // T has to be named at the call, since it can't be deduced from T::Builder. A required member
  // that the function leaves unset makes build() throw here, before the test gets a value.
  typename T::Builder b;
  fill(b);
  return b.build();
}

}  // namespace veltrix::test::org
