#pragma once
// A signed-out client over the stand-in service with a real database file,
// for the pages of users, teams and the dashboard.

#include <memory>

#include "core/service_locator.h"
#include "database/app_db.h"
#include "support/shell_test_support.h"
#include "support/test_rows.h"

namespace veltrix::test {

class AdminPageTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    const QString path = tempFile(QStringLiteral("veltrix.db"));
    db = &locator().add<db::AppDb>(std::make_shared<db::AppDb>([path] { return path; }));
  }

  template <typename T>
  T run(QCoro::Task<T> task) {
    return runTask(std::move(task));
  }
  template <typename Companion>
  static Companion stamped(Companion c) {
    c.createdAt = Timestamp::fromUnixSeconds(1'700'000'000);
    c.createdBy = 1;
    c.updatedAt = Timestamp::fromUnixSeconds(1'700'000'000);
    c.updatedBy = 1;
    return c;
  }
  void addMarket(std::int64_t id, const QString& name, bool assigned = true) {
    run(db->market().insertOnConflictUpdate(stamped(db::testing::rows::market(id, name, assigned))));
  }
  void addDivision(std::int64_t id, const QString& name, bool assigned = true) {
    run(db->division().insertOnConflictUpdate(stamped(db::testing::rows::division(id, name, assigned))));
  }
  void addDivisionMarket(std::int64_t id, std::int64_t divisionId, std::int64_t marketId) {
    run(db->divisionMarket().insertOnConflictUpdate(
        stamped(db::testing::rows::divisionMarket(id, divisionId, marketId))));
  }
  void addAccount(std::int64_t id, std::int64_t marketId, const QString& name) {
    run(db->account().insertOnConflictUpdate(stamped(db::testing::rows::account(id, marketId, name))));
  }
  void addCommunity(std::int64_t id, std::int64_t marketId, const QString& name) {
    run(db->community().insertOnConflictUpdate(stamped(db::testing::rows::community(id, marketId, name))));
  }
  void addLot(const QString& id, std::int64_t communityId, std::int64_t accountId, FoundationStatus foundation,
              FramingStatus framing = FramingStatus::none, DrywallStatus drywall = DrywallStatus::none) {
    db::JobSiteCompanion c;
    c.jobSiteIdExternal = id;
    c.communityId = communityId;
    c.accountId = accountId;
    c.identifier = id;
    c.identifierMethod = IdentifierMethod::manual;
    c.foundationStatus = foundation;
    c.framingStatus = framing;
    c.mechanicalStatus = MechanicalStatus::none;
    c.drywallStatus = drywall;
    c.createdAt = Timestamp::fromUnixSeconds(1'700'000'000);
    c.updatedAt = Timestamp::fromUnixSeconds(1'700'000'000);
    run(db->jobSite().insert(c));
  }
  void addUser(std::int64_t id, const QString& first, const QString& last, UserType type = UserType::internal) {
    run(db->user().insertOnConflictUpdate(db::testing::rows::user(id, first, last, type)));
  }
  void addTeam(std::int64_t id, std::int64_t division, std::int64_t market, const QString& name) {
    run(db->team().insertOnConflictUpdate(stamped(db::testing::rows::team(id, division, market, name))));
  }
  void addTeamUser(std::int64_t id, std::int64_t team, std::int64_t user) {
    run(db->teamUser().insertOnConflictUpdate(stamped(db::testing::rows::teamUser(id, team, user))));
  }

  db::AppDb* db = nullptr;
};

}  // namespace veltrix::test
