#pragma once
// A signed-out client over the stand-in service with a real database file,
// for the pages of users, teams and the dashboard.

#include <memory>

#include "../controllers/shell_test_support.h"
#include "core/service_locator.h"
#include "database/app_db.h"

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
    db::MarketCompanion c;
    c.marketId = id;
    c.marketName = name;
    c.isUserAssigned = assigned;
    run(db->market().insertOnConflictUpdate(stamped(c)));
  }
  void addDivision(std::int64_t id, const QString& name, bool assigned = true) {
    db::DivisionCompanion c;
    c.divisionId = id;
    c.divisionName = name;
    c.defaultIdentifierMethod = IdentifierMethod::lotBlock;
    c.lotGridConfig = LotGridConfig();
    c.statusOverdueDays = 14;
    c.isUserAssigned = assigned;
    run(db->division().insertOnConflictUpdate(stamped(c)));
  }
  void addDivisionMarket(std::int64_t id, std::int64_t divisionId, std::int64_t marketId) {
    db::DivisionMarketCompanion c;
    c.divisionMarketId = id;
    c.divisionId = divisionId;
    c.marketId = marketId;
    run(db->divisionMarket().insertOnConflictUpdate(stamped(c)));
  }
  void addAccount(std::int64_t id, std::int64_t marketId, const QString& name) {
    db::AccountCompanion c;
    c.accountId = id;
    c.marketId = marketId;
    c.accountName = name;
    run(db->account().insertOnConflictUpdate(stamped(c)));
  }
  void addCommunity(std::int64_t id, std::int64_t marketId, const QString& name) {
    db::CommunityCompanion c;
    c.communityId = id;
    c.marketId = marketId;
    c.communityName = name;
    run(db->community().insertOnConflictUpdate(stamped(c)));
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
    db::UserCompanion c;
    c.userId = id;
    c.userType = type;
    c.username = QStringLiteral("user%1").arg(id);
    c.email = QStringLiteral("user%1@example.com").arg(id);
    c.firstName = first;
    c.lastName = last;
    c.fullName = first + QLatin1Char(' ') + last;
    c.isEnabled = true;
    run(db->user().insertOnConflictUpdate(c));
  }
  void addTeam(std::int64_t id, std::int64_t division, std::int64_t market, const QString& name) {
    db::TeamCompanion c;
    c.teamId = id;
    c.divisionId = division;
    c.marketId = market;
    c.teamName = name;
    run(db->team().insertOnConflictUpdate(stamped(c)));
  }
  void addTeamUser(std::int64_t id, std::int64_t team, std::int64_t user) {
    db::TeamUserCompanion c;
    c.teamUserId = id;
    c.teamId = team;
    c.userId = user;
    c.assignmentRole = AssignmentRole::field;
    run(db->teamUser().insertOnConflictUpdate(stamped(c)));
  }

  db::AppDb* db = nullptr;
};

}  // namespace veltrix::test
