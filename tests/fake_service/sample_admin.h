#pragma once
// The stand-in's answers for the administrative pages: dashboard activity,
// report workbooks and their snapshots, users, teams and their searches.

#include <vector>

#include "model/division_market.h"
#include "model/team.h"
#include "model/team_user.h"
#include "model/user.h"
#include "model/user_division.h"
#include "model/user_market.h"

namespace veltrix::test {
class FakeService;
}

namespace veltrix::sample {

// What the first sync brings for these pages: users with their divisions and
// markets, teams with their members, and the division's markets.
struct AdminSyncRecords {
  std::vector<User> users;
  std::vector<UserDivision> userDivisions;
  std::vector<UserMarket> userMarkets;
  std::vector<Team> teams;
  std::vector<TeamUser> teamUsers;
  std::vector<DivisionMarket> divisionMarkets;
};
AdminSyncRecords sampleAdminRecords();

void serveSampleAdmin(test::FakeService& service);

}  // namespace veltrix::sample
