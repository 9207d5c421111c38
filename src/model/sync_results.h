#pragma once
// One batch of the synchronisation: "initial" replaces the client's data,
// "delta" brings changes. Every list is empty unless the batch carries it.

#include "model/account.h"
#include "model/account_master.h"
#include "model/community.h"
#include "model/community_account.h"
#include "model/community_alias.h"
#include "model/community_assignment.h"
#include "model/deleted_row.h"
#include "model/division.h"
#include "model/division_account_config.h"
#include "model/division_market.h"
#include "model/job_site.h"
#include "model/job_site_note.h"
#include "model/job_site_note_attachment.h"
#include "model/job_site_task.h"
#include "model/market.h"
#include "model/team.h"
#include "model/team_user.h"
#include "model/user.h"
#include "model/user_division.h"
#include "model/user_market.h"
#include "model/wire.h"
#include "model/work_order.h"

namespace veltrix {

// clang-format off
#define VELTRIX_SYNC_RESULTS(F) \
  F(syncType,               "sync_type",                 QString,                           Required,    wire::none)        \
  F(serverTime,             "server_time",               Timestamp,                         Required,    wire::none)        \
  F(syncKeys,               "sync_keys",                 wire::List<std::int64_t>,          NeverAbsent, wire::emptyList)   \
  F(divisions,              "divisions",                 wire::List<Division>,              NeverAbsent, wire::emptyList)   \
  F(accounts,               "accounts",                  wire::List<Account>,               NeverAbsent, wire::emptyList)   \
  F(accountMasters,         "account_masters",           wire::List<AccountMaster>,         NeverAbsent, wire::emptyList)   \
  F(divisionAccountConfigs, "division_account_configs",  wire::List<DivisionAccountConfig>, NeverAbsent, wire::emptyList)   \
  F(divisionMarkets,        "division_markets",          wire::List<DivisionMarket>,        NeverAbsent, wire::emptyList)   \
  F(communities,            "communities",               wire::List<Community>,             NeverAbsent, wire::emptyList)   \
  F(jobSites,               "job_sites",                 wire::List<JobSite>,               NeverAbsent, wire::emptyList)   \
  F(jobSiteTasks,           "job_site_tasks",            wire::List<JobSiteTask>,           NeverAbsent, wire::emptyList)   \
  F(jobSiteNotes,           "job_site_notes",            wire::List<JobSiteNote>,           NeverAbsent, wire::emptyList)   \
  F(jobSiteNoteAttachments, "job_site_note_attachments", wire::List<JobSiteNoteAttachment>, NeverAbsent, wire::emptyList)   \
  F(markets,                "markets",                   wire::List<Market>,                NeverAbsent, wire::emptyList)   \
  F(workorders,             "workorders",                wire::List<WorkOrder>,             NeverAbsent, wire::emptyList)   \
  F(communityAliases,       "community_aliases",         wire::List<CommunityAlias>,        NeverAbsent, wire::emptyList)   \
  F(communityAssignments,   "community_assignments",     wire::List<CommunityAssignment>,   NeverAbsent, wire::emptyList)   \
  F(communityAccounts,      "community_accounts",        wire::List<CommunityAccount>,      NeverAbsent, wire::emptyList)   \
  F(users,                  "users",                     wire::List<User>,                  NeverAbsent, wire::emptyList)   \
  F(userDivisions,          "user_divisions",            wire::List<UserDivision>,          NeverAbsent, wire::emptyList)   \
  F(userMarkets,            "user_markets",              wire::List<UserMarket>,            NeverAbsent, wire::emptyList)   \
  F(teams,                  "teams",                     wire::List<Team>,                  NeverAbsent, wire::emptyList)   \
  F(teamUsers,              "team_users",                wire::List<TeamUser>,              NeverAbsent, wire::emptyList)   \
  F(deletedRows,            "deleted_rows",              wire::List<DeletedRow>,            NeverAbsent, wire::emptyList)
// clang-format on
VELTRIX_WIRE_RECORD(SyncResults, VELTRIX_SYNC_RESULTS)

}  // namespace veltrix
