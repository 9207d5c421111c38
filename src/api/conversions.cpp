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
#include <optional>
#include <type_traits>

namespace veltrix::api {
namespace {

// The column lists name their kinds and local enumerations as the database
// layer does.
namespace col = db::col;
using db::AttachmentStatus;
using db::NoteSendStatus;

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A member value a column of type T takes over unchanged: the same type, a
// value or a null for a nullable column, a list for a list column. A member
// that may be absent never fills a column that takes no null: that needs a
// rule of the table's own ("absent means false").
template <typename S, typename T>
concept TakesOverAs = (!IsOptional<S>::value || IsOptional<T>::value) &&
                      (std::is_constructible_v<T, const S&> || requires(const S& s) { T(s.begin(), s.end()); });

template <typename T, typename S>
void takeOver(db::Value<T>& column, const S& member) {
  if constexpr (std::is_constructible_v<T, const S&>) column = T(member);
  else column = T(member.begin(), member.end());
}

// takeMatching(change set, record): every member of the record named as a
// column is stored in that column. Members are named after their keys as
// columns are, and keys equal column names for every table; what a table
// stores otherwise is set by its conversion below, and wireKeysNotStored()
// lists the keys no column takes.
#define VELTRIX_API_TAKE_COLUMN(field, sql, Kind, constraint)                                                          \
  if constexpr (requires { record.field(); }) {                                                                        \
    if constexpr (TakesOverAs<std::remove_cvref_t<decltype(record.field())>, Kind::Type>) {                            \
      takeOver(c.field, record.field());                                                                               \
    }                                                                                                                  \
  }
#define VELTRIX_API_TAKE_MATCHING(Companion, COLUMNS)                                                                  \
  template <typename Record>                                                                                           \
  void takeMatching(db::Companion& c, const Record& record) {                                                          \
    COLUMNS(VELTRIX_API_TAKE_COLUMN)                                                                                   \
  }
VELTRIX_API_TAKE_MATCHING(JobSiteCompanion, VELTRIX_DB_JOB_SITE_COLUMNS)
VELTRIX_API_TAKE_MATCHING(JobSiteTaskCompanion, VELTRIX_DB_JOB_SITE_TASK_COLUMNS)
VELTRIX_API_TAKE_MATCHING(JobSiteNoteCompanion, VELTRIX_DB_JOB_SITE_NOTE_COLUMNS)
VELTRIX_API_TAKE_MATCHING(JobSiteNoteAttachmentCompanion, VELTRIX_DB_JOB_SITE_NOTE_ATTACHMENT_COLUMNS)
VELTRIX_API_TAKE_MATCHING(AccountCompanion, VELTRIX_DB_ACCOUNT_COLUMNS)
VELTRIX_API_TAKE_MATCHING(AccountMasterCompanion, VELTRIX_DB_ACCOUNT_MASTER_COLUMNS)
VELTRIX_API_TAKE_MATCHING(MarketCompanion, VELTRIX_DB_MARKET_COLUMNS)
VELTRIX_API_TAKE_MATCHING(DivisionCompanion, VELTRIX_DB_DIVISION_COLUMNS)
VELTRIX_API_TAKE_MATCHING(DivisionAccountConfigCompanion, VELTRIX_DB_DIVISION_ACCOUNT_CONFIG_COLUMNS)
VELTRIX_API_TAKE_MATCHING(DivisionMarketCompanion, VELTRIX_DB_DIVISION_MARKET_COLUMNS)
VELTRIX_API_TAKE_MATCHING(CommunityCompanion, VELTRIX_DB_COMMUNITY_COLUMNS)
VELTRIX_API_TAKE_MATCHING(CommunityAccountCompanion, VELTRIX_DB_COMMUNITY_ACCOUNT_COLUMNS)
VELTRIX_API_TAKE_MATCHING(CommunityAliasCompanion, VELTRIX_DB_COMMUNITY_ALIAS_COLUMNS)
VELTRIX_API_TAKE_MATCHING(CommunityAssignmentCompanion, VELTRIX_DB_COMMUNITY_ASSIGNMENT_COLUMNS)
VELTRIX_API_TAKE_MATCHING(UserCompanion, VELTRIX_DB_USER_COLUMNS)
VELTRIX_API_TAKE_MATCHING(UserDivisionCompanion, VELTRIX_DB_USER_DIVISION_COLUMNS)
VELTRIX_API_TAKE_MATCHING(UserMarketCompanion, VELTRIX_DB_USER_MARKET_COLUMNS)
VELTRIX_API_TAKE_MATCHING(TeamCompanion, VELTRIX_DB_TEAM_COLUMNS)
VELTRIX_API_TAKE_MATCHING(TeamUserCompanion, VELTRIX_DB_TEAM_USER_COLUMNS)
#undef VELTRIX_API_TAKE_MATCHING
#undef VELTRIX_API_TAKE_COLUMN

template <typename Companion, typename Record>
Companion storedColumns(const Record& record) {
  Companion c;
  takeMatching(c, record);
  return c;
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
  if (text.size() > 2 && text.front() == QLatin1Char('0') &&
      (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'))) {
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
  auto c = storedColumns<db::JobSiteCompanion>(j);
  c.lotNumeric = lotNumeric(j.lot());
  c.syncStatus = SyncStatus::synced;
  return c;
}

db::JobSiteTaskCompanion toCompanion(const JobSiteTask& t) {
  auto c = storedColumns<db::JobSiteTaskCompanion>(t);
  c.syncStatus = SyncStatus::synced;
  return c;
}

// The send, sync and pending-delete states are this device's own.
db::JobSiteNoteCompanion toCompanion(const JobSiteNote& n) {
  auto c = storedColumns<db::JobSiteNoteCompanion>(n);
  c.syncStatus = SyncStatus::synced;
  return c;
}

// The download, thumbnail, upload and cache states are this device's own.
db::JobSiteNoteAttachmentCompanion toCompanion(const JobSiteNoteAttachment& a) {
  auto c = storedColumns<db::JobSiteNoteAttachmentCompanion>(a);
  c.syncStatus = SyncStatus::synced;
  return c;
}

db::AccountCompanion toCompanion(const Account& a) { return storedColumns<db::AccountCompanion>(a); }

db::AccountMasterCompanion toCompanion(const AccountMaster& m) { return storedColumns<db::AccountMasterCompanion>(m); }

// Not assigned unless the service says so.
db::MarketCompanion toCompanion(const Market& m) {
  auto c = storedColumns<db::MarketCompanion>(m);
  c.isUserAssigned = m.isUserAssigned().value_or(false);
  return c;
}

db::DivisionCompanion toCompanion(const Division& d) {
  auto c = storedColumns<db::DivisionCompanion>(d);
  c.isUserAssigned = d.isUserAssigned().value_or(false);
  return c;
}

db::DivisionAccountConfigCompanion toCompanion(const DivisionAccountConfig& d) {
  return storedColumns<db::DivisionAccountConfigCompanion>(d);
}

db::DivisionMarketCompanion toCompanion(const DivisionMarket& d) {
  return storedColumns<db::DivisionMarketCompanion>(d);
}

db::CommunityCompanion toCompanion(const Community& m) { return storedColumns<db::CommunityCompanion>(m); }

db::CommunityAccountCompanion toCompanion(const CommunityAccount& a) {
  return storedColumns<db::CommunityAccountCompanion>(a);
}

db::CommunityAliasCompanion toCompanion(const CommunityAlias& a) {
  return storedColumns<db::CommunityAliasCompanion>(a);
}

db::CommunityAssignmentCompanion toCompanion(const CommunityAssignment& a) {
  return storedColumns<db::CommunityAssignmentCompanion>(a);
}

db::UserCompanion toCompanion(const User& u) {
  auto c = storedColumns<db::UserCompanion>(u);
  c.fullName = fullName(u);
  return c;
}

db::UserDivisionCompanion toCompanion(const UserDivision& u) { return storedColumns<db::UserDivisionCompanion>(u); }

db::UserMarketCompanion toCompanion(const UserMarket& u) { return storedColumns<db::UserMarketCompanion>(u); }

db::TeamCompanion toCompanion(const Team& t) { return storedColumns<db::TeamCompanion>(t); }

db::TeamUserCompanion toCompanion(const TeamUser& t) { return storedColumns<db::TeamUserCompanion>(t); }

const QHash<QString, QStringList>& wireKeysNotStored() {
  // The service's numeric ids of lots, notes and photos: this device keys
  // them by their external ids. An alias's market follows from its community.
  static const QHash<QString, QStringList> keys{
      {QStringLiteral("JobSite"), {QStringLiteral("job_site_id")}},
      {QStringLiteral("JobSiteTask"), {QStringLiteral("job_site_id")}},
      {QStringLiteral("JobSiteNote"), {QStringLiteral("job_site_note_id"), QStringLiteral("job_site_id")}},
      {QStringLiteral("JobSiteNoteAttachment"), {QStringLiteral("job_site_note_attachment_id")}},
      {QStringLiteral("CommunityAlias"), {QStringLiteral("market_id")}},
  };
  return keys;
}

db::UserCompanion toUserCompanion(const UserConfig& config) { return toCompanion(config.user()); }

}  // namespace veltrix::api
