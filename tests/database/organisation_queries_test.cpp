// Builder, division, market, team, user and search queries on a small
// organisation: filters, orders, joins and the assigned-only rules.

#include "support/organisation_fixture.h"

#include <sqlite3.h>

#include <gmock/gmock.h>

#include <algorithm>

namespace veltrix::db::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// Runs the organisation queries on a small fixed set of data and compares rows, order and counts
// with what that data implies. Two fixtures build on each other: the first stores markets,
// divisions, builders and lots, the second adds entries that a search finds through different
// fields. Tests fetch rows, then pull out one field through a pointer to member with this
// template, so that a matcher can check the column with or without its order. Unassigned markets
// and divisions and ids without a stored row serve as counterexamples, so a change to the shared
// data can shift expected values in several tests.
template <typename Row, typename Field>
auto column(const std::vector<Row>& rows, Field Row::*field) {
  std::vector<Field> out;
  for (const auto& r : rows) out.push_back(r.*field);
  return out;
}

// Markets: Austin and Dallas assigned, Houston and Empty not.
// Divisions: North (manual, pad 4) and South (address, pad 6) assigned, West
// (lotBlock) not. North serves Austin, Dallas and Houston, South Austin,
// West Houston. Builders: Acme (Austin, national builder, linked to North
// and South), Bolt (Austin, North), Acme of Dallas, Acme of Houston, Crown
// of a market that is not stored.
class OrganisationQueriesTest : public OrganisationTest {
 protected:
  void SetUp() override {
    OrganisationTest::SetUp();
    addMarket(1, QStringLiteral("Austin"));
    addMarket(2, QStringLiteral("Dallas"));
    addMarket(3, QStringLiteral("Houston"), false);
    addMarket(4, QStringLiteral("Empty"), false);
    addDivision(5, QStringLiteral("North"), true);
    addDivision(6, QStringLiteral("South"), true);
    addDivision(7, QStringLiteral("West"), false);
    setDivision(5, IdentifierMethod::manual, 4);
    setDivision(6, IdentifierMethod::address, 6);
    setDivision(7, IdentifierMethod::lotBlock, 9);
    // The arguments are the link's own id, the division and the market. Link ids matter: the test
    // of a division's markets expects 1, 4 and 5 for North.
    linkDivisionMarket(1, 5, 1);
    linkDivisionMarket(2, 6, 1);
    linkDivisionMarket(3, 7, 3);
    linkDivisionMarket(4, 5, 2);
    linkDivisionMarket(5, 5, 3);
    addAccountMaster(50, QStringLiteral("National Acme"));
    addAccount(100, 1, QStringLiteral("Acme"));
    exec(QStringLiteral("UPDATE Account SET account_master_id = 50 WHERE account_id = 100"));
    addAccount(101, 1, QStringLiteral("Bolt"));
    addAccount(102, 2, QStringLiteral("Acme"));
    addAccount(103, 3, QStringLiteral("Acme"));
    addAccount(104, 99, QStringLiteral("Crown"));
    // Link id, division, builder. The Acmes of Dallas and Houston are left without a link on
    // purpose of the tests below, which need builders that have no division of their own.
    linkDivisionAccount(1, 5, 100);
    linkDivisionAccount(2, 6, 100);
    linkDivisionAccount(3, 5, 101);
    addCommunity(10, 1, QStringLiteral("Oak Hill"));
    linkAccount(1, 10, 100);
    linkAccount(2, 10, 101);
    addLot(lot(QStringLiteral("L1"), 10, 100));
    addLot(lot(QStringLiteral("L2"), 10, 100));
    addLot(lot(QStringLiteral("L3"), 10, 101));
    // One of Acme's two lots is complete, which tells its total of 2 from its active count of 1.
    completeLot(QStringLiteral("L2"));
  }
};

TEST_F(OrganisationQueriesTest, BuilderListKeepsToAssignedMarketsWithCountsAndDivisionNames) {
  const auto rows = get(db->getAccounts());
  EXPECT_THAT(column(rows, &AccountListData::accountName),
              ElementsAre(QStringLiteral("Acme"), QStringLiteral("Acme"), QStringLiteral("Bolt")));
  // Two builders share the name Acme and the order between them is not fixed, so the ids are
  // compared without order.
  EXPECT_THAT(column(rows, &AccountListData::accountId), UnorderedElementsAre(100, 101, 102));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.accountId);
    if (row.accountId == 100) {
      EXPECT_EQ(row.marketName, QStringLiteral("Austin"));
      // Acme of Austin has one community, two lots and two divisions. Counting plain rows of a
      // join over all three would give 1 * 2 * 2 = 4, so these counts show that the joins do not
      // multiply each other.
      EXPECT_EQ(row.communityCount, 1);
      EXPECT_EQ(row.lotCountTotal, 2);
      ASSERT_TRUE(row.divisionNames.has_value());
      // The names come joined by commas in no promised order, so they are split before they are
      // compared.
      EXPECT_THAT(row.divisionNames->split(QLatin1Char(',')),
                  UnorderedElementsAre(QStringLiteral("North"), QStringLiteral("South")));
    } else if (row.accountId == 101) {
      EXPECT_EQ(row.lotCountTotal, 1);
      EXPECT_EQ(row.divisionNames, QStringLiteral("North"));
    } else {
      // What remains is Acme of Dallas, which has no community, lot or division. The counts must
      // then be 0, while the division names are null and not an empty text.
      EXPECT_EQ(row.marketName, QStringLiteral("Dallas"));
      EXPECT_EQ(row.communityCount, 0);
      EXPECT_EQ(row.lotCountTotal, 0);
      EXPECT_EQ(row.divisionNames, std::nullopt);
    }
  }
}

TEST_F(OrganisationQueriesTest, BuilderDetailCarriesCountsRecipientsAndItsNationalBuilder) {
  exec(QStringLiteral(R"(UPDATE Account SET note_email_recipients = '["a@x.com","b@y.com"]' WHERE account_id = 100)"));
  const AccountExpanded acme = run(db->getAccount(100).getSingle());
  EXPECT_EQ(acme.accountName, QStringLiteral("Acme"));
  EXPECT_EQ(acme.marketId, 1);
  EXPECT_EQ(acme.marketName, QStringLiteral("Austin"));
  EXPECT_EQ(acme.updatedAt, utcAt(0));
  EXPECT_EQ(acme.noteEmailRecipients, (QStringList{QStringLiteral("a@x.com"), QStringLiteral("b@y.com")}));
  EXPECT_EQ(acme.lotCountTotal, 2);
  // L1 alone counts as active, since L2 was completed in SetUp.
  EXPECT_EQ(acme.lotCountActive, 1);
  EXPECT_EQ(acme.communityCount, 1);
  ASSERT_TRUE(acme.accountMaster.has_value());
  EXPECT_EQ(acme.accountMaster->accountMasterId, 50);
  EXPECT_EQ(acme.accountMaster->accountMasterName, QStringLiteral("National Acme"));
  EXPECT_EQ(acme.accountMaster->createdBy, 7);

  // Three kinds of missing data follow. A builder without a national builder, or with the id of
  // one that is not stored, is still returned with accountMaster empty, whereas a builder whose
  // market is not stored is not returned at all.
  EXPECT_EQ(run(db->getAccount(101).getSingle()).accountMaster, std::nullopt);
  exec(QStringLiteral("UPDATE Account SET account_master_id = 51 WHERE account_id = 101"));  // not stored
  EXPECT_EQ(run(db->getAccount(101).getSingle()).accountMaster, std::nullopt);
  EXPECT_FALSE(run(db->getAccount(104).getSingleOrNull()).has_value());  // market not stored
  // getSingle reports an unknown id by throwing; getSingleOrNull above gives an empty result
  // instead.
  EXPECT_THROW(run(db->getAccount(999).getSingle()), RowCountError);
}

TEST_F(OrganisationQueriesTest, BuilderPickers) {
  // The table holds queries that are not run until the loop calls get. ordered says whether the
  // query promises an order: the lists by market do, the pattern searches do not.
  struct Case {
    const char* name;
    Query<AccountData> query;
    std::vector<std::int64_t> expected;
    bool ordered;
  };
  // Asking for market 3 by itself gives its builder although the market is unassigned, whereas the
  // query for several markets drops it: {1, 3} leaves the two builders of Austin. In the searches
  // %OL% finds Bolt regardless of case, and a null pattern lets every builder of the market
  // through.
  const std::vector<Case> cases{
      {"of one market, by name", db->getAccountDataForMarket(1), {100, 101}, true},
      {"of an unassigned market", db->getAccountDataForMarket(3), {103}, true},
      {"of assigned markets only", db->getAccountDataForMarkets({1, 3}), {100, 101}, true},
      {"of no market", db->getAccountDataForMarkets({}), {}, true},
      {"of a market by pattern", db->searchMarketAccounts(QStringLiteral("%OL%"), 1), {101}, false},
      {"of a market, no pattern", db->searchMarketAccounts(QString(), 2), {102}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ids = column(get(c.query), &AccountData::accountId);
    if (c.ordered) EXPECT_THAT(ids, ElementsAreArray(c.expected));
    else EXPECT_THAT(ids, UnorderedElementsAreArray(c.expected));
  }

  addAccountMaster(51, QStringLiteral("Zeta Homes"));
  // Without a pattern the national builders come sorted by name.
  EXPECT_THAT(column(get(db->searchAccountMaster(QString())), &AccountMasterData::accountMasterName),
              ElementsAre(QStringLiteral("National Acme"), QStringLiteral("Zeta Homes")));
  EXPECT_THAT(column(get(db->searchAccountMaster(QStringLiteral("%zeta%"))), &AccountMasterData::accountMasterId),
              ElementsAre(51));
}

TEST_F(OrganisationQueriesTest, RelatedBuildersShareANameInAssignedMarkets) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> builders, markets, expected;
  };
  // A match needs the name of a given builder and a market that is both given and assigned. For
  // {100} and {1, 2} that is Acme in Austin and in Dallas, so a given builder can be in its own
  // result. Acme of Houston stays out because its market is unassigned, and an empty list on
  // either side gives nothing.
  const std::vector<Case> cases{
      {"same name in another assigned market", {100}, {2}, {102}},
      {"unassigned market gives none", {100}, {3}, {}},
      {"several markets", {100}, {1, 2}, {100, 102}},
      {"several builders", {100, 101}, {1}, {100, 101}},
      {"no builders", {}, {1}, {}},
      {"no markets", {100}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(get(db->getAllRelatedBulderIds(c.builders, c.markets)), UnorderedElementsAreArray(c.expected));
  }
}

TEST_F(OrganisationQueriesTest, DivisionLinksOfABuilder) {
  const auto links = get(db->getDivisionsForAccount(100));
  EXPECT_THAT(column(links, &DivisionAccountConfigExpanded::divisionName),
              UnorderedElementsAre(QStringLiteral("North"), QStringLiteral("South")));
  // Both links name the same builder, so the builder's name is repeated on each row.
  for (const auto& l : links) EXPECT_EQ(l.accountName, QStringLiteral("Acme"));
  EXPECT_THAT(column(get(db->getDivisionsForAccount(101)), &DivisionAccountConfigExpanded::divisionAccountConfigId),
              ElementsAre(3));

  struct Case {
    const char* name;
    std::int64_t builder;
    std::vector<QString> notLinked;
    std::optional<std::int64_t> padLength;
  };
  // Offered are the assigned divisions that serve the builder's market, less those already linked.
  // Bolt in Austin could have North and South and is linked to North, so South is left. Houston is
  // served by North and West, but West is not assigned. The pad length is the largest among the
  // linked divisions: max(4, 6) = 6 for Acme, 4 for Bolt.
  const std::vector<Case> cases{
      {"linked to both of its market", 100, {}, 6},
      {"linked to one", 101, {QStringLiteral("South")}, 4},
      {"other market, none linked", 102, {QStringLiteral("North")}, std::nullopt},
      {"unassigned divisions are never offered", 103, {QStringLiteral("North")}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(column(get(db->getDivisionsNotLinkedForAccount(c.builder)), &DivisionData::divisionName),
                ElementsAreArray(c.notLinked));
    // A builder without links still gives one row, with a null in it, so getSingle works here and
    // the caller has to handle the null.
    EXPECT_EQ(run(db->getMaxLotPadLengthForAccount(c.builder).getSingle()), c.padLength);
  }
}

TEST_F(OrganisationQueriesTest, DefaultIdentifierMethodPrefersTheBuildersDivision) {
  // getDefaultIdentifierMethod takes a whole builder row and not an id, so the row is read first.
  const auto builder = [this](std::int64_t id) {
    return run(db->account().select(QStringLiteral("account_id = ?1"), {id}).getSingle());
  };
  EXPECT_THAT(get(db->getIdentifierMethodForAccount(101)), ElementsAre(IdentifierMethod::manual));
  // West's lotBlock is missing because that division is not assigned.
  EXPECT_THAT(get(db->getDistinctAssignedIdentifierMethod()),
              UnorderedElementsAre(IdentifierMethod::manual, IdentifierMethod::address));

  // Bolt is linked to North, whose method is manual. The assigned divisions as a whole would not
  // settle it, since they hold two methods.
  EXPECT_EQ(run(db->getDefaultIdentifierMethod(builder(101))), IdentifierMethod::manual);
  // Two links: one of them, not a failure.
  EXPECT_THAT(run(db->getDefaultIdentifierMethod(builder(100))),
              ::testing::AnyOf(IdentifierMethod::manual, IdentifierMethod::address));

  // Without a link, the assigned divisions decide, then lotBlock.
  setDivision(6, IdentifierMethod::manual, 6);
  // Builder 102 has no link, so the assigned divisions are asked. Both are manual by now, which
  // leaves one possible answer whichever row is read first.
  EXPECT_EQ(run(db->getDefaultIdentifierMethod(builder(102))), IdentifierMethod::manual);
  // Both divisions change, again so that they agree. The null builder below must take the same
  // path as a builder without links.
  setDivision(5, IdentifierMethod::address, 4);
  setDivision(6, IdentifierMethod::address, 6);
  EXPECT_EQ(run(db->getDefaultIdentifierMethod(std::nullopt)), IdentifierMethod::address);
  // With no division assigned there is nothing left to ask, and both the null builder and the
  // unlinked one end at lotBlock.
  exec(QStringLiteral("UPDATE Division SET is_user_assigned = 0"));
  EXPECT_EQ(run(db->getDefaultIdentifierMethod(std::nullopt)), IdentifierMethod::lotBlock);
  EXPECT_EQ(run(db->getDefaultIdentifierMethod(builder(102))), IdentifierMethod::lotBlock);
}

TEST_F(OrganisationQueriesTest, AssignedDivisionsAndMarketsAndTheirPairs) {
  EXPECT_THAT(column(get(db->getDivisionsAssigned()), &DivisionData::divisionName),
              ElementsAre(QStringLiteral("North"), QStringLiteral("South")));
  EXPECT_THAT(column(get(db->getMarketsAssigned()), &MarketData::marketName),
              ElementsAre(QStringLiteral("Austin"), QStringLiteral("Dallas")));
  EXPECT_THAT(column(get(db->searchAssignedMarkets(QString())), &MarketData::marketId), UnorderedElementsAre(1, 2));
  EXPECT_THAT(column(get(db->searchAssignedMarkets(QStringLiteral("%aus%"))), &MarketData::marketId), ElementsAre(1));
  // Houston is stored and fits the pattern, but a search must not reach past the assigned markets.
  EXPECT_THAT(column(get(db->searchAssignedMarkets(QStringLiteral("%hous%"))), &MarketData::marketId), IsEmpty());

  std::vector<std::pair<QString, QString>> pairs;
  for (const auto& p : get(db->getDivisionMarketsAssigned())) pairs.emplace_back(p.divisionName, p.marketName);
  // Of the five stored links three remain. Both ends have to be assigned: North with Houston fails
  // on the market, West with Houston on both.
  EXPECT_THAT(pairs, UnorderedElementsAre(std::pair(QStringLiteral("North"), QStringLiteral("Austin")),
                                          std::pair(QStringLiteral("North"), QStringLiteral("Dallas")),
                                          std::pair(QStringLiteral("South"), QStringLiteral("Austin"))));

  // This lookup goes by the division's id, and an unknown id gives no row instead of an error.
  EXPECT_TRUE(run(db->getDivisionLotGridConfig(5).getSingleOrNull()).has_value());
  EXPECT_FALSE(run(db->getDivisionLotGridConfig(99).getSingleOrNull()).has_value());
}

TEST_F(OrganisationQueriesTest, MarketsOfADivisionAndTheMarketList) {
  // Unlike the lists above, the markets of a division include unassigned ones, so Houston appears.
  EXPECT_THAT(column(get(db->getMarketDataForDivision(5)), &MarketData::marketName),
              ElementsAre(QStringLiteral("Austin"), QStringLiteral("Dallas"), QStringLiteral("Houston")));
  EXPECT_THAT(column(get(db->getMarketDataForDivision(7)), &MarketData::marketName),
              ElementsAre(QStringLiteral("Houston")));
  const auto ofNorth = get(db->getMarketsForDivision(5));
  EXPECT_THAT(column(ofNorth, &DivisionMarketExpanded::marketName),
              ElementsAre(QStringLiteral("Austin"), QStringLiteral("Dallas"), QStringLiteral("Houston")));
  // The link ids 1, 4 and 5 follow the order of the market names, Austin, Dallas, Houston.
  EXPECT_THAT(column(ofNorth, &DivisionMarketExpanded::divisionMarketId), ElementsAre(1, 4, 5));

  // The flag limits the list to assigned markets. Without it, Empty must appear too, with a count
  // of 0.
  const auto all = get(db->getMarketList(false));
  EXPECT_THAT(column(all, &MarketListData::marketName),
              ElementsAre(QStringLiteral("Austin"), QStringLiteral("Dallas"), QStringLiteral("Empty"),
                          QStringLiteral("Houston")));
  // In the order of the names above: Austin has North and South, Dallas has North, Empty has none,
  // Houston has North and West. The unassigned West counts as well.
  EXPECT_THAT(column(all, &MarketListData::divisionCount), ElementsAre(2, 1, 0, 2));
  EXPECT_THAT(column(get(db->getMarketList(true)), &MarketListData::marketName),
              ElementsAre(QStringLiteral("Austin"), QStringLiteral("Dallas")));

  // South serves Austin alone, so the three other markets are open to it. With the flag set, just
  // the assigned one of them, Dallas, is left.
  EXPECT_THAT(column(get(db->getMarketsNotLinkedForDivision(false, 6)), &MarketData::marketName),
              ElementsAre(QStringLiteral("Dallas"), QStringLiteral("Empty"), QStringLiteral("Houston")));
  EXPECT_THAT(column(get(db->getMarketsNotLinkedForDivision(true, 6)), &MarketData::marketName),
              ElementsAre(QStringLiteral("Dallas")));
}

TEST_F(OrganisationQueriesTest, TeamsOfAssignedMarketsAndTheirMembers) {
  // The arguments are team id, division, market and name. The names run against the expected
  // order: sorted by team name alone, Alpha would come first, but North with Austin puts Zulu
  // there.
  addTeam(1, 6, 1, QStringLiteral("Beta"));
  addTeam(2, 5, 2, QStringLiteral("Alpha"));
  addTeam(3, 5, 1, QStringLiteral("Zulu"));
  addTeam(4, 5, 3, QStringLiteral("Gamma"));   // market not assigned
  addTeam(5, 99, 1, QStringLiteral("Delta"));  // division not stored
  addUser(201, QStringLiteral("Ann"), QStringLiteral("Lee"));
  addUser(202, QStringLiteral("Bob"), QStringLiteral("Ray"));
  addTeamUser(1, 3, 201, AssignmentRole::field);
  addTeamUser(2, 3, 202, AssignmentRole::sales);
  addTeamUser(3, 3, 999, AssignmentRole::field);  // user not stored

  const auto teams = get(db->getAvailableTeams());
  // By division, market and team name.
  EXPECT_THAT(column(teams, &TeamListData::teamName),
              ElementsAre(QStringLiteral("Zulu"), QStringLiteral("Alpha"), QStringLiteral("Beta")));
  EXPECT_EQ(teams[0].divisionName, QStringLiteral("North"));
  EXPECT_EQ(teams[0].marketName, QStringLiteral("Austin"));
  // The two times differ, so mixing up the columns would be noticed.
  EXPECT_EQ(teams[0].createdAt, utcAt(100));
  EXPECT_EQ(teams[0].updatedAt, utcAt(200));

  EXPECT_EQ(run(db->getTeamListData(2).getSingle()).marketName, QStringLiteral("Dallas"));
  // The lookup of one team keeps to the same rules as the list: a team of an unassigned market or
  // of a division that is not stored is not found.
  EXPECT_FALSE(run(db->getTeamListData(4).getSingleOrNull()).has_value());
  EXPECT_FALSE(run(db->getTeamListData(5).getSingleOrNull()).has_value());

  const auto members = get(db->getTeamUserList(3));
  // Three memberships are stored, but user 999 has no row and drops out. The size is asserted
  // first so that the loop cannot pass on an empty list.
  ASSERT_EQ(members.size(), 2u);
  for (const auto& m : members) {
    // The order of members is not checked, so the expected values are picked by user id.
    EXPECT_EQ(m.assignmentRole, m.userId == 201 ? AssignmentRole::field : AssignmentRole::sales);
    EXPECT_EQ(m.teamUserId, m.userId == 201 ? 1 : 2);
    EXPECT_EQ(m.fullName, m.firstName + QLatin1Char(' ') + m.lastName);
  }
  EXPECT_THAT(get(db->getTeamUserList(1)), IsEmpty());
  // 12 is outside the roles. Here the read falls back to undefined, whereas a bad status of a note
  // or attachment makes the read throw.
  exec(QStringLiteral("UPDATE TeamUser SET assignment_role = 12 WHERE team_user_id = 1"));
  EXPECT_THAT(column(get(db->getTeamUserList(3)), &TeamUserListData::assignmentRole),
              ::testing::Contains(AssignmentRole::undefined));
}

TEST_F(OrganisationQueriesTest, UsersForAdministratorsSkipSystemUsersAndLowIds) {
  addUser(50, QStringLiteral("Low"), QStringLiteral("Id"));
  addUser(201, QStringLiteral("Ann"), QStringLiteral("Lee"));
  addUser(202, QStringLiteral("Sys"), QStringLiteral("Tem"), UserType::system);
  addUser(203, QStringLiteral("Cy"), QStringLiteral("Zed"));
  addUser(204, QStringLiteral("Di"), QStringLiteral("Fox"));
  addUser(205, QStringLiteral("Ed"), QStringLiteral("Ash"));
  exec(QStringLiteral("UPDATE User SET email = 'di@corp.com' WHERE user_id = 204"));
  // Link id, user, division. Ann has an assigned division, Cy an unassigned one, Ed one of each
  // and Di none. The system user also gets an assigned division, to show that the link does not
  // let him in.
  linkUserDivision(1, 201, 6);
  linkUserDivision(2, 203, 7);  // only an unassigned division
  linkUserDivision(3, 205, 5);
  linkUserDivision(4, 205, 7);
  linkUserDivision(5, 202, 5);

  struct Case {
    const char* name;
    Query<UserData> query;
    std::vector<QString> expected;  // by full name
  };
  // A null pattern and %% give the same list; a pattern is matched against name and e-mail without
  // regard to case. In the list for assigned divisions Ed appears once, his assigned link being
  // enough, and Di is kept because she has no link. Cy is left out even when the pattern fits his
  // name.
  const std::vector<Case> cases{
      {"all",
       db->getAllUsers(QString()),
       {QStringLiteral("Ann Lee"), QStringLiteral("Cy Zed"), QStringLiteral("Di Fox"), QStringLiteral("Ed Ash")}},
      {"all, every text",
       db->getAllUsers(QStringLiteral("%%")),
       {QStringLiteral("Ann Lee"), QStringLiteral("Cy Zed"), QStringLiteral("Di Fox"), QStringLiteral("Ed Ash")}},
      {"by e-mail", db->getAllUsers(QStringLiteral("%corp%")), {QStringLiteral("Di Fox")}},
      {"by name, ignoring case", db->getAllUsers(QStringLiteral("%ANN%")), {QStringLiteral("Ann Lee")}},
      {"assigned division or none",
       db->getUserForAssignedDivision(QString()),
       {QStringLiteral("Ann Lee"), QStringLiteral("Di Fox"), QStringLiteral("Ed Ash")}},
      {"assigned division by pattern", db->getUserForAssignedDivision(QStringLiteral("%cy%")), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(column(get(c.query), &UserData::fullName), ElementsAreArray(c.expected));
  }
}

TEST_F(OrganisationQueriesTest, LotFilterUsersAreTheUserAndEveryoneAssignedInAssignedMarkets) {
  addCommunity(30, 3, QStringLiteral("Far"));  // unassigned market
  addUser(201, QStringLiteral("Ann"), QStringLiteral("Lee"));
  addUser(203, QStringLiteral("Cy"), QStringLiteral("Zed"));
  addUser(204, QStringLiteral("Di"), QStringLiteral("Fox"));
  addUser(205, QStringLiteral("Ed"), QStringLiteral("Ash"));
  addTeam(1, 5, 1, QStringLiteral("Alpha"));
  addTeamUser(1, 1, 201, AssignmentRole::field);
  addTeamUser(2, 1, 204, AssignmentRole::sales);
  // Ann is assigned to the community both directly and through team 1 and must still be listed
  // once. Di gets in through the team alone. Ed is assigned in a community of unassigned Houston
  // and must not appear.
  assignUser(1, 10, 201, AssignmentRole::field);
  assignTeam(2, 10, 1);
  assignUser(3, 30, 205, AssignmentRole::field);

  // Cy has no assignment at all and is listed because his id is the one passed in. With Ann's id,
  // in the next check, he is gone.
  EXPECT_THAT(column(get(db->getUsersAssignedForAssignedMarkets(203)), &UserDataForLotFilter::fullName),
              ElementsAre(QStringLiteral("Ann Lee"), QStringLiteral("Cy Zed"), QStringLiteral("Di Fox")));
  EXPECT_THAT(column(get(db->getUsersAssignedForAssignedMarkets(201)), &UserDataForLotFilter::userId),
              ElementsAre(201, 204));
}

// Adds entries that contain a 12 in different places, on top of the data of the class above, whose
// builders and lots can be found too.
class SearchTest : public OrganisationQueriesTest {
 protected:
  void SetUp() override {
    OrganisationQueriesTest::SetUp();
    addCommunity(11, 1, QStringLiteral("12th Street"));
    addCommunity(30, 3, QStringLiteral("Far"));
    addAccount(106, 1, QStringLiteral("12 Builders"));
    auto a = lot(QStringLiteral("A"), 10, 100, QStringLiteral("A-1"));
    // The number 12 is in lotNumeric and not in the text A-1, so this lot is found by the list of
    // numbers and not by a pattern such as 12%.
    a.lotNumeric = std::optional<std::int64_t>(12);
    a.buyerName = std::optional<QString>(QStringLiteral("Smith"));
    a.jobNumber = std::optional<QString>(QStringLiteral("J9"));
    a.identifierMethod = IdentifierMethod::lotBlock;
    addLot(a);
    auto b = lot(QStringLiteral("B"), 10, 101, QStringLiteral("1207"));
    b.jobNumber = std::optional<QString>(QStringLiteral("J10"));
    addLot(b);
    // Has the number 12 as well, but lies in a community of unassigned Houston, so no search may
    // return it.
    auto c = lot(QStringLiteral("C"), 30, 103, QStringLiteral("C-3"));
    c.lotNumeric = std::optional<std::int64_t>(12);
    addLot(c);
    auto d = lot(QStringLiteral("D"), 11, 100, QStringLiteral("D-4"));
    // Here the 12 is found in the address alone.
    d.jobAddress = std::optional<QString>(QStringLiteral("12 Elm"));
    addLot(d);
  }

  // "type:key" of each hit, sorted.
  std::vector<QString> hits(std::vector<std::int64_t> numbers, QString main, std::optional<QString> p2 = {},
                            std::optional<QString> p3 = {}, std::optional<QString> p4 = {}) {
    std::vector<QString> out;
    // Lots are identified by an external id, communities and builders by a number. The helper
    // takes whichever is set, so one list of texts can hold all three kinds.
    for (const auto& r : get(db->getMainSearchResults(std::move(numbers), std::move(main), p2, p3, p4))) {
      out.push_back(QStringLiteral("%1:%2")
                        .arg(r.resultType)
                        .arg(r.entityIdExternal.value_or(r.entityId ? QString::number(*r.entityId) : QString())));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(SearchTest, FindsLotsCommunitiesAndBuildersOfAssignedMarkets) {
  // Unlike the builder pickers, the searches run while the table is being built, so found already
  // holds the results when the loop starts.
  struct Case {
    const char* name;
    std::vector<QString> found;
    std::vector<QString> expected;
  };
  // Types are 1 for lots, 2 for communities and 3 for builders. A lot's community or builder name
  // counts for further terms but not for the first: %oak% with %hill% gives the community without
  // its lots, and %acme% gives the builders without theirs. With four terms lot A matches %a% by
  // its own text and the others through its builder Acme.
  const std::vector<Case> cases{
      // Lot number 12, texts starting with 12; the unassigned market's lot 12 is left out.
      {"12",
       hits({12}, QStringLiteral("12%")),
       {QStringLiteral("1:A"), QStringLiteral("1:B"), QStringLiteral("1:D"), QStringLiteral("2:11"),
        QStringLiteral("3:106")}},
      // A further term must match too: the lot's community name counts for lots.
      {"12 oak",
       hits({12}, QStringLiteral("12%"), QStringLiteral("%oak%")),
       {QStringLiteral("1:A"), QStringLiteral("1:B")}},
      {"smith", hits({}, QStringLiteral("%smith%")), {QStringLiteral("1:A")}},
      {"builder name as further term",
       hits({}, QStringLiteral("%j1%"), QStringLiteral("%bolt%")),
       {QStringLiteral("1:B")}},
      {"oak hill", hits({}, QStringLiteral("%oak%"), QStringLiteral("%hill%")), {QStringLiteral("2:10")}},
      {"acme", hits({}, QStringLiteral("%acme%")), {QStringLiteral("3:100"), QStringLiteral("3:102")}},
      {"four terms",
       hits({}, QStringLiteral("%a%"), QStringLiteral("%c%"), QStringLiteral("%m%"), QStringLiteral("%e%")),
       {QStringLiteral("1:A"), QStringLiteral("3:100"), QStringLiteral("3:102")}},
      {"nothing", hits({}, QStringLiteral("%zzz%")), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.found, c.expected);
  }
}

// Lists longer than one statement may bind give what one statement would:
// the same rows, once each, in the same order.
TEST_F(SearchTest, LongListsGiveWhatOneStatementWould) {
  // A low limit on the connection makes a few hundred values too many.
  run(db->run<int>(
      [](DbContext& c) { return sqlite3_limit(c.connection().handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 40); }));
  // Puts 300 ids from 1000000 on, which match nothing, between head and tail. The values that
  // count then lie at the ends of the list and fall into different slices.
  auto padded = [](std::vector<std::int64_t> head, std::vector<std::int64_t> tail) {
    for (std::int64_t i = 0; i < 300; ++i) head.push_back(1'000'000 + i);
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // The number 12 comes after 300 others, so it is met in the last slice. The hits by text do not
  // depend on the numbers and would come once per slice if they were not kept apart.
  EXPECT_EQ(hits(padded({}, {12}), QStringLiteral("12%")), hits({12}, QStringLiteral("12%")));
  // Lot A matches by its buyer and has a number that stands at both ends of the list, but must be
  // returned once.
  EXPECT_EQ(hits(padded({12}, {12}), QStringLiteral("%smith%")), hits({12}, QStringLiteral("%smith%")));

  const auto shortMarkets = column(get(db->getAccountDataForMarkets({1, 3})), &AccountData::accountId);
  // Acme, Bolt and 12 Builders, all of Austin. The check keeps the next comparison from passing on
  // two empty lists.
  ASSERT_EQ(shortMarkets.size(), 3u);
  // Compared in order: rows gathered from several slices have to end up sorted as a single
  // statement would sort them.
  EXPECT_EQ(column(get(db->getAccountDataForMarkets(padded({3}, {1}))), &AccountData::accountId), shortMarkets);

  // Two builders of one name at both ends of the list still give each match once.
  EXPECT_THAT(get(db->getAllRelatedBulderIds(padded({100}, {102}), padded({1}, {2}))), UnorderedElementsAre(100, 102));
}

TEST_F(SearchTest, HitsCarryTheirTitlesAndSubtitles) {
  const auto rows =
      get(db->getMainSearchResults({12}, QStringLiteral("12%"), std::nullopt, std::nullopt, std::nullopt));
  // Lots are compared by the external id as text, the other types by the key read as a number.
  const auto find = [&rows](std::int64_t type, const QString& key) {
    return *std::find_if(rows.begin(), rows.end(), [&](const SearchResult& r) {
      return r.resultType == type && (type == 1 ? r.entityIdExternal == key : r.entityId == key.toLongLong());
    });
  };
  const SearchResult a = find(1, QStringLiteral("A"));
  EXPECT_EQ(a.entityId, std::nullopt);
  EXPECT_EQ(a.title, QStringLiteral("A-1"));
  EXPECT_EQ(a.identifierMethod, IdentifierMethod::lotBlock);
  EXPECT_EQ(a.subtitle1, QStringLiteral("Oak Hill"));
  EXPECT_EQ(a.subtitle3, QStringLiteral("Austin"));
  // Lot A has both a buyer and the job number J9; the buyer comes first, and the job number is the
  // fallback that lot B shows below.
  EXPECT_EQ(a.subtitle4, QStringLiteral("Smith"));
  // A lot without an address gives null here, whereas a community gives an empty text.
  EXPECT_EQ(a.jobAddress, std::nullopt);
  EXPECT_EQ(find(1, QStringLiteral("B")).subtitle4, QStringLiteral("J10"));  // no buyer: the job number

  const SearchResult community = find(2, QStringLiteral("11"));
  EXPECT_EQ(community.entityIdExternal, std::nullopt);
  EXPECT_EQ(community.title, QStringLiteral("12th Street"));
  // A community has no method of its own; its hits carry manual as a fixed value.
  EXPECT_EQ(community.identifierMethod, IdentifierMethod::manual);
  EXPECT_EQ(community.subtitle1, QStringLiteral("Austin"));
  // These fields must hold a text, if an empty one: a null would not compare equal to QString().
  EXPECT_EQ(community.subtitle3, QString());
  EXPECT_EQ(community.subtitle4, QString());
  EXPECT_EQ(community.jobAddress, QString());
  EXPECT_EQ(find(3, QStringLiteral("106")).title, QStringLiteral("12 Builders"));
}

TEST_F(OrganisationQueriesTest, TaskNamesAreDistinct) {
  const QString insert = QStringLiteral(
      "INSERT INTO JobSiteTask (job_site_task_id, division_id, job_site_id_external, stage_type, task_name, "
      "created_at, created_by, updated_at, updated_by) VALUES (?1, 5, ?2, 0, ?3, '2024-01-01T00:00:00.000Z', 1, "
      "'2024-01-01T00:00:00.000Z', 1)");
  exec(insert, {std::int64_t(1), QStringLiteral("L1"), QStringLiteral("Order cabinets")});
  // The same name on a second lot, which must not appear twice in the result.
  exec(insert, {std::int64_t(2), QStringLiteral("L3"), QStringLiteral("Order cabinets")});
  exec(insert, {std::int64_t(3), QStringLiteral("L3"), QStringLiteral("Walk framing")});
  EXPECT_THAT(get(db->getJobSiteTaskNames()),
              UnorderedElementsAre(QStringLiteral("Order cabinets"), QStringLiteral("Walk framing")));
}

}  // namespace
}  // namespace veltrix::db::testing
