#pragma once
// The one database object of the program: every table, view, index and
// trigger of the local schema, and the named queries over them. Statements
// run on the database's worker, one at a time; callers await them, and
// watched queries deliver their rows on the UI thread.

#include "database/core_tables.h"
#include "database/database.h"
#include "database/job_site_grid_data.h"
#include "database/lot_grid_row.h"
#include "database/org_tables.h"
#include "database/organisation_queries.h"
#include "database/query.h"
#include "database/query_rows.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace veltrix::db {

// The lots a lot grid reads: those of a user's assigned communities, of one
// builder, or of one community.
struct LotScope {
  enum class Kind { user, account, community };
  Kind kind = Kind::user;
  std::int64_t id = 0;
};

// The community names of a scope, and how many lots of the scope the
// communities of a name hold: counted when asked, as only the first few are.
struct CommunityLots {
  QStringList names;
  std::function<std::int64_t(const QString& name)> lotsOf;
};
// Chooses, from the communities of a scope, the names whose lots to read
// first (none: read nothing first).
using CommunityPicker = std::function<QStringList(const CommunityLots&)>;

class AppDb : public Database, public OrganisationQueries {
  Q_OBJECT
 public:
  // Opens `path` at the first statement (by default the file of
  // getDatabaseFile()); nothing is opened or touched here.
  explicit AppDb(PathProvider path = {}, QObject* parent = nullptr);
  // Finishes the jobs already sent while the tables they use are still here.
  ~AppDb() override;

  // --- tables
  const tables::OutgoingItem& outgoingItem() const { return outgoingItem_; }
  const tables::Community& community() const { return community_; }
  const tables::JobSite& jobSite() const { return jobSite_; }
  const tables::JobSiteNote& jobSiteNote() const { return jobSiteNote_; }
  const tables::Account& account() const { return account_; }
  const tables::Market& market() const { return market_; }
  const tables::CommunityAssignment& communityAssignment() const { return communityAssignment_; }
  const tables::User& user() const { return user_; }
  const tables::Team& team() const { return team_; }
  const tables::TeamUser& teamUser() const { return teamUser_; }
  const tables::CommunityAccount& communityAccount() const { return communityAccount_; }
  const tables::CommunityAlias& communityAlias() const { return communityAlias_; }
  const tables::AccountMaster& accountMaster() const { return accountMaster_; }
  const tables::DivisionAccountConfig& divisionAccountConfig() const { return divisionAccountConfig_; }
  const tables::Division& division() const { return division_; }
  const tables::DivisionMarket& divisionMarket() const { return divisionMarket_; }
  const tables::JobSiteTask& jobSiteTask() const { return jobSiteTask_; }
  const tables::UserDivision& userDivision() const { return userDivision_; }
  const tables::JobSiteNoteAttachment& jobSiteNoteAttachment() const { return jobSiteNoteAttachment_; }
  const tables::UserMarket& userMarket() const { return userMarket_; }
  const tables::RemovedAttachment& removedAttachment() const { return removedAttachment_; }
  const tables::DbSetting& dbSetting() const { return dbSetting_; }

  // --- lots
  // One lot with its builder and community rows; at most one row.
  Query<JobSiteGridData> getJobSite(QString jobSiteIdExternal) const;
  // The lot grid's rows. A completed lot is kept when it was completed after
  // the cutoff (none keeps all).
  Query<LotGridRow> getLotsForCommunity(std::int64_t communityId, std::optional<Timestamp> cutoff) const;
  Query<LotGridRow> getLotsForUser(std::optional<Timestamp> cutoff, std::int64_t userId) const;
  Query<LotGridRow> getLotsForAccount(std::int64_t accountId, std::optional<Timestamp> cutoff) const;
  Query<LotGridRow> getLots(LotScope scope, std::optional<Timestamp> cutoff) const;
  // The lots of the scope whose community names `pick` chooses from the
  // scope's communities and their lots, read in one job; nothing when it chooses none.
  Query<LotGridRow> getFirstLots(LotScope scope, std::optional<Timestamp> cutoff, CommunityPicker pick) const;
  // One row: the smallest non-zero overdue day count of the assigned divisions, or none.
  Query<std::optional<std::int64_t>> getMinStatusOverdueDays() const;
  Query<JobSiteData> getJobSiteByExternalId(QString jobSiteIdExternal) const;
  // The lot-grid configuration of every assigned division.
  Query<LotGridConfig> getAssignedLotGridConfigs() const;

  // --- outbox
  // Claims and locks the next items of a priority band (one statement).
  Query<OutgoingItemData> getNextOutgoingItems(std::int64_t minPriority, std::int64_t maxPriority,
                                               std::int64_t limit) const;
  Query<PendingOutgoingItem> getPendingOutgoingItems(OutgoingType type = OutgoingType::jobSiteUpdate) const;
  Query<PendingOutgoingItem> getPendingOutgoingItemsForId(OutgoingType type, QString entityId) const;
  Command cancelAttachmentUploads(QString groupKey) const;
  Command cancelUnsyncedNoteUpdate(QString groupKey) const;
  // Rewrites the payload of a note's pending, unclaimed create item.
  Command tryUpdateUnsyncedCreateNote(QString data, QString groupKey) const;
  Command resetPendingUploadRetryDelay() const;
  Query<UploadCountResults> getUploadCounts() const;
  // Every given-up item in queue order, with the service's reason.
  Query<NotSentItem> getNotSentOutgoingItems() const;

  // --- notes and attachments
  Command deleteJobsiteNote(QString jobSiteNoteIdExternal) const;
  Command setJobsiteNotePendingDelete(bool pendingDelete, QString jobSiteNoteIdExternal) const;
  Query<JobSiteNoteRow> getJobSiteNotes(QString jobSiteIdExternal) const;
  Query<JobSiteNoteRow> getJobSiteNotesForCategory(NoteCategory category, QString jobSiteIdExternal) const;
  Query<JobSiteNoteAttachmentNote> getAllJobSiteAttachments(QString jobSiteIdExternal) const;
  Query<JobSiteNoteAttachmentNote> getJobSiteNoteAttachmentsForCategory(NoteCategory category,
                                                                        QString jobSiteIdExternal) const;
  Query<JobSiteNoteAttachmentNote> getJobSiteNoteAttachments(QString jobSiteNoteIdExternal) const;
  Query<AccountNoteEmailData> getNoteEmailDataForJobSite(QString jobSiteIdExternal) const;
  Query<JobSiteNoteAttachmentData> getAttachmentsByStatus(std::vector<AttachmentStatus> statuses) const;
  // In id order, after the id `after` (empty: from the first): a caller
  // walking all of them reads each row once.
  Query<JobSiteNoteAttachmentData> getAttachmentByThumbnailStatus(std::int64_t limit,
                                                                  std::vector<AttachmentStatus> statuses,
                                                                  QString after = {}) const;
  Query<std::int64_t> getThumbnailCountByStatus(std::vector<AttachmentStatus> statuses) const;
  Query<JobSiteNoteAttachmentData> getExpiredCacheAttachments() const;
  Query<JobSiteNoteAttachmentData> getPendingAttachmentsForJobSite(QString jobSiteIdExternal,
                                                                   std::vector<AttachmentStatus> statuses) const;
  // downloadComplete also sets the cache expiry seven days ahead; any other status clears it.
  Command setAttachmentStatus(QString attachmentIdExternal, AttachmentStatus status) const;
  Command setMultipleAttachmentStatus(std::vector<QString> attachmentIds, AttachmentStatus status) const;
  Command setMultipleThumbnailStatus(std::vector<QString> attachmentIds, AttachmentStatus status) const;
  Command setUnknownAttachmentStatusDesktop() const;
  Command setAttachmentsCacheRemoved(std::vector<QString> attachmentIds) const;

  // --- tasks
  // Empty lists do not filter; `hideCompleted` leaves completed tasks out.
  Query<JobSiteTaskExpanded> getJobSiteTasks(std::optional<Timestamp> cutoff, std::vector<QString> taskNames,
                                             std::vector<std::int64_t> marketIds, std::vector<std::int64_t> builderIds,
                                             bool hideCompleted) const;
  // The first `count` rows of that list, in its order, read without the rest (fewer when
  // the list is shorter, or when its lists leave no room in one statement).
  Query<JobSiteTaskExpanded> getFirstJobSiteTasks(std::optional<Timestamp> cutoff, std::vector<QString> taskNames,
                                                  std::vector<std::int64_t> marketIds,
                                                  std::vector<std::int64_t> builderIds, bool hideCompleted,
                                                  std::size_t count) const;
  // The select behind getJobSiteTasks with no filter list: ?1 the cutoff, ?2..?4
  // zero, ?5 hide completed. A plain reader of the same rows uses it.
  static QString unfilteredTaskSql();
  Query<GetJobSiteTasksForJobSiteResult> getJobSiteTasksForJobSite(QString jobSiteIdExternal) const;

  // --- helpers
  // Empties every table in one transaction, the outbox and settings included.
  QCoro::Task<> deleteAllData();
  // The assigned market (division) when exactly one is assigned.
  QCoro::Task<std::optional<MarketData>> getDefaultMarket() const;
  QCoro::Task<std::optional<DivisionData>> getDefaultDivision() const;
  Query<MarketData> watchMarkets(QSet<std::int64_t> marketIds) const;
  Query<AccountData> watchBuilders(QSet<std::int64_t> builderIds) const;

 private:
  // Queries keep the database to run on; running does not change what it describes.
  Database* self() const { return const_cast<AppDb*>(this); }

  tables::OutgoingItem outgoingItem_;
  tables::Community community_;
  tables::JobSite jobSite_;
  tables::JobSiteNote jobSiteNote_;
  tables::Account account_;
  tables::Market market_;
  tables::CommunityAssignment communityAssignment_;
  tables::User user_;
  tables::Team team_;
  tables::TeamUser teamUser_;
  tables::CommunityAccount communityAccount_;
  tables::CommunityAlias communityAlias_;
  tables::AccountMaster accountMaster_;
  tables::DivisionAccountConfig divisionAccountConfig_;
  tables::Division division_;
  tables::DivisionMarket divisionMarket_;
  tables::JobSiteTask jobSiteTask_;
  tables::UserDivision userDivision_;
  tables::JobSiteNoteAttachment jobSiteNoteAttachment_;
  tables::UserMarket userMarket_;
  tables::RemovedAttachment removedAttachment_;
  tables::DbSetting dbSetting_;
};

}  // namespace veltrix::db
