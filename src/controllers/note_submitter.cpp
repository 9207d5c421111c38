/*
 * Turns note submissions, deletions and retries into local rows and outbox items for the
 * OutgoingDispatcher. NoteSubmitter derives the table companions and the wire models from one set
 * of fields, so what is stored and what is sent agree. Rows and items are written in one batch or
 * transaction, and writeThenSend starts a dispatcher pass once that is done. A note and its photos
 * are separate items, held together by the note id as group key. deleteUnsentNote alone queues
 * nothing: it removes the local rows and then their files.
 */
#include "controllers/note_submitter.h"

#include "api/extensions.h"
#include "controllers/attachment_queries.h"
#include "controllers/auth_service.h"
#include "core/clock.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "database/app_paths.h"
#include "database/local_removal.h"
#include "database/outbox_refusal.h"
#include "database/service_note_copy.h"
#include "model/entity_type.h"
#include "model/user.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace veltrix {

namespace {

Timestamp nowUtc() { return Timestamp::fromMicrosecondsSinceEpoch(Clock::current().nowUtcMicros(), true); }

// The note id is the group key of the note's own items and of its photo uploads, which lets
// retryNoteCreate find them all with one condition. shouldExecute is false for both kinds;
// writeThenSend starts the pass after the write.
OutboxItemOptions groupedUnder(const QString& noteId, std::int64_t priority, bool shouldExecute) {
  OutboxItemOptions options;
  options.groupKey = noteId;
  options.priority = priority;
  options.shouldExecute = shouldExecute;
  return options;
}

OutboxItemOptions noteItem(const QString& noteId) { return groupedUnder(noteId, 50, false); }
OutboxItemOptions uploadItem(const QString& noteId) { return groupedUnder(noteId, kAttachmentUploadPriority, false); }

// After the SET values: a bare "?" takes the next number.
QString noteSelector() { return QStringLiteral("job_site_note_id_external = ?"); }

// Inserts the attachment row unless one with its id exists: a stored
// attachment keeps its states.
void insertAttachmentIfNew(db::DbContext& c, const db::AppDb& db, const db::JobSiteNoteAttachmentCompanion& row) {
  const auto existing = db.jobSiteNoteAttachment().selectIn(
      c, QStringLiteral("job_site_note_attachment_id_external = ?1"), {*row.jobSiteNoteAttachmentIdExternal});
  if (existing.empty()) db.jobSiteNoteAttachment().insertIn(c, row);
}

// Starts a pass once the write is in, unless the dispatcher went meanwhile.
QCoro::Task<> writeThenSend(QCoro::Task<> writing, OutgoingDispatcher& outbox) {
  // The token is taken while the dispatcher still exists; after the await the reference may
  // dangle, so it is used only if the token holds. A failed write throws at the await, and no pass
  // starts for it.
  const LivenessToken alive = outbox.liveness();
  co_await std::move(writing);
  if (alive) outbox.startPass();
}

}  // namespace

NoteServices NoteServices::fromLocator() {
  // Nobody signed in: the services still answer, and requireUser() refuses.
  std::optional<std::int64_t> userId;
  if (const auto& user = locator().get<AuthService>().user.get()) userId = user->userId();
  return {locator().get<db::AppDb>(), locator().get<OutgoingDispatcher>(), userId};
}

std::int64_t NoteServices::requireUser() const {
  if (!userId) throw NoSignedInUser();
  return *userId;
}

// For L7, n1, a1 and "jpg" this gives "L7/n1.a1.jpg", the name prepareAttachmentUploads gives a
// stored image. The point is added here, so the extension comes without one.
QString attachmentUploadPath(const QString& jobSiteIdExternal, const QString& noteId, const QString& attachmentId,
                             const QString& extension) {
  return jobSiteIdExternal + QLatin1Char('/') + noteId + QLatin1Char('.') + attachmentId + QLatin1Char('.') + extension;
}

std::pair<db::JobSiteNoteCompanion, std::vector<db::JobSiteNoteAttachmentCompanion>> NoteSubmitter::makeNoteCompanions(
    bool isUpdate, std::int64_t userId, Timestamp now) const {
  db::JobSiteNoteCompanion note;
  note.jobSiteNoteIdExternal = jobSiteNoteIdExternal;
  note.jobSiteIdExternal = jobSiteIdExternal;
  note.noteType = noteType;
  note.isEmailNote = isEmailNote;
  note.content = std::optional<QString>(content);
  note.syncStatus = SyncStatus::pending;
  note.updatedAt = now;
  note.updatedBy = userId;
  // An update leaves these fields unset, so the stored category and creation data stay as they
  // are.
  if (!isUpdate) {
    note.category = category;
    note.createdAt = now;
    note.createdBy = userId;
  }
  std::vector<db::JobSiteNoteAttachmentCompanion> attachments;
  attachments.reserve(uploads.size());
  for (const auto& upload : uploads) {
    db::JobSiteNoteAttachmentCompanion a;
    a.jobSiteNoteAttachmentIdExternal = upload.attachmentId;
    a.jobSiteNoteIdExternal = jobSiteNoteIdExternal;
    a.jobSiteIdExternal = jobSiteIdExternal;
    a.fileExtension = upload.fileExtension();
    // Image and thumbnail already lie in the local store, so there is nothing to download; the
    // upload and the row itself still wait to be sent.
    a.attachmentStatus = db::AttachmentStatus::downloadComplete;
    a.thumbnailStatus = db::AttachmentStatus::downloadComplete;
    a.uploadStatus = SyncStatus::pending;
    a.syncStatus = SyncStatus::pending;
    a.createdAt = now;
    a.createdBy = userId;
    a.updatedAt = now;
    a.updatedBy = userId;
    attachments.push_back(std::move(a));
  }
  return {std::move(note), std::move(attachments)};
}

// Names each photo by id and extension only; the image travels in an upload item of its own.
JobSiteNoteCreate NoteSubmitter::getJobsiteNoteCreate() const {
  std::vector<JobSiteNoteAttachmentCreate> attachments;
  for (const auto& upload : uploads) {
    attachments.push_back(JobSiteNoteAttachmentCreateBuilder()
                              .jobSiteNoteAttachmentIdExternal(upload.attachmentId)
                              .fileExtension(upload.fileExtension())
                              .build());
  }
  return JobSiteNoteCreateBuilder()
      .jobSiteNoteIdExternal(jobSiteNoteIdExternal)
      .jobSiteIdExternal(jobSiteIdExternal)
      .category(category)
      .noteType(noteType)
      .isEmailNote(isEmailNote)
      .content(content)
      .attachments(wire::List<JobSiteNoteAttachmentCreate>(std::move(attachments)))
      .build();
}

// Takes its attachments from the create, so both describe the photos alike. The list holds every
// photo the note keeps, not just the new ones.
JobSiteNoteUpdate NoteSubmitter::getJobsiteNoteUpdate() const {
  const JobSiteNoteCreate create = getJobsiteNoteCreate();
  return JobSiteNoteUpdateBuilder()
      .jobSiteNoteIdExternal(jobSiteNoteIdExternal)
      .content(content)
      .attachments(create.attachments())
      .jobSiteIdExternal(jobSiteIdExternal)
      .isEmailNote(isEmailNote)
      .build();
}

// Nothing has to be read first, so a batch is enough. A note with two photos makes three rows and
// three outbox items: the create and two uploads.
QCoro::Task<> NoteSubmitter::submitCreate(NoteServices services) const {
  const std::int64_t userId = services.requireUser();
  auto [note, attachments] = makeNoteCompanions(false, userId, nowUtc());
  const JobSiteNoteCreate create = getJobsiteNoteCreate();
  db::AppDb& db = services.db;
  OutgoingDispatcher& outbox = services.outbox;

  // All or nothing: the dispatcher never sees a note without its rows.
  db::Batch batch;
  db.jobSiteNote().insertIn(batch, note);
  for (auto& attachment : attachments) db.jobSiteNoteAttachment().insertIn(batch, attachment);
  outbox.insertOutgoingItemBatch(create, batch, jobSiteNoteIdExternal, EntityType::jobSiteNote,
                                 db::OutgoingType::jobSiteNoteCreate, noteItem(jobSiteNoteIdExternal));
  for (const auto& upload : uploads) {
    outbox.insertOutgoingItemBatch(upload, batch, upload.attachmentId, EntityType::jobSiteNoteAttachment,
                                   db::OutgoingType::jobSiteNoteAttachmentUpload, uploadItem(jobSiteNoteIdExternal));
  }
  auto writing = db.batch(std::move(batch));
  auto sending = writeThenSend(std::move(writing), outbox);
  co_await std::move(sending);
}

QCoro::Task<> NoteSubmitter::submitUpdate(NoteServices services) const {
  const std::int64_t userId = services.requireUser();
  auto companions = makeNoteCompanions(true, userId, nowUtc());
  // Encoded up front for the case that the note's create is still unsent; that create is then
  // rewritten with this text.
  const QString createText = QString::fromStdString(encodeOutboxPayload(getJobsiteNoteCreate()));
  const JobSiteNoteUpdate update = getJobsiteNoteUpdate();
  db::AppDb* db = &services.db;
  OutgoingDispatcher* outbox = &services.outbox;
  const QString noteId = jobSiteNoteIdExternal;
  const auto uploadList = uploads;

  // Captures its data by value and the two services by pointer, so the callback does not lean on
  // this submitter while the transaction runs.
  auto write = [db, outbox, noteId, createText, update, uploadList, companions](db::DbContext& c) {
    // The note as the service has it stays at hand for a discard of a refused edit.
    db::keepServiceNote(c, noteId);
    // keepServiceNote has to run before this: afterwards the row holds the edited text.
    db->jobSiteNote().updateIn(c, companions.first, noteSelector(), {noteId});
    for (const auto& attachment : companions.second) insertAttachmentIfNew(c, *db, attachment);
    // Say the note had a1 and a2, and the user removed a1 and added a3: the uploads are a2 and a3,
    // a3 got its row above, and kept = {a2, a3} leaves a1 to be marked deleted.
    std::vector<QString> kept;
    for (const auto& upload : uploadList) kept.push_back(upload.attachmentId);
    db::setRemovedAttachmentsDeleted(*db, kept, noteId).getIn(c);
    // Waiting uploads are cancelled here and queued afresh below for the photos that remain, so a
    // removed photo is not sent and a kept one is not queued twice.
    db->cancelAttachmentUploads(noteId).runIn(c);
    // An unsent create still carries the whole note: rewriting it is enough.
    if (db->tryUpdateUnsyncedCreateNote(createText, noteId).runIn(c) == 0) {
      // No waiting create was rewritten, so the edit goes out as an update. An earlier unsent
      // update is cancelled first, since the new one carries the whole content.
      db->cancelUnsyncedNoteUpdate(noteId).runIn(c);
      outbox->insertOutgoingItemIn(c, update, noteId, EntityType::jobSiteNote, db::OutgoingType::jobSiteNoteUpdate,
                                   noteItem(noteId));
    }
    // Read after the inserts, in the same transaction, so new photos are included. With a2 synced
    // and a3 new, only a3 gets an upload item.
    const auto unsyncedList = db::getUnsyncedAttachmentIds(*db, noteId).getIn(c);
    const QSet<QString> unsynced(unsyncedList.begin(), unsyncedList.end());
    for (const auto& upload : uploadList) {
      if (!unsynced.contains(upload.attachmentId)) continue;
      outbox->insertOutgoingItemIn(c, upload, upload.attachmentId, EntityType::jobSiteNoteAttachment,
                                   db::OutgoingType::jobSiteNoteAttachmentUpload, uploadItem(noteId));
    }
  };
  auto writing = db->transaction<void>(write);
  auto sending = writeThenSend(std::move(writing), *outbox);
  co_await std::move(sending);
}

QCoro::Task<> deleteNote(NoteServices services, QString jobSiteNoteIdExternal) {
  db::AppDb* db = &services.db;
  OutgoingDispatcher* outbox = &services.outbox;
  auto write = [db, outbox, noteId = jobSiteNoteIdExternal](db::DbContext& c) {
    // A waiting update is pointless once the note is to go, so it is cancelled before the delete
    // is queued. The row stays for now, flagged as pending delete.
    db->cancelUnsyncedNoteUpdate(noteId).runIn(c);
    db->setJobsiteNotePendingDelete(true, noteId).runIn(c);
    outbox->insertOutgoingItemIn(c, JobSiteNoteDelete{noteId}, noteId, EntityType::jobSiteNote,
                                 db::OutgoingType::jobSiteNoteDelete, noteItem(noteId));
  };
  auto writing = db->transaction<void>(write);
  auto sending = writeThenSend(std::move(writing), *outbox);
  co_await std::move(sending);
}

QCoro::Task<> deleteUnsentNote(NoteServices services, QString jobSiteNoteIdExternal) {
  db::AppDb* db = &services.db;
  auto write = [db, noteId = jobSiteNoteIdExternal](db::DbContext& c) { return db::removeLocalNoteIn(*db, c, noteId); };
  // The transaction returns the attachment rows it removed; their files are deleted after it has
  // committed, so a rolled-back removal keeps its photos.
  auto writing = db->transaction<std::vector<db::JobSiteNoteAttachmentData>>(write);
  const auto removed = co_await std::move(writing);
  for (const auto& attachment : removed) {
    // The try stands inside the loop: an exception while building a path is logged, and the next
    // attachment's files are still deleted. QFile::remove itself reports failure by its result,
    // not by throwing.
    try {
      QFile::remove(api::imagePath(attachment));
      QFile::remove(api::thumbnailPath(attachment));
    } catch (const std::exception&) {
      logFailure(logSync, "Files of a removed note left", std::current_exception());
    }
  }
}

// Rebuilds the submission from the stored rows instead of an editor's state. In one transaction
// the waiting items give way to a new create and the uploads still due. If the note's row is gone,
// nothing is written.
QCoro::Task<> retryNoteCreate(NoteServices services, QString jobSiteNoteIdExternal) {
  db::AppDb* db = &services.db;
  OutgoingDispatcher* outbox = &services.outbox;
  auto write = [db, outbox, noteId = jobSiteNoteIdExternal](db::DbContext& c) {
    const auto notes = db->jobSiteNote().selectIn(c, QStringLiteral("job_site_note_id_external = ?1"), {noteId});
    if (notes.empty()) return;
    const db::JobSiteNoteData& note = notes.front();
    NoteSubmitter submitter{note.jobSiteIdExternal, note.category,   noteId, note.content.value_or(QString()), {},
                            note.noteType,          note.isEmailNote};
    const auto attachments = db->jobSiteNoteAttachment().selectIn(
        c, QStringLiteral("job_site_note_id_external = ?1 AND attachment_status != 6"), {noteId});
    for (const auto& a : attachments) {
      submitter.uploads.push_back(
          {a.jobSiteNoteAttachmentIdExternal,
           attachmentUploadPath(note.jobSiteIdExternal, noteId, a.jobSiteNoteAttachmentIdExternal, a.fileExtension)});
    }
    // Only the send status is set, so the UPDATE leaves the text and the rest of the row alone.
    db::JobSiteNoteCompanion sending;
    sending.sendStatus = db::NoteSendStatus::pending;
    db->jobSiteNote().updateIn(c, sending, noteSelector(), {noteId});
    // Items of the note still waiting would run before the new create, and
    // the given-up create would hold it back; they are replaced.
    c.execute(QStringLiteral("UPDATE OutgoingItem SET status = 3 WHERE item_id IN (%1)")
                  .arg(db::unsentItemsSql(QStringLiteral("item_id"), QStringLiteral("group_key = ?1"))),
              {noteId}, {{QStringLiteral("OutgoingItem"), db::UpdateKind::Update}});
    db::forgetStaleOutboxRefusals(c);
    // Queued after the UPDATE above, which selects by group key: the new create shares that key
    // and would be struck out with the old items.
    outbox->insertOutgoingItemIn(c, submitter.getJobsiteNoteCreate(), noteId, EntityType::jobSiteNote,
                                 db::OutgoingType::jobSiteNoteCreate, noteItem(noteId));
    for (const auto& upload : submitter.uploads) {
      // The create names every photo in the list, but a synced one needs no second upload: with a1
      // synced and a2 pending, just a2 is queued.
      if (std::any_of(attachments.begin(), attachments.end(), [&](const db::JobSiteNoteAttachmentData& a) {
            return a.jobSiteNoteAttachmentIdExternal == upload.attachmentId && a.uploadStatus == SyncStatus::synced;
          })) {
        continue;
      }
      outbox->insertOutgoingItemIn(c, upload, upload.attachmentId, EntityType::jobSiteNoteAttachment,
                                   db::OutgoingType::jobSiteNoteAttachmentUpload, uploadItem(noteId));
    }
  };
  auto writing = db->transaction<void>(write);
  auto sending = writeThenSend(std::move(writing), *outbox);
  co_await std::move(sending);
}

}  // namespace veltrix
