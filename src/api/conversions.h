#pragma once
// Wire records into change sets of their local tables. Every column that has
// a wire field is present (a null included, so storing over a row clears what
// the service cleared); columns only this device knows are left absent. A
// record's members and a table's columns pair by name (takeMatching in
// conversions.cpp); each conversion adds only what differs.

#include "database/core_tables.h"
#include "database/org_tables.h"

#include <QHash>
#include <QStringList>

namespace veltrix {
class Account;
class AccountMaster;
class Community;
class CommunityAccount;
class CommunityAlias;
class CommunityAssignment;
class Division;
class DivisionAccountConfig;
class DivisionMarket;
class JobSite;
class JobSiteNote;
class JobSiteNoteAttachment;
class JobSiteTask;
class Market;
class Team;
class TeamUser;
class User;
class UserConfig;
class UserDivision;
class UserMarket;
}  // namespace veltrix

namespace veltrix::api {

db::JobSiteCompanion toCompanion(const JobSite& jobSite);
db::JobSiteTaskCompanion toCompanion(const JobSiteTask& task);
db::JobSiteNoteCompanion toCompanion(const JobSiteNote& note);
db::JobSiteNoteAttachmentCompanion toCompanion(const JobSiteNoteAttachment& attachment);
db::AccountCompanion toCompanion(const Account& account);
db::AccountMasterCompanion toCompanion(const AccountMaster& accountMaster);
db::MarketCompanion toCompanion(const Market& market);
db::DivisionCompanion toCompanion(const Division& division);
db::DivisionAccountConfigCompanion toCompanion(const DivisionAccountConfig& config);
db::DivisionMarketCompanion toCompanion(const DivisionMarket& divisionMarket);
db::CommunityCompanion toCompanion(const Community& community);
db::CommunityAccountCompanion toCompanion(const CommunityAccount& communityAccount);
db::CommunityAliasCompanion toCompanion(const CommunityAlias& alias);
db::CommunityAssignmentCompanion toCompanion(const CommunityAssignment& assignment);
db::UserCompanion toCompanion(const User& user);
db::UserDivisionCompanion toCompanion(const UserDivision& userDivision);
db::UserMarketCompanion toCompanion(const UserMarket& userMarket);
db::TeamCompanion toCompanion(const Team& team);
db::TeamUserCompanion toCompanion(const TeamUser& teamUser);
// The configuration's user, as toCompanion(User) converts it.
db::UserCompanion toUserCompanion(const UserConfig& config);

// By table name, the wire keys of its record that no column stores.
const QHash<QString, QStringList>& wireKeysNotStored();

// A lot text read as a whole number: optional sign, decimal digits or 0x and
// hexadecimal digits, blanks around ignored; none for anything else or a
// number beyond 64 signed bits.
std::optional<std::int64_t> lotNumeric(const std::optional<QString>& lot);

// First name, one blank, last name.
QString fullName(const User& user);

}  // namespace veltrix::api
