#include "api/conversions.h"

#include "model/account.h"
#include "model/account_master.h"
#include "model/community.h"
#include "model/community_account.h"
#include "model/community_alias.h"
#include "model/community_assignment.h"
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
#include "model/user_config.h"
#include "model/user_division.h"
#include "model/user_market.h"

#include <limits>

namespace veltrix::api {
namespace {

template <typename Companion, typename Record>
void setAudit(Companion& c, const Record& r) {
  c.createdAt = r.createdAt();
  c.createdBy = r.createdBy();
  c.updatedAt = r.updatedAt();
  c.updatedBy = r.updatedBy();
}

}  // namespace

std::optional<std::int64_t> lotNumeric(const std::optional<QString>& lot) {
  if (!lot) return std::nullopt;
  QStringView text = QStringView(*lot).trimmed();
  bool negative = false;
  if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
    negative = text.front() == QLatin1Char('-');
    text = text.mid(1);
  }
  int base = 10;
  if (text.size() > 2 && text.front() == QLatin1Char('0') && (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'))) {
    base = 16;
    text = text.mid(2);
  }
  if (text.isEmpty()) return std::nullopt;
  // Accumulate as a negative number: its range holds the smallest int64 too.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  for (const QChar ch : text) {
    const int digit = ch.isDigit() && ch.unicode() < 128 ? ch.unicode() - '0'
                      : base == 16 && ch.toLower() >= QLatin1Char('a') && ch.toLower() <= QLatin1Char('f')
                          ? ch.toLower().unicode() - 'a' + 10
                          : -1;
    if (digit < 0 || digit >= base) return std::nullopt;
    if (value < (kMin + digit) / base) return std::nullopt;
    value = value * base - digit;
  }
  if (negative) return value;
  if (value == kMin) return std::nullopt;
  return -value;
}

QString fullName(const User& user) { return user.firstName() + QLatin1Char(' ') + user.lastName(); }

db::JobSiteCompanion toCompanion(const JobSite& j) {
  db::JobSiteCompanion c;
  c.jobSiteIdExternal = j.jobSiteIdExternal();
  c.communityId = j.communityId();
  c.communityAliasId = j.communityAliasId();
  c.accountId = j.accountId();
  c.identifier = j.identifier();
  c.identifierMethod = j.identifierMethod();
  c.jobNumber = j.jobNumber();
  c.lot = j.lot();
  c.lotNumeric = lotNumeric(j.lot());
  c.block = j.block();
  c.jobAddress = j.jobAddress();
  c.jobCity = j.jobCity();
  c.jobState = j.jobState();
  c.jobZip = j.jobZip();
  c.buyerName = j.buyerName();
  c.sourceType = j.sourceType();
  c.foundationStatus = j.foundationStatus();
  c.foundationUpdatedAt = j.foundationUpdatedAt();
  c.framingStatus = j.framingStatus();
  c.framingUpdatedAt = j.framingUpdatedAt();
  c.preinspectionStatus = j.preinspectionStatus();
  c.preinspectionUpdatedAt = j.preinspectionUpdatedAt();
  c.mechanicalStatus = j.mechanicalStatus();
  c.mechanicalUpdatedAt = j.mechanicalUpdatedAt();
  c.drywallStatus = j.drywallStatus();
  c.drywallUpdatedAt = j.drywallUpdatedAt();
  c.hvacStatus = j.hvacStatus();
  c.hvacUpdatedAt = j.hvacUpdatedAt();
  // The trades by meaning: wire and table order them differently.
  c.cabinetStatus = j.cabinetStatus();
  c.cabinetUpdatedAt = j.cabinetUpdatedAt();
  c.tileStatus = j.tileStatus();
  c.tileUpdatedAt = j.tileUpdatedAt();
  c.countertopStatus = j.countertopStatus();
  c.countertopUpdatedAt = j.countertopUpdatedAt();
  c.backsplashStatus = j.backsplashStatus();
  c.backsplashUpdatedAt = j.backsplashUpdatedAt();
  c.woodStatus = j.woodStatus();
  c.woodUpdatedAt = j.woodUpdatedAt();
  c.lvtLvpStatus = j.lvtLvpStatus();
  c.lvtLvpUpdatedAt = j.lvtLvpUpdatedAt();
  c.sheetVinylStatus = j.sheetVinylStatus();
  c.sheetVinylUpdatedAt = j.sheetVinylUpdatedAt();
  c.carpetStatus = j.carpetStatus();
  c.carpetUpdatedAt = j.carpetUpdatedAt();
  c.maxStatusUpdatedAt = j.maxStatusUpdatedAt();
  c.orderEntryCompletedAt = j.orderEntryCompletedAt();
  c.lastVisitAt = j.lastVisitAt();
  c.jobSiteCompletedAt = j.jobSiteCompletedAt();
  setAudit(c, j);
  c.syncStatus = SyncStatus::synced;
  return c;
}

db::JobSiteTaskCompanion toCompanion(const JobSiteTask& t) {
  db::JobSiteTaskCompanion c;
  c.jobSiteTaskId = t.jobSiteTaskId();
  c.divisionId = t.divisionId();
  c.jobSiteIdExternal = t.jobSiteIdExternal();
  c.stageType = t.stageType();
  c.taskName = t.taskName();
  c.taskCompletedAt = t.taskCompletedAt();
  c.taskCompletedBy = t.taskCompletedBy();
  setAudit(c, t);
  c.syncStatus = SyncStatus::synced;
  return c;
}

db::JobSiteNoteCompanion toCompanion(const JobSiteNote& n) {
  db::JobSiteNoteCompanion c;
  c.jobSiteNoteIdExternal = n.jobSiteNoteIdExternal();
  c.jobSiteIdExternal = n.jobSiteIdExternal();
  c.category = n.category();
  c.noteType = n.noteType();
  c.isEmailNote = n.isEmailNote();
  c.content = n.content();
  c.isEdited = std::optional<bool>(n.isEdited());
  c.syncStatus = SyncStatus::synced;
  setAudit(c, n);
  return c;
}

db::JobSiteNoteAttachmentCompanion toCompanion(const JobSiteNoteAttachment& a) {
  db::JobSiteNoteAttachmentCompanion c;
  c.jobSiteNoteAttachmentIdExternal = a.jobSiteNoteAttachmentIdExternal();
  c.jobSiteNoteIdExternal = a.jobSiteNoteIdExternal();
  c.jobSiteIdExternal = a.jobSiteIdExternal();
  c.fileExtension = a.fileExtension();
  c.syncStatus = SyncStatus::synced;
  setAudit(c, a);
  return c;
}

db::AccountCompanion toCompanion(const Account& a) {
  db::AccountCompanion c;
  c.accountId = a.accountId();
  c.accountMasterId = a.accountMasterId();
  c.marketId = a.marketId();
  c.accountName = a.accountName();
  const auto& recipients = a.noteEmailRecipients();
  c.noteEmailRecipients = QStringList(recipients.begin(), recipients.end());
  setAudit(c, a);
  return c;
}

db::AccountMasterCompanion toCompanion(const AccountMaster& m) {
  db::AccountMasterCompanion c;
  c.accountMasterId = m.accountMasterId();
  c.accountMasterName = m.accountMasterName();
  setAudit(c, m);
  return c;
}

db::MarketCompanion toCompanion(const Market& m) {
  db::MarketCompanion c;
  c.marketId = m.marketId();
  c.marketName = m.marketName();
  c.isUserAssigned = m.isUserAssigned().value_or(false);
  setAudit(c, m);
  return c;
}

db::DivisionCompanion toCompanion(const Division& d) {
  db::DivisionCompanion c;
  c.divisionId = d.divisionId();
  c.divisionName = d.divisionName();
  c.defaultIdentifierMethod = d.defaultIdentifierMethod();
  c.lotGridConfig = d.lotGridConfig();
  c.defaultLotPadLength = d.defaultLotPadLength();
  c.statusOverdueDays = d.statusOverdueDays();
  c.enableEmailNoteSelf = d.enableEmailNoteSelf();
  c.isUserAssigned = d.isUserAssigned().value_or(false);
  setAudit(c, d);
  return c;
}

db::DivisionAccountConfigCompanion toCompanion(const DivisionAccountConfig& d) {
  db::DivisionAccountConfigCompanion c;
  c.divisionAccountConfigId = d.divisionAccountConfigId();
  c.divisionId = d.divisionId();
  c.accountId = d.accountId();
  c.divisionAccountName = d.divisionAccountName();
  c.externalId = d.externalId();
  setAudit(c, d);
  return c;
}

db::DivisionMarketCompanion toCompanion(const DivisionMarket& d) {
  db::DivisionMarketCompanion c;
  c.divisionMarketId = d.divisionMarketId();
  c.divisionId = d.divisionId();
  c.marketId = d.marketId();
  setAudit(c, d);
  return c;
}

db::CommunityCompanion toCompanion(const Community& m) {
  db::CommunityCompanion c;
  c.communityId = m.communityId();
  c.marketId = m.marketId();
  c.communityName = m.communityName();
  c.communityStreet1 = m.communityStreet1();
  c.communityStreet2 = m.communityStreet2();
  c.communityCity = m.communityCity();
  c.communityState = m.communityState();
  c.communityZip = m.communityZip();
  c.accentColor = m.accentColor();
  const auto& types = m.productTypes();
  c.productTypes = std::vector<ProductType>(types.begin(), types.end());
  setAudit(c, m);
  return c;
}

db::CommunityAccountCompanion toCompanion(const CommunityAccount& a) {
  db::CommunityAccountCompanion c;
  c.communityAccountId = a.communityAccountId();
  c.communityId = a.communityId();
  c.accountId = a.accountId();
  setAudit(c, a);
  return c;
}

db::CommunityAliasCompanion toCompanion(const CommunityAlias& a) {
  db::CommunityAliasCompanion c;
  c.communityAliasId = a.communityAliasId();
  c.communityId = a.communityId();
  c.aliasName = a.aliasName();
  c.aliasTag = a.aliasTag();
  setAudit(c, a);
  return c;
}

db::CommunityAssignmentCompanion toCompanion(const CommunityAssignment& a) {
  db::CommunityAssignmentCompanion c;
  c.communityAssignmentId = a.communityAssignmentId();
  c.assignmentRole = a.assignmentRole();
  c.assignmentType = a.assignmentType();
  c.communityId = a.communityId();
  c.assignedEntityId = a.assignedEntityId();
  setAudit(c, a);
  return c;
}

db::UserCompanion toCompanion(const User& u) {
  db::UserCompanion c;
  c.userId = u.userId();
  c.userType = u.userType();
  c.username = u.username();
  c.email = u.email();
  c.firstName = u.firstName();
  c.lastName = u.lastName();
  c.fullName = fullName(u);
  c.isEnabled = u.isEnabled();
  return c;
}

db::UserDivisionCompanion toCompanion(const UserDivision& u) {
  db::UserDivisionCompanion c;
  c.userDivisionId = u.userDivisionId();
  c.userId = u.userId();
  c.divisionId = u.divisionId();
  setAudit(c, u);
  return c;
}

db::UserMarketCompanion toCompanion(const UserMarket& u) {
  db::UserMarketCompanion c;
  c.userMarketId = u.userMarketId();
  c.userId = u.userId();
  c.marketId = u.marketId();
  setAudit(c, u);
  return c;
}

db::TeamCompanion toCompanion(const Team& t) {
  db::TeamCompanion c;
  c.teamId = t.teamId();
  c.divisionId = t.divisionId();
  c.marketId = t.marketId();
  c.teamName = t.teamName();
  setAudit(c, t);
  return c;
}

db::TeamUserCompanion toCompanion(const TeamUser& t) {
  db::TeamUserCompanion c;
  c.teamUserId = t.teamUserId();
  c.teamId = t.teamId();
  c.userId = t.userId();
  c.assignmentRole = t.assignmentRole();
  setAudit(c, t);
  return c;
}

db::UserCompanion toUserCompanion(const UserConfig& config) { return toCompanion(config.user()); }

}  // namespace veltrix::api
