/*
 * Builds the SQL of note editing with every id bound as a parameter, and names
 * JobSiteNoteAttachment as the table each query reads.
 */
#include "controllers/attachment_queries.h"

#include "database/app_db.h"

namespace veltrix::db {

Query<QString> getUnsyncedAttachmentIds(const AppDb& db, QString jobSiteNoteIdExternal) {
  RowMapping<QString> mapping = [](const ResultRow&) -> RowReader<QString> {
    return [](const ResultRow& row) { return row.textAt(0); };
  };
  return Query<QString>::fromSql(
      const_cast<AppDb*>(&db),
      QStringLiteral("SELECT job_site_note_attachment_id_external FROM JobSiteNoteAttachment WHERE "
                     "job_site_note_id_external = ?1 AND upload_status != 1 AND attachment_status != 6"),
      {std::move(jobSiteNoteIdExternal)}, {QStringLiteral("JobSiteNoteAttachment")}, std::move(mapping));
}

Query<JobSiteNoteAttachmentData> setRemovedAttachmentsDeleted(const AppDb& db, std::vector<QString> keptIds,
                                                              QString jobSiteNoteIdExternal) {
  // The note takes parameter 1, so the kept ids start at 2: with a and b kept, the arguments are
  // note, a, b and the list names parameters 2 and 3.
  std::vector<SqlValue> args;
  args.reserve(keptIds.size() + 1);
  args.emplace_back(std::move(jobSiteNoteIdExternal));
  for (auto& id : keptIds) args.emplace_back(std::move(id));
  // With nothing kept the list reads "NOT IN ()", which SQLite takes as
  // "every attachment of the note".
  const QString sql = QStringLiteral(
                          "UPDATE JobSiteNoteAttachment SET attachment_status = 6 WHERE job_site_note_id_external = ?1 "
                          "AND job_site_note_attachment_id_external NOT IN (%1) RETURNING *")
                          .arg(keptIds.empty() ? QString() : numberedParameters(2, int(keptIds.size())));
  // RETURNING makes the UPDATE answer with rows, so it is built as a query with the table's own
  // mapping. The update entry declares the write as well, which a plain read such as
  // getUnsyncedAttachmentIds does not need.
  return Query<JobSiteNoteAttachmentData>::fromSql(
      const_cast<AppDb*>(&db), sql, std::move(args), {QStringLiteral("JobSiteNoteAttachment")},
      db.jobSiteNoteAttachment().mapping(), {{QStringLiteral("JobSiteNoteAttachment"), UpdateKind::Update}});
}

}  // namespace veltrix::db
