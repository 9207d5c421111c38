#pragma once
// The record lists of a sync result that have a table, each with its wire
// key, its member and its table, listed once, in the order an initial result
// inserts them (parents before their children).

#include "database/app_db.h"
#include "model/sync_results.h"

namespace veltrix::sync {

// Calls `visit(key, member, table)` for each list: `key` is the wire key,
// `member` the SyncResults getter of the list, `table` the typed table.
template <typename Visit>
void forEachStoredList(const db::AppDb& db, Visit&& visit) {
  visit("markets", &SyncResults::markets, db.market());
  visit("divisions", &SyncResults::divisions, db.division());
  visit("division_account_configs", &SyncResults::divisionAccountConfigs, db.divisionAccountConfig());
  visit("division_markets", &SyncResults::divisionMarkets, db.divisionMarket());
  visit("accounts", &SyncResults::accounts, db.account());
  visit("communities", &SyncResults::communities, db.community());
  visit("community_aliases", &SyncResults::communityAliases, db.communityAlias());
  visit("community_assignments", &SyncResults::communityAssignments, db.communityAssignment());
  visit("community_accounts", &SyncResults::communityAccounts, db.communityAccount());
  visit("job_sites", &SyncResults::jobSites, db.jobSite());
  visit("job_site_tasks", &SyncResults::jobSiteTasks, db.jobSiteTask());
  visit("users", &SyncResults::users, db.user());
  visit("user_divisions", &SyncResults::userDivisions, db.userDivision());
  visit("user_markets", &SyncResults::userMarkets, db.userMarket());
  visit("teams", &SyncResults::teams, db.team());
  visit("team_users", &SyncResults::teamUsers, db.teamUser());
  visit("account_masters", &SyncResults::accountMasters, db.accountMaster());
  visit("job_site_notes", &SyncResults::jobSiteNotes, db.jobSiteNote());
  visit("job_site_note_attachments", &SyncResults::jobSiteNoteAttachments, db.jobSiteNoteAttachment());
}

}  // namespace veltrix::sync
