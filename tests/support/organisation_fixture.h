/*
 * Each insert helper builds a companion for one row, stamps it through audited() and runs the
 * insert on the fixture's db. The ids a test passes are what tie rows together: the team id given
 * to addTeam is the one to give addTeamUser and assignTeam. Two helpers change rows stored earlier
 * instead, and get() reads a query back as a vector.
 */
#pragma once
// Short ways to store the organisation rows that the query tests need, on
// top of the AppDb fixture. Ids and times are arbitrary but fixed.

#include "support/app_db_fixture.h"

namespace veltrix::db::testing {

class OrganisationTest : public AppDbTest {
 protected:
  // Takes the companion by value and hands the stamped copy back, so it wraps a temporary or a
  // local alike. Creator 7 and updater 8 differ, as do the two times, so a query that mixes the
  // columns up shows it.
  template <typename Companion>
  static Companion audited(Companion c) {
    c.createdAt = utcAt(100);
    c.createdBy = 7;
    c.updatedAt = utcAt(200);
    c.updatedBy = 8;
    return c;
  }

  void addTeam(std::int64_t id, std::int64_t divisionId, std::int64_t marketId, const QString& name) {
    run(db->team().insert(audited(rows::team(id, divisionId, marketId, name))));
  }
  void addTeamUser(std::int64_t id, std::int64_t teamId, std::int64_t userId, AssignmentRole role) {
    run(db->teamUser().insert(audited(rows::teamUser(id, teamId, userId, role))));
  }
  void assignUser(std::int64_t id, std::int64_t communityId, std::int64_t userId, AssignmentRole role) {
    assign(id, communityId, userId, AssignmentType::user, role);
  }
  void assignTeam(std::int64_t id, std::int64_t communityId, std::int64_t teamId,
                  AssignmentRole role = AssignmentRole::none) {
    assign(id, communityId, teamId, AssignmentType::team, role);
  }
  // Users and teams share this one table, and only the type tells whether entity id 5 means user 5
  // or team 5.
  void assign(std::int64_t id, std::int64_t communityId, std::int64_t entityId, AssignmentType type,
              AssignmentRole role) {
    run(db->communityAssignment().insert(audited(rows::assignment(id, communityId, entityId, type, role))));
  }
  void linkAccount(std::int64_t id, std::int64_t communityId, std::int64_t accountId) {
    CommunityAccountCompanion c;
    c.communityAccountId = id;
    c.communityId = communityId;
    c.accountId = accountId;
    run(db->communityAccount().insert(audited(c)));
  }
  void addAlias(std::int64_t id, std::int64_t communityId, const QString& name) {
    CommunityAliasCompanion c = rows::alias(id, communityId, name);
    // An empty optional replaces whatever rows::alias put there, so these aliases carry no tag.
    c.aliasTag = std::optional<QString>();
    run(db->communityAlias().insert(audited(c)));
  }
  void addAccountMaster(std::int64_t id, const QString& name) {
    AccountMasterCompanion c;
    c.accountMasterId = id;
    c.accountMasterName = name;
    run(db->accountMaster().insert(audited(c)));
  }
  void linkDivisionMarket(std::int64_t id, std::int64_t divisionId, std::int64_t marketId) {
    run(db->divisionMarket().insert(audited(rows::divisionMarket(id, divisionId, marketId))));
  }
  void linkDivisionAccount(std::int64_t id, std::int64_t divisionId, std::int64_t accountId) {
    DivisionAccountConfigCompanion c;
    c.divisionAccountConfigId = id;
    c.divisionId = divisionId;
    c.accountId = accountId;
    // The name follows from the row id, so links with different ids get different names: id 3
    // gives "link 3".
    c.divisionAccountName = QStringLiteral("link %1").arg(id);
    run(db->divisionAccountConfig().insert(audited(c)));
  }
  void linkUserDivision(std::int64_t id, std::int64_t userId, std::int64_t divisionId) {
    UserDivisionCompanion c;
    c.userDivisionId = id;
    c.userId = userId;
    c.divisionId = divisionId;
    run(db->userDivision().insert(audited(c)));
  }
  // Updates one division's settings in place.
  void setDivision(std::int64_t id, IdentifierMethod method, std::int64_t padLength) {
    // Only the two settings are filled in, and the companion does not pass through audited(). The
    // division must be stored first: an update adds no row.
    DivisionCompanion c;
    c.defaultIdentifierMethod = method;
    c.defaultLotPadLength = padLength;
    run(db->division().update(c, QStringLiteral("division_id = ?"), {id}));
  }
  // Matches by external id, so the lot must already be stored; otherwise the UPDATE changes no
  // row.
  void completeLot(const QString& id) {
    exec(QStringLiteral("UPDATE JobSite SET job_site_completed_at = '2024-01-01T00:00:00.000Z' WHERE "
                        "job_site_id_external = ?1"),
         {id});
  }

  template <typename T>
  std::vector<T> get(const Query<T>& query) {
    return run(query.get());
  }
};

}  // namespace veltrix::db::testing
