// Note and attachment queries: a lot's notes with their authors, its photos
// with their notes, the e-mail recipients of its builder, and the download,
// thumbnail and cache states of the photos.

#include "database/app_db_support.h"
#include "database/outbox_refusal.h"

namespace veltrix::db {

namespace {

// Codes written as literals in the statements below.
static_assert(sqlCode(AttachmentStatus::unknown) == 0);
static_assert(sqlCode(AttachmentStatus::doNotSync) == 1);
static_assert(sqlCode(AttachmentStatus::downloadComplete) == 4);
static_assert(sqlCode(AttachmentStatus::deleted) == 6);

// With the service's reason when it refused the photo's upload.
const QString kAttachmentNoteSelect =
    QStringLiteral(R"(
SELECT jsna.*, jsn.content AS note_content, jsn.category AS note_category, %1 AS upload_refusal
FROM JobSiteNoteAttachment AS jsna
  INNER JOIN JobSiteNote AS jsn ON jsn.job_site_note_id_external = jsna.job_site_note_id_external
)")
        .arg(givenUpReasonSql(OutgoingType::jobSiteNoteAttachmentUpload,
                              QStringLiteral("jsna.job_site_note_attachment_id_external")));

const QString kNoteSelect = QStringLiteral(R"(
SELECT jsn.*, ucb.full_name AS created_by_name, uub.full_name AS updated_by_name
FROM JobSiteNote AS jsn
  LEFT JOIN User AS ucb ON jsn.created_by = ucb.user_id
  LEFT JOIN User AS uub ON jsn.updated_by = uub.user_id
)");

// downloadComplete (4) keeps the file seven days; any other status drops the expiry.
const QString kSetAttachmentStatus = QStringLiteral(R"(
UPDATE JobSiteNoteAttachment
SET attachment_status = ?1,
    cache_expires_at = CASE WHEN ?1 = 4 THEN CAST(strftime('%s', 'now') AS int) + (86400 * 7) ELSE NULL END
WHERE job_site_note_attachment_id_external )");

RowMapping<JobSiteNoteAttachmentNote> attachmentNoteMapping(const tables::JobSiteNoteAttachment& attachments) {
  return extendingRow<JobSiteNoteAttachmentNote>(
      attachments, [](JobSiteNoteAttachmentNote& row, const JobSiteNoteAttachmentData& a, ColumnReader& r) {
        VELTRIX_DB_COPY_MEMBERS(row, a, jobSiteNoteAttachmentIdExternal, jobSiteNoteIdExternal, jobSiteIdExternal,
                                fileExtension, attachmentStatus, uploadStatus);
        row.noteContent = r.get<col::OptText>("note_content");
        row.noteCategory = r.get<col::Code<NoteCategory>>("note_category");
        row.uploadRefusal = r.get<col::OptText>("upload_refusal");
      });
}

RowMapping<JobSiteNoteRow> noteRowMapping(const tables::JobSiteNote& notes) {
  return extendingRow<JobSiteNoteRow>(notes, [](JobSiteNoteRow& row, const JobSiteNoteData& n, ColumnReader& r) {
    VELTRIX_DB_COPY_MEMBERS(row, n, jobSiteNoteIdExternal, jobSiteIdExternal, category, isEmailNote, content, isEdited,
                            syncStatus, createdAt, createdBy, sendStatus);
    row.createdByName = r.get<col::OptText>("created_by_name");
  });
}

QSet<QString> noteAttachmentTables() {
  return {QStringLiteral("JobSiteNote"), QStringLiteral("JobSiteNoteAttachment")};
}

// What kAttachmentNoteSelect reads: a given-up upload shows on its photo.
QSet<QString> photoTables() {
  return noteAttachmentTables() + QSet<QString>{QStringLiteral("OutgoingItem"), QStringLiteral("DbSetting")};
}

}  // namespace

// --- notes

Command AppDb::deleteJobsiteNote(QString jobSiteNoteIdExternal) const {
  return Command::fromSql(self(), QStringLiteral("DELETE FROM JobSiteNote WHERE job_site_note_id_external = ?1"),
                          {jobSiteNoteIdExternal}, {{QStringLiteral("JobSiteNote"), UpdateKind::Delete}});
}

Command AppDb::setJobsiteNotePendingDelete(bool pendingDelete, QString jobSiteNoteIdExternal) const {
  return Command::fromSql(
      self(), QStringLiteral("UPDATE JobSiteNote SET is_pending_delete = ?1 WHERE job_site_note_id_external = ?2"),
      {std::int64_t(pendingDelete ? 1 : 0), jobSiteNoteIdExternal}, {kNoteUpdate});
}

Query<JobSiteNoteRow> AppDb::getJobSiteNotes(QString jobSiteIdExternal) const {
  return Query<JobSiteNoteRow>::fromSql(self(), kNoteSelect + QStringLiteral(R"(
WHERE jsn.job_site_id_external = ?1 AND jsn.is_pending_delete = 0
ORDER BY jsn.created_at ASC)"),
                                        {jobSiteIdExternal}, {QStringLiteral("User"), QStringLiteral("JobSiteNote")},
                                        noteRowMapping(jobSiteNote_));
}

Query<JobSiteNoteRow> AppDb::getJobSiteNotesForCategory(NoteCategory category, QString jobSiteIdExternal) const {
  return Query<JobSiteNoteRow>::fromSql(
      self(), kNoteSelect + QStringLiteral(R"(
WHERE jsn.job_site_id_external = ?1 AND jsn.category = ?2 AND jsn.is_pending_delete = 0
  AND (SELECT NULL FROM JobSiteNoteAttachment LIMIT 1) IS NULL
ORDER BY jsn.created_at ASC)"),
      {jobSiteIdExternal, NoteCategoryConverter::toSql(category)},
      {QStringLiteral("User"), QStringLiteral("JobSiteNote"), QStringLiteral("JobSiteNoteAttachment")},
      noteRowMapping(jobSiteNote_));
}

Query<AccountNoteEmailData> AppDb::getNoteEmailDataForJobSite(QString jobSiteIdExternal) const {
  auto mapping = readColumns<AccountNoteEmailData>([](ColumnReader& r) {
    AccountNoteEmailData data;
    data.accountId = r.get<col::Int>("account_id");
    data.noteEmailRecipients = r.get<col::TextList>("note_email_recipients");
    data.enableEmailNoteSelf = r.get<col::Bool>("enable_email_note_self");
    return data;
  });
  return Query<AccountNoteEmailData>::fromSql(self(), QStringLiteral(R"(
SELECT a.account_id, a.note_email_recipients,
       CAST(CASE WHEN MAX(enable_email_note_self) = 1 THEN 1 ELSE 0 END AS INT) AS enable_email_note_self
FROM Account AS a
  INNER JOIN DivisionAccountConfig AS dac ON dac.account_id = a.account_id
  INNER JOIN Division AS d ON dac.division_id = d.division_id
WHERE a.account_id = (SELECT account_id FROM JobSite AS js WHERE js.job_site_id_external = ?1)
GROUP BY a.account_id, a.note_email_recipients)"),
                                              {jobSiteIdExternal},
                                              {QStringLiteral("Account"), QStringLiteral("Division"),
                                               QStringLiteral("DivisionAccountConfig"), QStringLiteral("JobSite")},
                                              mapping);
}

// --- a lot's photos with their notes; deleted photos are left out

Query<JobSiteNoteAttachmentNote> AppDb::getAllJobSiteAttachments(QString jobSiteIdExternal) const {
  return Query<JobSiteNoteAttachmentNote>::fromSql(self(), kAttachmentNoteSelect + QStringLiteral(R"(
WHERE jsn.job_site_id_external = ?1 AND jsn.is_pending_delete = 0 AND jsna.attachment_status != 6)"),
                                                   {jobSiteIdExternal}, photoTables(),
                                                   attachmentNoteMapping(jobSiteNoteAttachment_));
}

Query<JobSiteNoteAttachmentNote> AppDb::getJobSiteNoteAttachmentsForCategory(NoteCategory category,
                                                                             QString jobSiteIdExternal) const {
  return Query<JobSiteNoteAttachmentNote>::fromSql(self(), kAttachmentNoteSelect + QStringLiteral(R"(
WHERE jsn.job_site_id_external = ?1 AND jsn.category = ?2 AND jsn.is_pending_delete = 0
  AND jsna.attachment_status != 6)"),
                                                   {jobSiteIdExternal, NoteCategoryConverter::toSql(category)},
                                                   photoTables(), attachmentNoteMapping(jobSiteNoteAttachment_));
}

Query<JobSiteNoteAttachmentNote> AppDb::getJobSiteNoteAttachments(QString jobSiteNoteIdExternal) const {
  return Query<JobSiteNoteAttachmentNote>::fromSql(self(), kAttachmentNoteSelect + QStringLiteral(R"(
WHERE jsn.job_site_note_id_external = ?1 AND jsn.is_pending_delete = 0 AND jsna.attachment_status != 6)"),
                                                   {jobSiteNoteIdExternal}, photoTables(),
                                                   attachmentNoteMapping(jobSiteNoteAttachment_));
}

// --- photo states

Query<JobSiteNoteAttachmentData> AppDb::getAttachmentsByStatus(std::vector<AttachmentStatus> statuses) const {
  auto args = statusArgs(std::move(statuses));
  return Query<JobSiteNoteAttachmentData>::fromSql(
      self(),
      QStringLiteral("SELECT jsna.* FROM JobSiteNoteAttachment AS jsna WHERE attachment_status IN (%1)")
          .arg(numberedParameters(1, int(args.size()))),
      args, {QStringLiteral("JobSiteNoteAttachment")}, jobSiteNoteAttachment_.mapping());
}

Query<JobSiteNoteAttachmentData> AppDb::getAttachmentByThumbnailStatus(std::int64_t limit,
                                                                       std::vector<AttachmentStatus> statuses,
                                                                       QString after) const {
  auto statusValues = statusArgs(std::move(statuses));
  std::vector<SqlValue> args{limit, std::move(after)};
  args.insert(args.end(), statusValues.begin(), statusValues.end());
  // Walked along the key from `after`, the status only filtering (`+` keeps
  // SQLite off the status index, which would sort every waiting row again
  // for each page).
  return Query<JobSiteNoteAttachmentData>::fromSql(self(),
                                                   QStringLiteral(R"(
SELECT * FROM JobSiteNoteAttachment AS jsna
WHERE job_site_note_attachment_id_external > ?2 AND +thumbnail_status IN (%1)
ORDER BY job_site_note_attachment_id_external
LIMIT ?1)")
                                                       .arg(numberedParameters(3, int(statusValues.size()))),
                                                   args, {QStringLiteral("JobSiteNoteAttachment")},
                                                   jobSiteNoteAttachment_.mapping());
}

Query<std::int64_t> AppDb::getThumbnailCountByStatus(std::vector<AttachmentStatus> statuses) const {
  auto args = statusArgs(std::move(statuses));
  return Query<std::int64_t>::fromSql(
      self(),
      QStringLiteral("SELECT COUNT(1) AS _c0 FROM JobSiteNoteAttachment AS jsna WHERE thumbnail_status IN (%1)")
          .arg(numberedParameters(1, int(args.size()))),
      args, {QStringLiteral("JobSiteNoteAttachment")},
      readColumns<std::int64_t>([](ColumnReader& r) { return r.get<col::Int>("_c0"); }));
}

Query<JobSiteNoteAttachmentData> AppDb::getExpiredCacheAttachments() const {
  return Query<JobSiteNoteAttachmentData>::fromSql(self(), QStringLiteral(R"(
SELECT jsna.* FROM JobSiteNoteAttachment AS jsna
WHERE CAST(strftime('%s', 'now') AS int) > cache_expires_at AND attachment_status = 4)"),
                                                   {}, {QStringLiteral("JobSiteNoteAttachment")},
                                                   jobSiteNoteAttachment_.mapping());
}

Query<JobSiteNoteAttachmentData> AppDb::getPendingAttachmentsForJobSite(QString jobSiteIdExternal,
                                                                        std::vector<AttachmentStatus> statuses) const {
  auto statusValues = statusArgs(std::move(statuses));
  std::vector<SqlValue> args{jobSiteIdExternal};
  args.insert(args.end(), statusValues.begin(), statusValues.end());
  const QString list = numberedParameters(2, int(statusValues.size()));
  return Query<JobSiteNoteAttachmentData>::fromSql(self(),
                                                   QStringLiteral(R"(
SELECT jsna.* FROM JobSiteNoteAttachment AS jsna
  INNER JOIN JobSiteNote AS jsn ON jsn.job_site_note_id_external = jsna.job_site_note_id_external
WHERE jsn.job_site_id_external = ?1 AND (attachment_status IN (%1) OR thumbnail_status IN (%1)))")
                                                       .arg(list),
                                                   args, noteAttachmentTables(), jobSiteNoteAttachment_.mapping());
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
  return slicedCommand(self(),
                       [](int count) {
                         return QStringLiteral(R"(
UPDATE JobSiteNoteAttachment SET thumbnail_status = ?1
WHERE job_site_note_attachment_id_external IN (%1))")
                             .arg(numberedParameters(2, count));
                       },
                       {positionOf(status)}, textArgs(attachmentIds), {kAttachmentUpdate});
}

Command AppDb::setUnknownAttachmentStatusDesktop() const {
  return Command::fromSql(
      self(), QStringLiteral("UPDATE JobSiteNoteAttachment SET attachment_status = 1 WHERE attachment_status = 0"), {},
      {kAttachmentUpdate});
}

Command AppDb::setAttachmentsCacheRemoved(std::vector<QString> attachmentIds) const {
  return slicedCommand(self(),
                       [](int count) {
                         return QStringLiteral(R"(
UPDATE JobSiteNoteAttachment SET attachment_status = 1, cache_expires_at = NULL
WHERE job_site_note_attachment_id_external IN (%1))")
                             .arg(numberedParameters(1, count));
                       },
                       {}, textArgs(attachmentIds), {kAttachmentUpdate});
}

}  // namespace veltrix::db
