// The organisation tables and the two views on a real file: defaults, codes
// the client does not know, the unique rules a sync can run into, and what
// the views make of assignments and lots.

#include "support/organisation_fixture.h"

#include <gmock/gmock.h>

namespace veltrix::db::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test stores rows through the fixture's helpers, through companions or by raw SQL, then
// reads them back as typed rows, as counts over raw column text, or through the two views. Every
// test but the one on product type order starts from addOrganisation and relies on the ids it
// brings, such as community 10 and account 100. The class adds two readers that select straight
// from a view with that view's own mapping, and one writer that puts stage codes into JobSite past
// the typed layer. The kind of exception matters: InvalidDataError means the insert was refused
// before SQLite saw it, SqliteError that the database refused it.
class OrganisationTablesTest : public OrganisationTest {
 protected:
  // The condition is pasted into the SQL and nothing is bound, so it has to be complete, with its
  // values written inline. The default 1 is true for every row.
  std::vector<CommunityAssignmentUserData> viewRows(const QString& where = QStringLiteral("1")) {
    return get(Query<CommunityAssignmentUserData>::fromSql(
        db.get(), QStringLiteral("SELECT * FROM CommunityAssignmentUser WHERE ") + where, {},
        {QStringLiteral("CommunityAssignment")}, db->communityAssignmentUser().mapping()));
  }
  // Sorted by account so that rows can be compared by position.
  std::vector<LotStageBuilderTotal> totals() {
    return get(Query<LotStageBuilderTotal>::fromSql(
        db.get(), QStringLiteral("SELECT * FROM LotStageBuilderTotals ORDER BY account_id"), {},
        {QStringLiteral("JobSite")}, db->lotStageBuilderTotals().mapping()));
  }
  // Takes plain integers so that codes outside the known ones, such as -1, can be stored. The lot
  // must exist already: an UPDATE that matches no row changes nothing and raises no error.
  void setStages(const QString& lotId, int foundation, int framing, int mechanical, int drywall) {
    exec(QStringLiteral("UPDATE JobSite SET foundation_status = ?2, framing_status = ?3, mechanical_status = ?4, "
                        "drywall_status = ?5 WHERE job_site_id_external = ?1"),
         {lotId, std::int64_t(foundation), std::int64_t(framing), std::int64_t(mechanical), std::int64_t(drywall)});
  }
};

TEST_F(OrganisationTablesTest, ColumnsLeftOutOfAnInsertTakeTheirDefaults) {
  addOrganisation();

  const CommunityData community = run(db->community().select().getSingle());
  EXPECT_THAT(community.productTypes, IsEmpty());
  // The raw text is checked as well, because an empty list read through the converter does not
  // show what the column holds.
  EXPECT_EQ(count(QStringLiteral("Community"), QStringLiteral("product_types = '[]'")), 1);
  EXPECT_THAT(run(db->account().select().getSingle()).noteEmailRecipients, IsEmpty());

  // Sets only part of the columns, so that the values checked below can come from nowhere but the
  // defaults.
  DivisionCompanion bare;
  bare.divisionId = 6;
  bare.divisionName = QStringLiteral("Bare");
  bare.defaultIdentifierMethod = IdentifierMethod::address;
  bare.lotGridConfig = LotGridConfig();
  bare.createdAt = utcAt(0);
  bare.updatedAt = utcAt(0);
  run(db->division().insert(bare));
  const DivisionData division =
      run(db->division().select(QStringLiteral("division_id = ?1"), {std::int64_t(6)}).getSingle());
  EXPECT_EQ(division.defaultLotPadLength, 4);
  EXPECT_EQ(division.statusOverdueDays, 14);
  EXPECT_FALSE(division.enableEmailNoteSelf);
  EXPECT_FALSE(division.isUserAssigned);
  EXPECT_EQ(division.createdBy, 0);

  // The user links keep their audit users required; a team defaults them to 0.
  UserDivisionCompanion link;
  link.userDivisionId = 1;
  link.userId = 2;
  link.divisionId = 6;
  link.createdAt = utcAt(0);
  link.updatedAt = utcAt(0);
  // With updatedBy set, createdBy is the only required column left out, and ElementsAre accepts
  // exactly that one failure.
  link.updatedBy = 1;
  EXPECT_THAT(db->userDivision().validateIntegrity(link, true),
              ElementsAre(IntegrityFailure{QStringLiteral("createdBy"), IntegrityProblem::Missing}));
  EXPECT_THROW(run(db->userDivision().insert(link)), InvalidDataError);
  TeamCompanion team;
  team.teamId = 3;
  team.divisionId = 6;
  team.marketId = 1;
  team.teamName = QStringLiteral("Framers");
  team.createdAt = utcAt(0);
  team.updatedAt = utcAt(0);
  run(db->team().insert(team));
  EXPECT_EQ(run(db->team().select().getSingle()).createdBy, 0);

  // A missing required column with a converter reaches SQLite and its NOT NULL.
  MarketCompanion noTimes;
  noTimes.marketId = 2;
  noTimes.marketName = QStringLiteral("Dallas");
  // An empty failure list does not promise that the insert succeeds: the two unset times are
  // passed over here and stop the row only in SQLite.
  EXPECT_TRUE(db->market().validateIntegrity(noTimes, true).empty());
  EXPECT_THROW(run(db->market().insert(noTimes)), SqliteError);
  // The times are unset here too, yet only marketName is reported, which shows again that
  // validation does not look at columns with a converter.
  MarketCompanion noName;
  noName.marketId = 2;
  EXPECT_THAT(db->market().validateIntegrity(noName, true),
              ElementsAre(IntegrityFailure{QStringLiteral("marketName"), IntegrityProblem::Missing}));
}

TEST_F(OrganisationTablesTest, StoredCodesTheClientDoesNotKnowReadAsUndefined) {
  addOrganisation();
  addUser(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
  addDivision(5, QStringLiteral("North"), true);
  assignUser(1, 10, 101, AssignmentRole::field);
  // Raw SQL is used because the typed fields only offer the known enum values. The updates need no
  // WHERE, as each of these tables holds a single row here.
  exec(QStringLiteral("UPDATE CommunityAssignment SET assignment_role = 9, assignment_type = 5"));
  exec(QStringLiteral("UPDATE User SET user_type = 7"));
  exec(QStringLiteral("UPDATE Division SET default_identifier_method = 5"));
  exec(QStringLiteral("UPDATE Community SET product_types = '[2,1,9]'"));

  const auto assignment = run(db->communityAssignment().select().getSingle());
  EXPECT_EQ(assignment.assignmentRole, AssignmentRole::undefined);
  EXPECT_EQ(assignment.assignmentType, AssignmentType::undefined);
  EXPECT_EQ(run(db->user().select().getSingle()).userType, UserType::undefined);
  EXPECT_EQ(run(db->division().select().getSingle()).defaultIdentifierMethod, IdentifierMethod::undefined);
  const CommunityData community = run(db->community().select().getSingle());
  // An unknown code keeps its place in the list instead of being dropped: 2 reads as tile, 1 as
  // cabinet and 9 as undefined, so three codes give three entries.
  EXPECT_THAT(community.productTypes, ElementsAre(ProductType::tile, ProductType::cabinet, ProductType::undefined));
  EXPECT_TRUE(community.toString().contains(QStringLiteral("productTypes: [tile, cabinet, undefined]")));
}

TEST_F(OrganisationTablesTest, ProductTypesKeepTheirOrderAsCodes) {
  // Stores a market by itself instead of calling addOrganisation, which would bring a community of
  // its own; getSingle below needs exactly one.
  addMarket(1, QStringLiteral("Austin"));
  CommunityCompanion c;
  c.communityId = 10;
  c.marketId = 1;
  c.communityName = QStringLiteral("Oak Hill");
  c.productTypes = std::vector<ProductType>{ProductType::tile, ProductType::cabinet};
  c.createdAt = utcAt(0);
  c.updatedAt = utcAt(0);
  run(db->community().insert(c));
  // Tile is code 2 and cabinet code 1, so text in ascending order would be [1,2]; finding [2,1]
  // proves that the list is not sorted on the way in.
  EXPECT_EQ(count(QStringLiteral("Community"), QStringLiteral("product_types = '[2,1]'")), 1);
  EXPECT_THAT(run(db->community().select().getSingle()).productTypes,
              ElementsAre(ProductType::tile, ProductType::cabinet));
}

TEST_F(OrganisationTablesTest, UniqueRulesThatASyncCanRunInto) {
  addOrganisation();
  addUser(101, QStringLiteral("Ann"), QStringLiteral("Lee"));

  // Another user id with a stored e-mail address (or user name) is refused,
  // also as an insert-or-update, whose conflict target is the key alone.
  UserCompanion clash;
  // No user 102 is stored, so the insert-or-update finds no key to update and acts as a plain
  // insert, which then meets the taken e-mail address.
  clash.userId = 102;
  clash.userType = UserType::internal;
  clash.username = QStringLiteral("other");
  clash.email = QStringLiteral("user101@example.com");
  clash.firstName = QStringLiteral("Bob");
  clash.lastName = QStringLiteral("Ray");
  clash.fullName = QStringLiteral("Bob Ray");
  clash.isEnabled = true;
  EXPECT_THROW(run(db->user().insertOnConflictUpdate(clash)), SqliteError);
  // The address is now free and the user name taken, so each unique rule is met by itself.
  clash.email = QStringLiteral("bob@example.com");
  clash.username = QStringLiteral("user101");
  EXPECT_THROW(run(db->user().insert(clash)), SqliteError);
  clash.username = QStringLiteral("USER101");  // letter case makes another name
  clash.email = QStringLiteral("USER101@example.com");
  run(db->user().insert(clash));
  // User 101 and the last insert make two; the refused attempts left no row behind.
  EXPECT_EQ(count(QStringLiteral("User")), 2);

  // A second link of one builder to one community is refused; the schema
  // takes the same assignment, membership or division link twice.
  linkAccount(1, 10, 100);
  EXPECT_THROW(linkAccount(2, 10, 100), SqliteError);
  assignUser(1, 10, 101, AssignmentRole::field);
  assignUser(2, 10, 101, AssignmentRole::field);
  addDivision(5, QStringLiteral("North"), true);
  addTeam(1, 5, 1, QStringLiteral("Alpha"));
  addTeamUser(1, 1, 101, AssignmentRole::field);
  // Same team and user as the row before but another role, so one person can hold two roles in a
  // team.
  addTeamUser(2, 1, 101, AssignmentRole::sales);
  linkDivisionAccount(1, 5, 100);
  linkDivisionAccount(2, 5, 100);
  EXPECT_EQ(count(QStringLiteral("CommunityAssignment")), 2);
  EXPECT_EQ(count(QStringLiteral("TeamUser")), 2);
  EXPECT_EQ(count(QStringLiteral("DivisionAccountConfig")), 2);
}

TEST_F(OrganisationTablesTest, CommunityUpdateKeepsItsLotsAndItsDeleteLeavesItsLinks) {
  addOrganisation();
  addLot(lot(QStringLiteral("L1")));
  linkAccount(1, 10, 100);
  addAlias(1, 10, QStringLiteral("Oaks"));
  // No user 101 is stored in this test; CommunityAssignment accepts the row all the same.
  assignUser(1, 10, 101, AssignmentRole::field);
  // Gives the street a value first, so that the update below has something to clear.
  exec(QStringLiteral("UPDATE Community SET community_street2 = 'Suite 4'"));

  CommunityCompanion renamed;
  renamed.communityId = 10;
  renamed.marketId = 1;
  renamed.communityName = QStringLiteral("Oak Hills");
  // An empty optional that is assigned counts as a value: the update writes NULL over 'Suite 4'.
  renamed.communityStreet2 = std::optional<QString>();
  renamed.createdAt = utcAt(0);
  renamed.updatedAt = utcAt(50);
  run(db->community().insertOnConflictUpdate(renamed));
  const CommunityData stored = run(db->community().select().getSingle());
  EXPECT_EQ(stored.communityName, QStringLiteral("Oak Hills"));
  EXPECT_EQ(stored.communityStreet2, std::nullopt);
  // The lot survives because the conflict updates the community row in place. Replacing the row
  // would delete it first, and deleting a community takes its lots along, as the end of this test
  // shows.
  EXPECT_EQ(count(QStringLiteral("JobSite")), 1);

  // A lot cannot name a community that is not stored.
  EXPECT_THROW(addLot(lot(QStringLiteral("L2"), 11)), SqliteError);

  // Only the lots go with the community. The account link, alias and assignment stay behind, still
  // naming community 10, so code that reads them cannot assume that the community exists.
  run(db->community().deleteWhere(QStringLiteral("community_id = ?1"), {std::int64_t(10)}));
  EXPECT_EQ(count(QStringLiteral("JobSite")), 0);
  EXPECT_EQ(count(QStringLiteral("CommunityAccount")), 1);
  EXPECT_EQ(count(QStringLiteral("CommunityAlias")), 1);
  EXPECT_EQ(count(QStringLiteral("CommunityAssignment")), 1);
}

TEST_F(OrganisationTablesTest, AssignmentViewExpandsTeamsIntoTheirMembersWithTheirOwnRoles) {
  addOrganisation();
  addCommunity(11, 1, QStringLiteral("Elm Park"));
  addDivision(5, QStringLiteral("North"), true);
  addUser(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
  // The last argument makes Bob a disabled user; he still gets a row in the view, with isEnabled
  // false.
  addUser(102, QStringLiteral("Bob"), QStringLiteral("Ray"), UserType::internal, false);
  addUser(103, QStringLiteral("Cy"), QStringLiteral("Zed"));
  addTeam(1, 5, 1, QStringLiteral("Beta"));
  addTeam(2, 5, 1, QStringLiteral("Alpha"));
  addTeam(3, 5, 1, QStringLiteral("Nobody"));
  addTeamUser(1, 1, 101, AssignmentRole::preinspection);
  addTeamUser(2, 2, 102, AssignmentRole::sales);
  addTeamUser(3, 2, 101, AssignmentRole::field);
  addTeamUser(4, 2, 999, AssignmentRole::field);  // a member whose user is not stored
  assignUser(1, 10, 101, AssignmentRole::field);
  // Team 1 is assigned as sales while its member Ann is stored with preinspection, and
  // preinspection is what the view reports.
  assignTeam(2, 10, 1, AssignmentRole::sales);  // the members' own roles count
  assignTeam(3, 10, 2);
  assignTeam(4, 10, 3);                           // no members: no row
  assignUser(5, 10, 998, AssignmentRole::field);  // user not stored: no row
  assignUser(6, 11, 103, AssignmentRole::none);

  // Holds what differs between the expected rows. The community is compared with 10 in the loop,
  // and the full name and user name are covered once by the toString check.
  struct Row {
    std::int64_t assignmentId;
    const char* team;
    std::int64_t userId;
    bool enabled;
    AssignmentRole role;
    AssignmentType type;
  };
  // The order is part of the expectation, since rows are compared by index: Ann comes before Bob
  // in Alpha although his membership was stored first. Ann appears three times, once for each
  // assignment that reaches her; the view does not merge them.
  const std::vector<Row> expected{
      {3, "Alpha", 101, true, AssignmentRole::field, AssignmentType::team},
      {3, "Alpha", 102, false, AssignmentRole::sales, AssignmentType::team},
      {2, "Beta", 101, true, AssignmentRole::preinspection, AssignmentType::team},
      {1, "", 101, true, AssignmentRole::field, AssignmentType::user},
  };
  const auto rows = get(db->getCommunityAssignmentsForId(10));
  // Has to be an ASSERT: the loop indexes both lists by the same i, so unequal sizes must end the
  // test here.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].communityAssignmentId, expected[i].assignmentId);
    EXPECT_EQ(rows[i].teamName, QString::fromLatin1(expected[i].team));
    EXPECT_EQ(rows[i].userId, expected[i].userId);
    EXPECT_EQ(rows[i].isEnabled, expected[i].enabled);
    EXPECT_EQ(rows[i].assignmentRole, expected[i].role);
    EXPECT_EQ(rows[i].assignmentType, expected[i].type);
    EXPECT_EQ(rows[i].communityId, 10);
  }
  // A user who is assigned directly has an empty team name, so nothing stands between "teamName: "
  // and the comma.
  EXPECT_EQ(rows[3].toString(),
            QStringLiteral("CommunityAssignmentUserData(communityAssignmentId: 1, teamName: , userId: 101, fullName: "
                           "Ann Lee, username: user101, isEnabled: true, assignmentRole: field, assignmentType: user, "
                           "communityId: 10)"));
  EXPECT_EQ(viewRows(QStringLiteral("community_id = 11")).size(), 1u);

  // A deleted team or user no longer expands.
  run(db->team().deleteWhere(QStringLiteral("team_id = 2")));
  run(db->user().deleteWhere(QStringLiteral("user_id = 103")));
  // Of the four rows the two from Alpha are gone, which leaves Ann through Beta and Ann assigned
  // directly.
  EXPECT_EQ(get(db->getCommunityAssignmentsForId(10)).size(), 2u);
  EXPECT_THAT(viewRows(QStringLiteral("community_id = 11")), IsEmpty());
}

// Drywall decides first: 3 counts as drywall and 1 as install, whatever the earlier stages say,
// and an unknown code such as -1 does not fall back to them. Lot U therefore has no stage although
// its foundation, framing and mechanical are all 1. Completion outranks everything: lot C has
// drywall 1 but is not counted under install.
TEST_F(OrganisationTablesTest, StageTotalsCountEachOpenLotInItsFurthestStageOnly) {
  addOrganisation();
  addAccount(101, 1, QStringLiteral("Idle"));   // no lots: no row
  addAccount(102, 99, QStringLiteral("Lost"));  // market not stored: no row
  struct Case {
    const char* lot;
    int foundation, framing, mechanical, drywall;
    bool completed;
  };
  // foundation, framing, mechanical, drywall, install, completed
  const std::vector<Case> cases{
      {"F", 2, 0, 0, 0, false},   // foundation
      {"R", 2, 1, 0, 0, false},   // framing wins over foundation
      {"M", 0, 0, 3, 0, false},   // mechanical
      {"D", 1, 1, 1, 3, false},   // drywall hung
      {"I", 0, 2, 0, 1, false},   // drywall complete: install
      {"U", 1, 1, 1, -1, false},  // unknown drywall code: no stage
      {"N", 0, 0, 0, 0, false},   // nothing started: total only
      {"C", 1, 1, 1, 1, true},    // completed
  };
  // The lot is added first because setStages only updates an existing row.
  for (const auto& c : cases) {
    addLot(lot(QString::fromLatin1(c.lot)));
    setStages(QString::fromLatin1(c.lot), c.foundation, c.framing, c.mechanical, c.drywall);
    if (c.completed) completeLot(QString::fromLatin1(c.lot));
  }
  // This lot belongs to the account whose market is not stored, so it neither creates a row nor
  // raises Acme's total.
  addLot(lot(QStringLiteral("X"), 10, 102));

  const auto rows = totals();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0],
            (LotStageBuilderTotal{100, QStringLiteral("Acme"), QStringLiteral("Austin"), 8, 1, 1, 1, 1, 1, 1}));

  EXPECT_THAT(get(db->getLotStageBuilderTotals()),
              ElementsAre(::testing::Field(&GetLotStageBuilderTotalsResult::marketName, QStringLiteral("Austin"))));
  // Acme is the only account with a row in the view, so the sums equal its own five stage counts.
  const auto sums = get(db->getLotStageBuilderTotals()).front();
  EXPECT_EQ((std::vector<std::int64_t>{sums.foundationTotal, sums.framingTotal, sums.mechanicalTotal, sums.drywallTotal,
                                       sums.installTotal}),
            (std::vector<std::int64_t>{1, 1, 1, 1, 1}));
}

TEST_F(OrganisationTablesTest, ReadersOfAViewFollowTheTablesBehindIt) {
  addOrganisation();
  addDivision(5, QStringLiteral("North"), true);
  addUser(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
  addTeam(1, 5, 1, QStringLiteral("Alpha"));
  // The team has no members yet, so the assignment expands to nothing and the watch starts out
  // empty.
  assignTeam(1, 10, 1);

  Watcher<CommunityAssignmentUserData> assignments;
  assignments.watch(db->getCommunityAssignmentsForId(10));
  ASSERT_TRUE(assignments.waitFor(1));
  EXPECT_THAT(assignments.rows, IsEmpty());
  // Writes TeamUser and not CommunityAssignment: the watch must also react to a table that it
  // reaches only through the view.
  addTeamUser(1, 1, 101, AssignmentRole::field);
  ASSERT_TRUE(assignments.waitFor(2));
  EXPECT_EQ(assignments.rows.size(), 1u);

  Watcher<GetLotStageBuilderTotalsResult> stages;
  stages.watch(db->getLotStageBuilderTotals());
  ASSERT_TRUE(stages.waitFor(1));
  EXPECT_THAT(stages.rows, IsEmpty());
  addLot(lot(QStringLiteral("L1")));
  ASSERT_TRUE(stages.waitFor(2));
  EXPECT_EQ(stages.rows.size(), 1u);
  // The new account has no lots and so adds no row. A third result is still expected, because a
  // write to a table behind the view triggers it, not a change in the rows.
  addAccount(101, 1, QStringLiteral("Other"));
  ASSERT_TRUE(stages.waitFor(3));
  // A view stands for exactly the tables it reads.
  EXPECT_EQ(db->getLotStageBuilderTotals().readTables(),
            (QSet<QString>{QStringLiteral("JobSite"), QStringLiteral("Account"), QStringLiteral("Market")}));
}

}  // namespace
}  // namespace veltrix::db::testing
