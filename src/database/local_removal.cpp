/*
 * Removes a lot or a note together with its queued work, in an order that keeps rows alive while a
 * later statement still looks them up. For a lot the queue items are deleted; for a note the
 * unsent ones are only marked canceled.
 */
#include "database/local_removal.h"

#include "database/app_db.h"
#include "database/outbox_refusal.h"

namespace veltrix::db {

void removeLocalLotIn(const AppDb& db, DbContext& c, const QString& jobSiteIdExternal) {
  const QString& id = jobSiteIdExternal;
  db.jobSiteTask().deleteIn(c, QStringLiteral("job_site_id_external = ?1"), {id});
  // The lot's notes and photos go with it (a lot never sent may have them),
  // and so does what is queued for them.
  db.outgoingItem().deleteIn(
      c,
      QStringLiteral(
          "group_key IN (SELECT job_site_note_id_external FROM JobSiteNote WHERE job_site_id_external = ?1)"),
      {id});
  // Must follow the delete above, whose subquery finds the notes by this lot's id and would match
  // nothing once they had gone with it.
  db.jobSite().deleteIn(c, QStringLiteral("job_site_id_external = ?1"), {id});
  db.outgoingItem().deleteIn(c, QStringLiteral("entity_id = ?1"), {id});
  forgetStaleOutboxRefusals(c);
}

std::vector<JobSiteNoteAttachmentData> removeLocalNoteIn(const AppDb& db, DbContext& c,
                                                         const QString& jobSiteNoteIdExternal) {
  const QString& id = jobSiteNoteIdExternal;
  // Read before the delete below, since the caller gets these rows back.
  auto attachments = db.jobSiteNoteAttachment().selectIn(c, QStringLiteral("job_site_note_id_external = ?1"), {id});
  // 3 is the position of OutgoingItemStatus::canceled. Raw SQL does not reveal its table, so the
  // write is named for the watchers.
  c.execute(QStringLiteral("UPDATE OutgoingItem SET status = 3 WHERE item_id IN (%1)")
                .arg(unsentItemsSql(QStringLiteral("item_id"), QStringLiteral("group_key = ?1"))),
            {id}, {{QStringLiteral("OutgoingItem"), UpdateKind::Update}});
  forgetStaleOutboxRefusals(c);
  db.jobSiteNoteAttachment().deleteIn(c, QStringLiteral("job_site_note_id_external = ?1"), {id});
  db.jobSiteNote().deleteIn(c, QStringLiteral("job_site_note_id_external = ?1"), {id});
  return attachments;
}

}  // namespace veltrix::db
