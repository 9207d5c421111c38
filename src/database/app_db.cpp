#include "database/app_db.h"

#include "database/app_paths.h"
#include "database/schema.h"

namespace veltrix::db {

namespace {

template <typename Kind>
typename Kind::Type readColumn(const ResultRow& row, int index, const char* name) {
  return col::readRequired<Kind>(row, index, QString::fromLatin1(name));
}

int columnIndex(const ResultRow& columns, const char* name) { return columns.indexOf(QString::fromLatin1(name)); }

// One integer column.
RowMapping<std::int64_t> intColumn(const char* name) {
  return [name](const ResultRow& columns) {
    const int i = columnIndex(columns, name);
    return RowReader<std::int64_t>([i, name](const ResultRow& row) { return readColumn<col::Int>(row, i, name); });
  };
}

std::vector<SqlValue> textArgs(const std::vector<QString>& values) {
  return {values.begin(), values.end()};
}

std::vector<SqlValue> statusArgs(std::vector<AttachmentStatus> statuses) {
  // The same status twice adds nothing to an IN list.
  std::sort(statuses.begin(), statuses.end());
  statuses.erase(std::unique(statuses.begin(), statuses.end()), statuses.end());
  std::vector<SqlValue> args;
  for (auto s : statuses) args.emplace_back(positionOf(s));
  return args;
}

// A write with one list parameter, run in slices that fit the variable limit,
// in one transaction. `sqlFor(first, count)` gives the text for a slice whose
// list starts at ?first; `fixed` are the parameters before it.
Command slicedCommand(Database* db, std::function<QString(int count)> sqlFor, std::vector<SqlValue> fixed,
                      std::vector<SqlValue> list, std::vector<TableUpdate> writes) {
  return Command(db, [sqlFor = std::move(sqlFor), fixed = std::move(fixed), list = std::move(list),
                      writes = std::move(writes)](DbContext& c) -> std::int64_t {
    if (list.empty()) return 0;
    return c.transaction([&](DbContext& t) {
      std::int64_t changed = 0;
      for (const auto& part : sliceForStatement(list, t.variableLimit(), int(fixed.size()))) {
        std::vector<SqlValue> args = fixed;
        args.insert(args.end(), part.begin(), part.end());
        changed += t.execute(sqlFor(int(part.size())), args, writes);
      }
      return changed;
    });
  });
}

const TableUpdate kOutboxUpdate{QStringLiteral("OutgoingItem"), UpdateKind::Update};
const TableUpdate kAttachmentUpdate{QStringLiteral("JobSiteNoteAttachment"), UpdateKind::Update};
const TableUpdate kNoteUpdate{QStringLiteral("JobSiteNote"), UpdateKind::Update};

// --- lot grid rows

const QString kNoteCount = QStringLiteral(
    "COALESCE((SELECT SUM(1) FROM JobSiteNote AS jsn WHERE jsn.job_site_id_external = js.job_site_id_external AND "
    "jsn.is_pending_delete = 0), 0) AS note_count");

QSet<QString> lotReadSet() {
  return {QStringLiteral("Community"), QStringLiteral("Account"), QStringLiteral("Market"), QStringLiteral("JobSiteNote"),
          QStringLiteral("JobSite")};
}

QString lotGridSql(const QString& firstCondition) {
  return QStringLiteral(
             "SELECT c.community_name, a.account_name, m.market_name, js.*, %1 FROM Community AS c INNER JOIN JobSite "
             "AS js ON js.community_id = c.community_id INNER JOIN Account AS a ON js.account_id = a.account_id "
             "INNER JOIN Market AS m ON c.market_id = m.market_id WHERE %2 AND(?2 IS NULL OR job_site_completed_at IS "
             "NULL OR(job_site_completed_at > ?2))ORDER BY c.community_name, a.account_name, js.identifier")
      .arg(kNoteCount, firstCondition);
}

SqlValue cutoffArg(const std::optional<Timestamp>& cutoff) {
  return cutoff ? SqlValue(Iso8601Converter::toSql(*cutoff)) : SqlValue(SqlNull{});
}

RowMapping<JobSiteGridData> gridMapping(const AppDb& db, bool nested) {
  return [lots = db.jobSite(), accounts = db.account(), communities = db.community(),
          nested](const ResultRow& columns) -> RowReader<JobSiteGridData> {
    auto lot = lots.reader(columns);
    std::optional<RowReader<AccountData>> account;
    std::optional<RowReader<CommunityData>> community;
    if (nested) {
      account = accounts.reader(columns, QStringLiteral("nested_0"));
      community = communities.reader(columns, QStringLiteral("nested_1"));
    }
    const int communityName = columnIndex(columns, "community_name");
    const int accountName = columnIndex(columns, "account_name");
    const int marketName = columnIndex(columns, "market_name");
    const int noteCount = columnIndex(columns, "note_count");
    return [=](const ResultRow& row) {
      auto grid = JobSiteGridData::fromRow(lot(row), readColumn<col::Text>(row, communityName, "community_name"),
                                           readColumn<col::Text>(row, accountName, "account_name"),
                                           readColumn<col::Text>(row, marketName, "market_name"),
                                           readColumn<col::Int>(row, noteCount, "note_count"));
      if (account) grid.account = std::make_shared<const AccountData>((*account)(row));
      if (community) grid.community = std::make_shared<const CommunityData>((*community)(row));
      return grid;
    };
  };
}

QString nestedColumns(const TableInfo& table, const QString& alias, const QString& prefix) {
  QStringList parts;
  for (const auto& c : table.columns) {
    parts << QStringLiteral("%1.%2 AS \"%3.%2\"").arg(alias, c.sqlName, prefix);
  }
  return parts.join(QStringLiteral(", "));
}

// --- notes and attachments

const QString kAttachmentNoteSelect = QStringLiteral(
    "SELECT jsna.*, jsn.content AS note_content, jsn.category AS note_category FROM JobSiteNoteAttachment AS jsna "
    "INNER JOIN JobSiteNote AS jsn ON jsn.job_site_note_id_external = jsna.job_site_note_id_external ");

const QString kNoteSelect = QStringLiteral(
    "SELECT jsn.*, ucb.full_name AS created_by_name, uub.full_name AS updated_by_name FROM JobSiteNote AS jsn LEFT "
    "JOIN User AS ucb ON jsn.created_by = ucb.user_id LEFT JOIN User AS uub ON jsn.updated_by = uub.user_id ");

RowMapping<JobSiteNoteAttachmentNote> attachmentNoteMapping(const tables::JobSiteNoteAttachment& attachments) {
  return [attachments](const ResultRow& columns) -> RowReader<JobSiteNoteAttachmentNote> {
    auto attachment = attachments.reader(columns);
    const int content = columnIndex(columns, "note_content");
    const int category = columnIndex(columns, "note_category");
    return [=](const ResultRow& row) {
      const JobSiteNoteAttachmentData a = attachment(row);
      return JobSiteNoteAttachmentNote{a.jobSiteNoteAttachmentIdExternal,
                                       a.jobSiteNoteIdExternal,
                                       a.jobSiteIdExternal,
                                       a.fileExtension,
                                       a.attachmentStatus,
                                       a.uploadStatus,
                                       readColumn<col::OptText>(row, content, "note_content"),
                                       readColumn<col::Code<NoteCategory>>(row, category, "note_category")};
    };
  };
}

RowMapping<JobSiteNoteRow> noteRowMapping(const tables::JobSiteNote& notes) {
  return [notes](const ResultRow& columns) -> RowReader<JobSiteNoteRow> {
    auto note = notes.reader(columns);
    const int createdByName = columnIndex(columns, "created_by_name");
    const int updatedByName = columnIndex(columns, "updated_by_name");
    return [=](const ResultRow& row) {
      const JobSiteNoteData n = note(row);
      readColumn<col::OptText>(row, updatedByName, "updated_by_name");
      return JobSiteNoteRow{n.jobSiteNoteIdExternal, n.jobSiteIdExternal, n.category,  n.isEmailNote,
                            n.content,               n.isEdited,          n.syncStatus, n.createdAt,
                            n.createdBy,             readColumn<col::OptText>(row, createdByName, "created_by_name")};
    };
  };
}

const QString kSetAttachmentStatus = QStringLiteral(
    "UPDATE JobSiteNoteAttachment SET attachment_status = ?1, cache_expires_at = CASE WHEN ?1 = 4 THEN "
    "CAST(strftime('%s', 'now') AS int) +(86400 * 7)ELSE NULL END WHERE job_site_note_attachment_id_external ");

// --- tasks

const QString kTaskSelect[4] = {
    QStringLiteral(
        "SELECT js.job_site_id_external, js.identifier, js.lot, js.block, js.job_address, js.identifier_method, "
        "js.account_id, js.foundation_status, js.framing_status, js.preinspection_status, js.mechanical_status, "
        "js.drywall_status, js.hvac_status, jst.*, m.market_id, c.community_name, a.account_name, m.market_name FROM "
        "JobSiteTask AS jst INNER JOIN JobSite AS js ON js.job_site_id_external = jst.job_site_id_external INNER "
        "JOIN Account AS a ON a.account_id = js.account_id INNER JOIN Community AS c ON c.community_id = "
        "js.community_id INNER JOIN Market AS m ON m.market_id = a.market_id WHERE(?1 IS NULL OR task_completed_at "
        "IS NULL OR(task_completed_at > ?1))AND(?2 = 0 OR task_name IN ("),
    QStringLiteral("))AND(?3 = 0 OR m.market_id IN ("),
    QStringLiteral("))AND(?4 = 0 OR a.account_id IN ("),
    QStringLiteral(
        "))AND(?5 IS FALSE OR jst.task_completed_at IS NULL)AND m.is_user_assigned = 1 AND js.job_site_completed_at "
        "IS NULL ORDER BY a.account_name, c.community_name, js.identifier"),
};

RowMapping<JobSiteTaskExpanded> taskExpandedMapping(const tables::JobSiteTask& tasks) {
  return [tasks](const ResultRow& columns) -> RowReader<JobSiteTaskExpanded> {
    auto task = tasks.reader(columns);
    std::array<int, 18> i{};
    const char* const names[18] = {"job_site_id_external", "identifier",        "lot",
                                   "block",                "job_address",       "identifier_method",
                                   "account_id",           "foundation_status", "framing_status",
                                   "preinspection_status", "mechanical_status", "drywall_status",
                                   "hvac_status",          "market_id",         "community_name",
                                   "account_name",         "market_name",       "job_site_id_external"};
    for (std::size_t k = 0; k < i.size(); ++k) i[k] = columnIndex(columns, names[k]);
    return [=](const ResultRow& row) {
      const JobSiteTaskData t = task(row);
      JobSiteTaskExpanded x;
      x.jobSiteIdExternal = readColumn<col::Text>(row, i[0], names[0]);
      x.identifier = readColumn<col::Text>(row, i[1], names[1]);
      x.lot = readColumn<col::OptText>(row, i[2], names[2]);
      x.block = readColumn<col::OptText>(row, i[3], names[3]);
      x.jobAddress = readColumn<col::OptText>(row, i[4], names[4]);
      x.identifierMethod = readColumn<col::Code<IdentifierMethod>>(row, i[5], names[5]);
      x.accountId = readColumn<col::Int>(row, i[6], names[6]);
      x.foundationStatus = readColumn<col::Code<FoundationStatus>>(row, i[7], names[7]);
      x.framingStatus = readColumn<col::Code<FramingStatus>>(row, i[8], names[8]);
      x.preinspectionStatus = readColumn<col::Code<PreinspectionStatus>>(row, i[9], names[9]);
      x.mechanicalStatus = readColumn<col::Code<MechanicalStatus>>(row, i[10], names[10]);
      x.drywallStatus = readColumn<col::Code<DrywallStatus>>(row, i[11], names[11]);
      x.hvacStatus = readColumn<col::Bool>(row, i[12], names[12]);
      x.jobSiteTaskId = t.jobSiteTaskId;
      x.stageType = t.stageType;
      x.taskName = t.taskName;
      x.taskCompletedAt = t.taskCompletedAt;
      x.createdAt = t.createdAt;
      x.marketId = readColumn<col::Int>(row, i[13], names[13]);
      x.communityName = readColumn<col::Text>(row, i[14], names[14]);
      x.accountName = readColumn<col::Text>(row, i[15], names[15]);
      x.marketName = readColumn<col::Text>(row, i[16], names[16]);
      return x;
    };
  };
}

template <typename T>
std::vector<T> unique(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

}  // namespace

AppDb::AppDb(PathProvider path, QObject* parent)
    : Database(path ? std::move(path) : PathProvider(&getDatabaseFile), &openAppDatabase, parent),
      OrganisationQueries(this),
      outgoingItem_(this),
      community_(this),
      jobSite_(this),
      jobSiteNote_(this),
      account_(this),
      market_(this),
      communityAssignment_(this),
      user_(this),
      team_(this),
      teamUser_(this),
      communityAccount_(this),
      communityAlias_(this),
      accountMaster_(this),
      divisionAccountConfig_(this),
      division_(this),
      divisionMarket_(this),
      jobSiteTask_(this),
      userDivision_(this),
      jobSiteNoteAttachment_(this),
      userMarket_(this),
      removedAttachment_(this),
      dbSetting_(this) {
  setPropagationRules(writePropagationRules());
}

// --- lots

Query<JobSiteGridData> AppDb::getJobSite(QString jobSiteIdExternal) const {
  const QString sql =
      QStringLiteral("SELECT Community.community_name, Account.account_name, Market.market_name, js.*, %1, %2, %3 FROM "
                     "Community INNER JOIN JobSite AS js ON js.community_id = Community.community_id INNER JOIN "
                     "Account ON js.account_id = Account.account_id INNER JOIN Market ON Community.market_id = "
                     "Market.market_id WHERE js.job_site_id_external = ?1 ORDER BY Community.community_name, "
                     "Account.account_name, js.identifier")
          .arg(nestedColumns(tables::Account::info(), QStringLiteral("Account"), QStringLiteral("nested_0")),
               nestedColumns(tables::Community::info(), QStringLiteral("Community"), QStringLiteral("nested_1")),
               kNoteCount);
  return Query<JobSiteGridData>::fromSql(self(), sql, {jobSiteIdExternal}, lotReadSet(),
                                         gridMapping(*this, true));
}

Query<JobSiteGridData> AppDb::getLotsForCommunity(std::int64_t communityId, std::optional<Timestamp> cutoff) const {
  return Query<JobSiteGridData>::fromSql(self(), lotGridSql(QStringLiteral("c.community_id = ?1")),
                                         {communityId, cutoffArg(cutoff)}, lotReadSet(), gridMapping(*this, false));
}

Query<JobSiteGridData> AppDb::getLotsForUser(std::optional<Timestamp> cutoff, std::int64_t userId) const {
  QSet<QString> reads = lotReadSet();
  for (const auto& t : tablesBehind(QStringLiteral("CommunityAssignmentUser"))) reads.insert(t);
  return Query<JobSiteGridData>::fromSql(
      self(),
      lotGridSql(QStringLiteral("c.community_id IN (SELECT community_id FROM CommunityAssignmentUser WHERE user_id = ?1)")),
      {userId, cutoffArg(cutoff)}, reads, gridMapping(*this, false));
}

Query<JobSiteGridData> AppDb::getLotsForAccount(std::int64_t accountId, std::optional<Timestamp> cutoff) const {
  return Query<JobSiteGridData>::fromSql(self(), lotGridSql(QStringLiteral("a.account_id = ?1")),
                                         {accountId, cutoffArg(cutoff)}, lotReadSet(), gridMapping(*this, false));
}

Query<std::optional<std::int64_t>> AppDb::getMinStatusOverdueDays() const {
  RowMapping<std::optional<std::int64_t>> mapping = [](const ResultRow& columns) {
    const int i = columnIndex(columns, "_c0");
    return RowReader<std::optional<std::int64_t>>(
        [i](const ResultRow& row) { return readColumn<col::OptInt>(row, i, "_c0"); });
  };
  return Query<std::optional<std::int64_t>>::fromSql(
      self(),
      QStringLiteral("SELECT MIN(status_overdue_days) AS _c0 FROM Division WHERE is_user_assigned = 1 AND "
                     "status_overdue_days != 0"),
      {}, {QStringLiteral("Division")}, mapping);
}

Query<JobSiteData> AppDb::getJobSiteByExternalId(QString jobSiteIdExternal) const {
  return Query<JobSiteData>::fromSql(self(),
                                     QStringLiteral("SELECT js.* FROM JobSite AS js WHERE job_site_id_external = ?1"),
                                     {jobSiteIdExternal}, {QStringLiteral("JobSite")}, jobSite_.mapping());
}

Query<LotGridConfig> AppDb::getAssignedLotGridConfigs() const {
  RowMapping<LotGridConfig> mapping = [](const ResultRow& columns) {
    const int i = columnIndex(columns, "lot_grid_config");
    return RowReader<LotGridConfig>(
        [i](const ResultRow& row) { return readColumn<col::LotGridConfigColumn>(row, i, "lot_grid_config"); });
  };
  return Query<LotGridConfig>::fromSql(self(),
                                       QStringLiteral("SELECT d.lot_grid_config FROM Division AS d WHERE "
                                                      "d.is_user_assigned = 1"),
                                       {}, {QStringLiteral("Division")}, mapping);
}

// --- outbox

// Equal items go oldest first: without the explicit last key the order of
// equals would follow whichever index the planner picks.
Query<OutgoingItemData> AppDb::getNextOutgoingItems(std::int64_t minPriority, std::int64_t maxPriority,
                                                    std::int64_t limit) const {
  static const QString sql = QStringLiteral(
      "UPDATE OutgoingItem SET lock_time = CAST(strftime('%s', 'now') AS int), lock_expires_time = "
      "CAST(strftime('%s', 'now') AS int) + lock_expires_secs WHERE item_id IN (SELECT item_id FROM OutgoingItem "
      "WHERE(lock_time IS NULL OR lock_expires_time <= CAST(strftime('%s', 'now') AS int))AND status = 0 AND priority "
      ">= ?1 AND priority <= ?2 AND(expires_retry_cutoff IS NULL OR expires_retry_cutoff <= CAST(strftime('%s', "
      "'now') AS int))AND(group_key IS NULL OR NOT EXISTS (SELECT 1 FROM OutgoingItem AS oi WHERE oi.item_id < "
      "OutgoingItem.item_id AND oi.group_key = OutgoingItem.group_key AND oi.status = 0))AND(outgoing_type IS NULL "
      "OR NOT EXISTS (SELECT 1 FROM OutgoingItem AS oi WHERE oi.item_id < OutgoingItem.item_id AND oi.entity_type = "
      "OutgoingItem.entity_type AND oi.entity_id = OutgoingItem.entity_id AND oi.status = 0))ORDER BY priority DESC, "
      "failure_count ASC, item_id ASC LIMIT ?3) RETURNING *");
  return Query<OutgoingItemData>::fromSql(self(), sql, {minPriority, maxPriority, limit},
                                          {QStringLiteral("OutgoingItem")}, outgoingItem_.mapping(), {kOutboxUpdate});
}

namespace {
RowMapping<PendingOutgoingItem> pendingItemMapping() {
  return [](const ResultRow& columns) -> RowReader<PendingOutgoingItem> {
    const int id = columnIndex(columns, "item_id");
    const int type = columnIndex(columns, "outgoing_type");
    const int entity = columnIndex(columns, "entity_id");
    const int data = columnIndex(columns, "data");
    return [=](const ResultRow& row) {
      return PendingOutgoingItem{readColumn<col::Int>(row, id, "item_id"),
                                 readColumn<col::Index<OutgoingType>>(row, type, "outgoing_type"),
                                 readColumn<col::OptText>(row, entity, "entity_id"),
                                 readColumn<col::Text>(row, data, "data")};
    };
  };
}
}  // namespace

Query<PendingOutgoingItem> AppDb::getPendingOutgoingItems(OutgoingType type) const {
  return Query<PendingOutgoingItem>::fromSql(
      self(),
      QStringLiteral("SELECT item_id, outgoing_type, entity_id, data FROM OutgoingItem WHERE outgoing_type = ?1 AND "
                     "status = 0 ORDER BY item_id"),
      {positionOf(type)}, {QStringLiteral("OutgoingItem")}, pendingItemMapping());
}

Query<PendingOutgoingItem> AppDb::getPendingOutgoingItemsForId(OutgoingType type, QString entityId) const {
  return Query<PendingOutgoingItem>::fromSql(
      self(),
      QStringLiteral("SELECT item_id, outgoing_type, entity_id, data FROM OutgoingItem WHERE outgoing_type = ?1 AND "
                     "status = 0 AND entity_id = ?2 ORDER BY item_id"),
      {positionOf(type), entityId}, {QStringLiteral("OutgoingItem")}, pendingItemMapping());
}

Command AppDb::cancelAttachmentUploads(QString groupKey) const {
  return Command::fromSql(
      self(),
      QStringLiteral("UPDATE OutgoingItem SET status = 3 WHERE group_key = ?1 AND status = 0 AND outgoing_type = 5"),
      {groupKey}, {kOutboxUpdate});
}

Command AppDb::cancelUnsyncedNoteUpdate(QString groupKey) const {
  return Command::fromSql(
      self(),
      QStringLiteral("UPDATE OutgoingItem SET status = 3 WHERE group_key = ?1 AND status = 0 AND outgoing_type = 3"),
      {groupKey}, {kOutboxUpdate});
}

Command AppDb::tryUpdateUnsyncedCreateNote(QString data, QString groupKey) const {
  return Command::fromSql(
      self(),
      QStringLiteral("UPDATE OutgoingItem SET data = ?1 WHERE group_key = ?2 AND(lock_time IS NULL OR "
                     "lock_expires_time <= CAST(strftime('%s', 'now') AS int))AND status = 0 AND outgoing_type = 2"),
      {data, groupKey}, {kOutboxUpdate});
}

Command AppDb::resetPendingUploadRetryDelay() const {
  return Command::fromSql(self(),
                          QStringLiteral("UPDATE OutgoingItem SET expires_retry_cutoff = CAST(strftime('%s', 'now') AS "
                                         "int) WHERE status = 0 AND outgoing_type = 5"),
                          {}, {kOutboxUpdate});
}

Query<UploadCountResults> AppDb::getUploadCounts() const {
  RowMapping<UploadCountResults> mapping = [](const ResultRow& columns) -> RowReader<UploadCountResults> {
    const int retry = columnIndex(columns, "count_retry");
    const int queued = columnIndex(columns, "count_queued");
    const int total = columnIndex(columns, "count_total");
    return [=](const ResultRow& row) {
      readColumn<col::Int>(row, total, "count_total");
      return UploadCountResults{readColumn<col::Int>(row, retry, "count_retry"),
                                readColumn<col::Int>(row, queued, "count_queued")};
    };
  };
  return Query<UploadCountResults>::fromSql(
      self(),
      QStringLiteral("SELECT count_retry, count_total - count_retry AS count_queued, count_total FROM (SELECT "
                     "COALESCE(SUM(CASE WHEN expires_retry_cutoff > CAST(strftime('%s', 'now') AS INT) THEN 1 ELSE 0 "
                     "END), 0) AS count_retry, COUNT(*) AS count_total FROM OutgoingItem WHERE STATUS = 0 AND "
                     "outgoing_type = 5)"),
      {}, {QStringLiteral("OutgoingItem")}, mapping);
}

// --- notes and attachments

Command AppDb::deleteJobsiteNote(QString jobSiteNoteIdExternal) const {
  return Command::fromSql(self(),
                          QStringLiteral("DELETE FROM JobSiteNote WHERE job_site_note_id_external = ?1"),
                          {jobSiteNoteIdExternal}, {{QStringLiteral("JobSiteNote"), UpdateKind::Delete}});
}

Command AppDb::setJobsiteNotePendingDelete(bool pendingDelete, QString jobSiteNoteIdExternal) const {
  return Command::fromSql(
      self(),
      QStringLiteral("UPDATE JobSiteNote SET is_pending_delete = ?1 WHERE job_site_note_id_external = ?2"),
      {std::int64_t(pendingDelete ? 1 : 0), jobSiteNoteIdExternal}, {kNoteUpdate});
}

Query<JobSiteNoteRow> AppDb::getJobSiteNotes(QString jobSiteIdExternal) const {
  return Query<JobSiteNoteRow>::fromSql(
      self(),
      kNoteSelect + QStringLiteral("WHERE jsn.job_site_id_external = ?1 AND jsn.is_pending_delete = 0 ORDER BY "
                                   "jsn.created_at ASC"),
      {jobSiteIdExternal}, {QStringLiteral("User"), QStringLiteral("JobSiteNote")}, noteRowMapping(jobSiteNote_));
}

Query<JobSiteNoteRow> AppDb::getJobSiteNotesForCategory(NoteCategory category, QString jobSiteIdExternal) const {
  return Query<JobSiteNoteRow>::fromSql(
      self(),
      kNoteSelect + QStringLiteral("WHERE jsn.job_site_id_external = ?1 AND jsn.category = ?2 AND "
                                   "jsn.is_pending_delete = 0 AND (SELECT NULL FROM JobSiteNoteAttachment LIMIT 1) IS "
                                   "NULL ORDER BY jsn.created_at ASC"),
      {jobSiteIdExternal, NoteCategoryConverter::toSql(category)},
      {QStringLiteral("User"), QStringLiteral("JobSiteNote"), QStringLiteral("JobSiteNoteAttachment")},
      noteRowMapping(jobSiteNote_));
}

Query<JobSiteNoteAttachmentNote> AppDb::getAllJobSiteAttachments(QString jobSiteIdExternal) const {
  return Query<JobSiteNoteAttachmentNote>::fromSql(
      self(),
      kAttachmentNoteSelect + QStringLiteral("WHERE jsn.job_site_id_external = ?1 AND jsn.is_pending_delete = 0 AND "
                                             "jsna.attachment_status != 6"),
      {jobSiteIdExternal}, {QStringLiteral("JobSiteNote"), QStringLiteral("JobSiteNoteAttachment")},
      attachmentNoteMapping(jobSiteNoteAttachment_));
}

Query<JobSiteNoteAttachmentNote> AppDb::getJobSiteNoteAttachmentsForCategory(NoteCategory category,
                                                                            QString jobSiteIdExternal) const {
  return Query<JobSiteNoteAttachmentNote>::fromSql(
      self(),
      kAttachmentNoteSelect + QStringLiteral("WHERE jsn.job_site_id_external = ?1 AND jsn.category = ?2 AND "
                                             "jsn.is_pending_delete = 0 AND jsna.attachment_status != 6"),
      {jobSiteIdExternal, NoteCategoryConverter::toSql(category)},
      {QStringLiteral("JobSiteNote"), QStringLiteral("JobSiteNoteAttachment")},
      attachmentNoteMapping(jobSiteNoteAttachment_));
}

Query<JobSiteNoteAttachmentNote> AppDb::getJobSiteNoteAttachments(QString jobSiteNoteIdExternal) const {
  return Query<JobSiteNoteAttachmentNote>::fromSql(
      self(),
      kAttachmentNoteSelect + QStringLiteral("WHERE jsn.job_site_note_id_external = ?1 AND jsn.is_pending_delete = 0 "
                                             "AND jsna.attachment_status != 6"),
      {jobSiteNoteIdExternal}, {QStringLiteral("JobSiteNote"), QStringLiteral("JobSiteNoteAttachment")},
      attachmentNoteMapping(jobSiteNoteAttachment_));
}

Query<AccountNoteEmailData> AppDb::getNoteEmailDataForJobSite(QString jobSiteIdExternal) const {
  RowMapping<AccountNoteEmailData> mapping = [](const ResultRow& columns) -> RowReader<AccountNoteEmailData> {
    const int account = columnIndex(columns, "account_id");
    const int recipients = columnIndex(columns, "note_email_recipients");
    const int self = columnIndex(columns, "enable_email_note_self");
    return [=](const ResultRow& row) {
      return AccountNoteEmailData{readColumn<col::Int>(row, account, "account_id"),
                                  readColumn<col::TextList>(row, recipients, "note_email_recipients"),
                                  readColumn<col::Bool>(row, self, "enable_email_note_self")};
    };
  };
  return Query<AccountNoteEmailData>::fromSql(
      self(),
      QStringLiteral("SELECT a.account_id, a.note_email_recipients, CAST(CASE WHEN MAX(enable_email_note_self) = 1 "
                     "THEN 1 ELSE 0 END AS INT) AS enable_email_note_self FROM Account AS a INNER JOIN "
                     "DivisionAccountConfig AS dac ON dac.account_id = a.account_id INNER JOIN Division AS d ON "
                     "dac.division_id = d.division_id WHERE a.account_id = (SELECT account_id FROM JobSite AS js WHERE "
                     "js.job_site_id_external = ?1) GROUP BY a.account_id, a.note_email_recipients"),
      {jobSiteIdExternal},
      {QStringLiteral("Account"), QStringLiteral("Division"), QStringLiteral("DivisionAccountConfig"),
       QStringLiteral("JobSite")},
      mapping);
}

Query<JobSiteNoteAttachmentData> AppDb::getAttachmentsByStatus(std::vector<AttachmentStatus> statuses) const {
  auto args = statusArgs(std::move(statuses));
  return Query<JobSiteNoteAttachmentData>::fromSql(
      self(),
      QStringLiteral("SELECT jsna.* FROM JobSiteNoteAttachment AS jsna WHERE attachment_status IN (%1)")
          .arg(numberedParameters(1, int(args.size()))),
      args, {QStringLiteral("JobSiteNoteAttachment")}, jobSiteNoteAttachment_.mapping());
}

Query<JobSiteNoteAttachmentData> AppDb::getAttachmentByThumbnailStatus(std::int64_t limit,
                                                                       std::vector<AttachmentStatus> statuses) const {
  auto statusValues = statusArgs(std::move(statuses));
  std::vector<SqlValue> args{limit};
  args.insert(args.end(), statusValues.begin(), statusValues.end());
  return Query<JobSiteNoteAttachmentData>::fromSql(
      self(),
      QStringLiteral("SELECT * FROM JobSiteNoteAttachment AS jsna WHERE thumbnail_status IN (%1) LIMIT ?1")
          .arg(numberedParameters(2, int(statusValues.size()))),
      args, {QStringLiteral("JobSiteNoteAttachment")}, jobSiteNoteAttachment_.mapping());
}

Query<std::int64_t> AppDb::getThumbnailCountByStatus(std::vector<AttachmentStatus> statuses) const {
  auto args = statusArgs(std::move(statuses));
  return Query<std::int64_t>::fromSql(
      self(),
      QStringLiteral("SELECT COUNT(1) AS _c0 FROM JobSiteNoteAttachment AS jsna WHERE thumbnail_status IN (%1)")
          .arg(numberedParameters(1, int(args.size()))),
      args, {QStringLiteral("JobSiteNoteAttachment")}, intColumn("_c0"));
}

Query<JobSiteNoteAttachmentData> AppDb::getExpiredCacheAttachments() const {
  return Query<JobSiteNoteAttachmentData>::fromSql(
      self(),
      QStringLiteral("SELECT jsna.* FROM JobSiteNoteAttachment AS jsna WHERE CAST(strftime('%s', 'now') AS int) > "
                     "cache_expires_at AND attachment_status = 4"),
      {}, {QStringLiteral("JobSiteNoteAttachment")}, jobSiteNoteAttachment_.mapping());
}

Query<JobSiteNoteAttachmentData> AppDb::getPendingAttachmentsForJobSite(QString jobSiteIdExternal,
                                                                        std::vector<AttachmentStatus> statuses) const {
  auto statusValues = statusArgs(std::move(statuses));
  std::vector<SqlValue> args{jobSiteIdExternal};
  args.insert(args.end(), statusValues.begin(), statusValues.end());
  const QString list = numberedParameters(2, int(statusValues.size()));
  return Query<JobSiteNoteAttachmentData>::fromSql(
      self(),
      QStringLiteral("SELECT jsna.* FROM JobSiteNoteAttachment AS jsna INNER JOIN JobSiteNote AS jsn ON "
                     "jsn.job_site_note_id_external = jsna.job_site_note_id_external WHERE jsn.job_site_id_external = "
                     "?1 AND(attachment_status IN (%1) OR thumbnail_status IN (%1))")
          .arg(list),
      args, {QStringLiteral("JobSiteNoteAttachment"), QStringLiteral("JobSiteNote")}, jobSiteNoteAttachment_.mapping());
}

Command AppDb::setAttachmentStatus(QString attachmentIdExternal, AttachmentStatus status) const {
  return Command::fromSql(self(), kSetAttachmentStatus + QStringLiteral("= ?2"),
                          {positionOf(status), attachmentIdExternal}, {kAttachmentUpdate});
}

Command AppDb::setMultipleAttachmentStatus(std::vector<QString> attachmentIds, AttachmentStatus status) const {
  return slicedCommand(
      self(),
      [](int count) { return kSetAttachmentStatus + QStringLiteral("IN (%1)").arg(numberedParameters(2, count)); },
      {positionOf(status)}, textArgs(attachmentIds), {kAttachmentUpdate});
}

Command AppDb::setMultipleThumbnailStatus(std::vector<QString> attachmentIds, AttachmentStatus status) const {
  return slicedCommand(
      self(),
      [](int count) {
        return QStringLiteral("UPDATE JobSiteNoteAttachment SET thumbnail_status = ?1 WHERE "
                              "job_site_note_attachment_id_external IN (%1)")
            .arg(numberedParameters(2, count));
      },
      {positionOf(status)}, textArgs(attachmentIds), {kAttachmentUpdate});
}

Command AppDb::setUnknownAttachmentStatusDesktop() const {
  return Command::fromSql(self(),
                          QStringLiteral("UPDATE JobSiteNoteAttachment SET attachment_status = 1 WHERE attachment_status = 0"),
                          {}, {kAttachmentUpdate});
}

Command AppDb::setAttachmentsCacheRemoved(std::vector<QString> attachmentIds) const {
  return slicedCommand(
      self(),
      [](int count) {
        return QStringLiteral("UPDATE JobSiteNoteAttachment SET attachment_status = 1, cache_expires_at = NULL WHERE "
                              "job_site_note_attachment_id_external IN (%1)")
            .arg(numberedParameters(1, count));
      },
      {}, textArgs(attachmentIds), {kAttachmentUpdate});
}

// --- tasks

Query<JobSiteTaskExpanded> AppDb::getJobSiteTasks(std::optional<Timestamp> cutoff, std::vector<QString> taskNames,
                                                  std::vector<std::int64_t> marketIds,
                                                  std::vector<std::int64_t> builderIds, bool hideCompleted) const {
  // Filters are sets: a value given twice filters the same.
  auto names = textArgs(unique(std::move(taskNames)));
  std::vector<SqlValue> markets;
  for (auto id : unique(std::move(marketIds))) markets.emplace_back(id);
  std::vector<SqlValue> builders;
  for (auto id : unique(std::move(builderIds))) builders.emplace_back(id);
  const std::vector<SqlValue> fixed{cutoffArg(cutoff), std::int64_t(names.size()), std::int64_t(markets.size()),
                                    std::int64_t(builders.size()), std::int64_t(hideCompleted ? 1 : 0)};
  auto sqlFor = [](const std::vector<std::vector<SqlValue>>& parts) {
    const int first = 6;
    const int n = int(parts[0].size()), m = int(parts[1].size()), b = int(parts[2].size());
    return kTaskSelect[0] + numberedParameters(first, n) + kTaskSelect[1] + numberedParameters(first + n, m) +
           kTaskSelect[2] + numberedParameters(first + n + m, b) + kTaskSelect[3];
  };
  // Several slices give several sorted runs: sort them back into one.
  auto merge = [](std::vector<JobSiteTaskExpanded>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const JobSiteTaskExpanded& a, const JobSiteTaskExpanded& b) {
      if (a.accountName != b.accountName) return textSortsBefore(a.accountName, b.accountName);
      if (a.communityName != b.communityName) return textSortsBefore(a.communityName, b.communityName);
      return textSortsBefore(a.identifier, b.identifier);
    });
  };
  return slicedSelect<JobSiteTaskExpanded>(
      self(),
      {QStringLiteral("JobSite"), QStringLiteral("Market"), QStringLiteral("Community"), QStringLiteral("Account"),
       QStringLiteral("JobSiteTask")},
      fixed, {names, markets, builders}, sqlFor, taskExpandedMapping(jobSiteTask_), merge);
}

Query<GetJobSiteTasksForJobSiteResult> AppDb::getJobSiteTasksForJobSite(QString jobSiteIdExternal) const {
  RowMapping<GetJobSiteTasksForJobSiteResult> mapping =
      [tasks = jobSiteTask_](const ResultRow& columns) -> RowReader<GetJobSiteTasksForJobSiteResult> {
    auto task = tasks.reader(columns);
    const int fullName = columnIndex(columns, "full_name");
    return [=](const ResultRow& row) {
      const JobSiteTaskData t = task(row);
      return GetJobSiteTasksForJobSiteResult{t.taskName, t.taskCompletedAt,
                                             readColumn<col::OptText>(row, fullName, "full_name")};
    };
  };
  return Query<GetJobSiteTasksForJobSiteResult>::fromSql(
      self(),
      QStringLiteral("SELECT jst.*, u.full_name FROM JobSiteTask AS jst LEFT JOIN User AS u ON jst.task_completed_by = "
                     "u.user_id WHERE job_site_id_external = ?1"),
      {jobSiteIdExternal}, {QStringLiteral("User"), QStringLiteral("JobSiteTask")}, mapping);
}

// --- helpers

QCoro::Task<> AppDb::deleteAllData() {
  auto job = transaction<void>([](DbContext& c) {
    for (const TableInfo* table : allTables()) {
      c.execute(QStringLiteral("DELETE FROM %1").arg(table->name), {}, {{table->name, UpdateKind::Delete}});
    }
  });
  co_await job;
}

namespace {
template <typename Row>
std::optional<Row> onlyRow(std::vector<Row> rows) {
  if (rows.size() != 1) return std::nullopt;
  return std::move(rows.front());
}
}  // namespace

QCoro::Task<std::optional<MarketData>> AppDb::getDefaultMarket() const {
  auto rows = market_.select(QStringLiteral("is_user_assigned = 1")).get();
  co_return onlyRow(co_await rows);
}

QCoro::Task<std::optional<DivisionData>> AppDb::getDefaultDivision() const {
  auto rows = division_.select(QStringLiteral("is_user_assigned = 1")).get();
  co_return onlyRow(co_await rows);
}

namespace {
template <typename Table>
Query<typename Table::Data> selectByIds(Database* db, const Table& table, const QString& keyColumn,
                                        const QSet<std::int64_t>& ids) {
  std::vector<SqlValue> values(ids.begin(), ids.end());
  typename Query<typename Table::Data>::Runner runner = [table, keyColumn, values](DbContext& c) {
    std::vector<typename Table::Data> rows;
    for (const auto& part : sliceForStatement(values, c.variableLimit(), 0)) {
      auto got = table.selectIn(c, QStringLiteral("%1 IN (%2)").arg(keyColumn, numberedParameters(1, int(part.size()))),
                                part);
      rows.insert(rows.end(), got.begin(), got.end());
    }
    return rows;
  };
  return Query<typename Table::Data>(db, {table.actualTableName()}, runner);
}
}  // namespace

Query<MarketData> AppDb::watchMarkets(QSet<std::int64_t> marketIds) const {
  return selectByIds(self(), market_, QStringLiteral("market_id"), marketIds);
}

Query<AccountData> AppDb::watchBuilders(QSet<std::int64_t> builderIds) const {
  return selectByIds(self(), account_, QStringLiteral("account_id"), builderIds);
}

}  // namespace veltrix::db
