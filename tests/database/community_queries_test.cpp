// Community queries on a small organisation: filters, orders, joins and counts.

#include "support/organisation_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace veltrix::db::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Austin (assigned): Oak Hill with lots of Acme and Bolt, "elm Park" linked to
// Acme without lots, Birch without builders. Dallas (not assigned): Cedar of
// Crown. Dune is an Austin builder linked nowhere.
class CommunityQueriesTest : public OrganisationTest {
 protected:
  // Ids are grouped by kind so that a mixed-up column shows: markets from 1, communities from 10,
  // builders from 100, users from 201. The counts and names expected below rest on these rows, so
  // a change here reaches most tests.
  void SetUp() override {
    OrganisationTest::SetUp();
    addMarket(1, QStringLiteral("Austin"));
    addMarket(2, QStringLiteral("Dallas"), false);
    addCommunity(10, 1, QStringLiteral("Oak Hill"));
    addCommunity(11, 1, QStringLiteral("elm Park"));
    addCommunity(12, 2, QStringLiteral("Cedar"));
    addCommunity(13, 1, QStringLiteral("Birch"));
    addAccount(100, 1, QStringLiteral("Acme"));
    addAccount(101, 1, QStringLiteral("Bolt"));
    addAccount(102, 2, QStringLiteral("Crown"));
    addAccount(103, 1, QStringLiteral("Dune"));
    // The arguments are link id, community and builder. Acme has two links, which lets the tests
    // catch a builder listed once per link.
    linkAccount(1, 10, 100);
    linkAccount(2, 10, 101);
    linkAccount(3, 11, 100);
    linkAccount(4, 12, 102);
    addLot(lot(QStringLiteral("L1"), 10, 100));
    addLot(lot(QStringLiteral("L2"), 10, 100));
    addLot(lot(QStringLiteral("L3"), 10, 101));
    // One finished lot makes total and active counts differ: 3 and 2 for Oak Hill, 2 and 1 for
    // Acme's share of it.
    completeLot(QStringLiteral("L2"));
    addDivision(5, QStringLiteral("North"), true);
    addUser(201, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addUser(202, QStringLiteral("Bob"), QStringLiteral("Ray"));
    addTeam(1, 5, 2, QStringLiteral("Crew"));
    // Bob reaches Cedar only through his team, while Ann is assigned to elm Park directly, so both
    // ways to a community are covered.
    addTeamUser(1, 1, 202, AssignmentRole::field);
    assignUser(1, 11, 201, AssignmentRole::field);
    assignTeam(2, 12, 1);
  }

  static std::vector<std::int64_t> communityIds(const std::vector<EmptyCommunity>& rows) {
    std::vector<std::int64_t> ids;
    for (const auto& r : rows) ids.push_back(r.communityId);
    return ids;
  }
  // The member pointer lets one helper serve several row types. It keeps the order of the rows, so
  // ElementsAre on its result also checks the query's sorting. The field must be a plain QString,
  // not an optional one.
  template <typename Row>
  static std::vector<QString> names(const std::vector<Row>& rows, QString Row::*field) {
    std::vector<QString> out;
    for (const auto& r : rows) out.push_back(r.*field);
    return out;
  }
};

// A community counts as empty when it has a builder link but no lot. Birch has neither, so it
// gives no row.
TEST_F(CommunityQueriesTest, EmptyCommunitiesPerCommunityBuilderAndUser) {
  const auto one = get(db->getEmptyCommunityForId(11));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].communityName, QStringLiteral("elm Park"));
  EXPECT_EQ(one[0].accountId, 100);
  EXPECT_EQ(one[0].accountName, QStringLiteral("Acme"));
  EXPECT_EQ(one[0].marketName, QStringLiteral("Austin"));

  struct Case {
    const char* name;
    Query<EmptyCommunity> query;
    std::vector<std::int64_t> expected;
  };
  // Acme is linked to 10 and 11, but only 11 has no lots. Bolt's single community has lots, so
  // nothing is left for it. Cedar is found although its market is not assigned, so these queries
  // do not filter on that flag.
  const std::vector<Case> cases{
      {"community with lots", db->getEmptyCommunityForId(10), {}},
      {"community without builder", db->getEmptyCommunityForId(13), {}},
      {"builder", db->getEmptyCommunitiesForAccount(100), {11}},
      {"builder of an unassigned market", db->getEmptyCommunitiesForAccount(102), {12}},
      {"builder with lots everywhere", db->getEmptyCommunitiesForAccount(101), {}},
      {"user assigned directly", db->getEmptyCommunitiesForUser(201), {11}},
      {"user assigned through a team", db->getEmptyCommunitiesForUser(202), {12}},
      {"nobody", db->getEmptyCommunitiesForUser(-1), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(communityIds(get(c.query)), c.expected);
  }

  // Two builder links give two rows, by builder name; the first lot ends it.
  linkAccount(5, 11, 103);
  EXPECT_THAT(names(get(db->getEmptyCommunityForId(11)), &EmptyCommunity::accountName),
              ElementsAre(QStringLiteral("Acme"), QStringLiteral("Dune")));
  // The new lot is Dune's, yet Acme's row goes as well: emptiness is judged for the whole
  // community, not for each builder link.
  addLot(lot(QStringLiteral("L4"), 11, 103));
  EXPECT_THAT(get(db->getEmptyCommunityForId(11)), IsEmpty());
}

TEST_F(CommunityQueriesTest, CommunityDetailCountsItsLotsAndCarriesItsMarketRow) {
  const auto detail = run(db->getCommunity(10).getSingle());
  EXPECT_EQ(detail.communityName, QStringLiteral("Oak Hill"));
  EXPECT_EQ(detail.lotCountTotal, 3);
  EXPECT_EQ(detail.lotCountActive, 2);
  EXPECT_EQ(detail.market.marketId, 1);
  EXPECT_EQ(detail.market.marketName, QStringLiteral("Austin"));
  EXPECT_TRUE(detail.market.isUserAssigned);
  EXPECT_EQ(detail.updatedAt, utcAt(0));

  // A community without lots still gives a row with a count of 0, so joining the lots must not
  // drop it.
  EXPECT_EQ(run(db->getCommunity(11).getSingle()).lotCountTotal, 0);
  EXPECT_EQ(run(db->getCommunity(99).getSingleOrNull()), std::nullopt);
  addCommunity(14, 77, QStringLiteral("Orphan"));  // its market is not stored
  // The result carries the market's columns, so a community without a stored market gives no row
  // at all instead of one with a blank market.
  EXPECT_EQ(run(db->getCommunity(14).getSingleOrNull()), std::nullopt);
}

TEST_F(CommunityQueriesTest, BuilderLinksAliasesAndAccountsOfACommunity) {
  const auto links = get(db->getCommunityAccountsForId(10));
  ASSERT_EQ(links.size(), 2u);
  // The expected values are picked by builder id, so the test does not depend on the order of the
  // links.
  for (const auto& link : links) {
    EXPECT_EQ(link.communityId, 10);
    EXPECT_EQ(link.communityName, QStringLiteral("Oak Hill"));
    EXPECT_EQ(link.accountName, link.accountId == 100 ? QStringLiteral("Acme") : QStringLiteral("Bolt"));
    EXPECT_EQ(link.communityAccountId, link.accountId == 100 ? 1 : 2);
  }

  // The aliases are added in reverse order of name, so the expected order can only come from
  // sorting. The third belongs to another community and must stay out.
  addAlias(1, 10, QStringLiteral("Zed Oaks"));
  addAlias(2, 10, QStringLiteral("Acorn"));
  addAlias(3, 11, QStringLiteral("Elms"));
  EXPECT_THAT(names(get(db->getCommunityAliasesForId(10)), &CommunityAliasData::aliasName),
              ElementsAre(QStringLiteral("Acorn"), QStringLiteral("Zed Oaks")));

  EXPECT_THAT(names(get(db->getAccountsForCommunity(10)), &AccountData::accountName),
              UnorderedElementsAre(QStringLiteral("Acme"), QStringLiteral("Bolt")));
}

// Two queries with nearly the same name do opposite things: searchAccountsForCommunity offers
// builders not yet linked, searchAccountForCommunity finds linked ones.
TEST_F(CommunityQueriesTest, BuilderSearchesOfACommunity) {
  struct Case {
    const char* name;
    Query<AccountData> query;
    std::vector<QString> expected;  // sorted by name
  };
  // A null pattern filters nothing. For community 11 the Austin builders are Acme, Bolt and Dune;
  // Acme is linked already, which leaves two, and "%E%" then keeps only Dune. "%cm%" would match
  // Acme, but Acme is linked to 10 and so is left out.
  const std::vector<Case> cases{
      // Builders of the community's market that are not linked to it yet.
      {"unlinked of the market", db->searchAccountsForCommunity(10, QString()), {QStringLiteral("Dune")}},
      {"unlinked", db->searchAccountsForCommunity(11, QString()), {QStringLiteral("Bolt"), QStringLiteral("Dune")}},
      {"unlinked by pattern, ignoring case",
       db->searchAccountsForCommunity(11, QStringLiteral("%E%")),
       {QStringLiteral("Dune")}},
      {"linked one is never offered", db->searchAccountsForCommunity(10, QStringLiteral("%cm%")), {}},
      {"other market has none", db->searchAccountsForCommunity(12, QString()), {}},
      // Builders of assigned markets linked to the community, or to any.
      {"linked to any",
       db->searchAccountForCommunity(std::nullopt, QString()),
       {QStringLiteral("Acme"), QStringLiteral("Bolt")}},
      {"linked to one, ignoring case",
       db->searchAccountForCommunity(11, QStringLiteral("%AC%")),
       {QStringLiteral("Acme")}},
      {"linked in an unassigned market", db->searchAccountForCommunity(12, QString()), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = names(get(c.query), &AccountData::accountName);
    // Sorting makes the comparison independent of the query's order, which is checked apart for
    // the one search below.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.expected);
  }
  // Acme is linked to both Oak Hill and elm Park but appears once, and the names come back sorted.
  EXPECT_THAT(names(get(db->searchAccountForCommunity(std::nullopt, QString())), &AccountData::accountName),
              ElementsAre(QStringLiteral("Acme"), QStringLiteral("Bolt")));
}

TEST_F(CommunityQueriesTest, CommunitiesOfABuilderCountOnlyThatBuildersLots) {
  const auto acme = get(db->getCommunitiesForAccount(100));
  ASSERT_EQ(acme.size(), 2u);
  // By name without regard to case: "elm Park" before "Oak Hill".
  EXPECT_EQ(acme[0].communityName, QStringLiteral("elm Park"));
  EXPECT_EQ(acme[0].lotCountTotal, 0);
  EXPECT_EQ(acme[0].lotCountActive, 0);
  EXPECT_EQ(acme[1].communityId, 10);
  // Oak Hill has three lots, but Bolt's L3 is not counted for Acme. Of the remaining L1 and L2,
  // the second is completed, which leaves one active.
  EXPECT_EQ(acme[1].lotCountTotal, 2);
  EXPECT_EQ(acme[1].lotCountActive, 1);

  const auto bolt = get(db->getCommunitiesForAccount(101));
  ASSERT_EQ(bolt.size(), 1u);
  EXPECT_EQ(bolt[0].lotCountTotal, 1);
  // Dune has no links, so its list is empty.
  EXPECT_THAT(get(db->getCommunitiesForAccount(103)), IsEmpty());
}

TEST_F(CommunityQueriesTest, CommunityListCountsLotsAndNamesFieldManagersOnce) {
  // Ann's two assignments must not name her twice. Bob's direct one is for sales and would not
  // name him; he is listed because he is a field member of the Framers, even though that team is
  // assigned for sales.
  assignUser(3, 10, 201, AssignmentRole::field);
  assignUser(4, 10, 201, AssignmentRole::field);  // twice: named once
  assignUser(5, 10, 202, AssignmentRole::sales);  // not a field manager
  addTeam(2, 5, 1, QStringLiteral("Framers"));
  addTeamUser(2, 2, 202, AssignmentRole::field);
  assignTeam(6, 10, 2, AssignmentRole::sales);  // the member's role counts

  const auto rows = get(db->getCommunities());
  // Capitals sort before small letters here, so "elm Park" comes last, unlike in the list of a
  // builder's communities. Cedar is missing because its market is not assigned.
  EXPECT_THAT(names(rows, &CommunityListData::communityName),
              ElementsAre(QStringLiteral("Birch"), QStringLiteral("Oak Hill"), QStringLiteral("elm Park")));
  EXPECT_EQ(rows[0].lotCountTotal, 0);
  // No field manager gives a null value, not an empty text.
  EXPECT_EQ(rows[0].fieldManagerNames, std::nullopt);
  // Four assignments now point at Oak Hill. Joining them straight to the three lots would count
  // 12, so the total has to stay apart from that join.
  EXPECT_EQ(rows[1].lotCountTotal, 3);
  EXPECT_EQ(rows[1].marketName, QStringLiteral("Austin"));
  ASSERT_TRUE(rows[1].fieldManagerNames.has_value());
  // The names arrive as one text parted by commas, and their order is left open.
  EXPECT_THAT(rows[1].fieldManagerNames->split(QLatin1Char(',')),
              UnorderedElementsAre(QStringLiteral("Ann Lee"), QStringLiteral("Bob Ray")));
  EXPECT_EQ(rows[2].fieldManagerNames, QStringLiteral("Ann Lee"));
}

TEST_F(CommunityQueriesTest, CommunityPickersByBuilderAndByMarketName) {
  struct Case {
    const char* name;
    Query<CommunityData> query;
    std::vector<QString> expected;  // in the query's order
  };
  // Oak Hill has two linked builders but is listed once, and Birch is missing from the first case
  // because it has none. The builder search leaves out unassigned markets, the market name search
  // does not. Patterns ignore case, while the market name has to match exactly.
  const std::vector<Case> cases{
      {"linked to any builder of an assigned market",
       db->searchCommunityForAccount(std::nullopt, QString()),
       {QStringLiteral("Oak Hill"), QStringLiteral("elm Park")}},
      {"of one builder by pattern",
       db->searchCommunityForAccount(100, QStringLiteral("%OAK%")),
       {QStringLiteral("Oak Hill")}},
      {"of a builder of an unassigned market", db->searchCommunityForAccount(102, QString()), {}},
      {"market by exact name",
       db->getCommunitiesForMarketName(QString(), QStringLiteral("Austin")),
       {QStringLiteral("Birch"), QStringLiteral("Oak Hill"), QStringLiteral("elm Park")}},
      {"market and pattern",
       db->getCommunitiesForMarketName(QStringLiteral("%park%"), QStringLiteral("Austin")),
       {QStringLiteral("elm Park")}},
      {"unassigned market too",
       db->getCommunitiesForMarketName(QString(), QStringLiteral("Dallas")),
       {QStringLiteral("Cedar")}},
      {"market name is exact", db->getCommunitiesForMarketName(QString(), QStringLiteral("austin")), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(names(get(c.query), &CommunityData::communityName), ElementsAreArray(c.expected));
  }
}

TEST_F(CommunityQueriesTest, WatchedCommunityQueriesFollowTheirTables) {
  Watcher<CommunityAccountExpanded> links;
  links.watch(db->getCommunityAccountsForId(11));
  // The first delivery is the current result. Waiting for it before the insert makes sure that the
  // second one comes from the change.
  ASSERT_TRUE(links.waitFor(1));
  EXPECT_EQ(links.rows.size(), 1u);
  linkAccount(5, 11, 103);
  // ASSERT stops the test on a timeout, since the rows would still be those of the first delivery.
  ASSERT_TRUE(links.waitFor(2));
  EXPECT_EQ(links.rows.size(), 2u);

  Watcher<GetCommunitiesForAccountResult> builderCommunities;
  builderCommunities.watch(db->getCommunitiesForAccount(100));
  ASSERT_TRUE(builderCommunities.waitFor(1));
  // Deleting a community deletes its lots, which re-runs the lot readers too.
  run(db->community().deleteWhere(QStringLiteral("community_id = 10")));
  ASSERT_TRUE(builderCommunities.waitFor(2));
  // Acme had Oak Hill and elm Park; with community 10 deleted only elm Park remains.
  EXPECT_EQ(builderCommunities.rows.size(), 1u);
}

}  // namespace
}  // namespace veltrix::db::testing
