#pragma once
// The larger part of the sample world behind the lot grid: a second
// division with its own column configuration, more markets and builders,
// eight communities and a few hundred lots at every status, some completed
// and some overdue.

#include <vector>

#include "model/account.h"
#include "model/community.h"
#include "model/community_account.h"
#include "model/community_assignment.h"
#include "model/division.h"
#include "model/job_site.h"
#include "model/market.h"
#include "model/user_division.h"

namespace veltrix::sample {

// The rows of the initial sync, filled by the sample world's parts.
struct SampleWorld {
  std::vector<Division> divisions;
  std::vector<Market> markets;
  std::vector<Account> accounts;
  std::vector<Community> communities;
  std::vector<CommunityAccount> communityAccounts;
  std::vector<CommunityAssignment> communityAssignments;
  std::vector<JobSite> jobSites;
  std::vector<UserDivision> userDivisions;
};

// Adds the lot grid's part of the world.
void addSampleLots(SampleWorld& world);

}  // namespace veltrix::sample
