#pragma once
// Writes a note to the local database and queues it for the service: a new
// note as one batch (note row, attachment rows, create item, uploads at low
// priority), an edit as one transaction that rewrites a still unsent create
// item or queues an update, and a deletion as one transaction that hides the
// note and queues its delete. Every item of a note is grouped under the
// note's id, so the service gets them one at a time, in order. Nothing here
// calls the service.

#include "database/core_tables.h"
#include "model/job_site_note_create.h"
#include "model/job_site_note_update.h"
#include "model/note_category.h"
#include "model/note_type.h"
#include "model/timestamp.h"
#include "outgoing_dispatcher/outbox_payloads.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace veltrix {

class OutgoingDispatcher;
namespace db {
class AppDb;
}

// A note change asked for while nobody is signed in.
class NoSignedInUser : public std::logic_error {
 public:
  NoSignedInUser() : std::logic_error("a note needs a signed-in user") {}
};

// What note changes are written with: the database, the outbox and the
// signed-in user's id (none while signed out).
struct NoteServices {
  db::AppDb& db;
  OutgoingDispatcher& outbox;
  std::optional<std::int64_t> userId;

  // The database, dispatcher and session registered in the service locator.
  static NoteServices fromLocator();
  std::int64_t requireUser() const;
};

// Upload items wait behind the lot edits and note items of the high band.
constexpr std::int64_t kAttachmentUploadPriority = 25;

struct NoteSubmitter {
  QString jobSiteIdExternal;
  NoteCategory category = NoteCategory::undefined;
  QString jobSiteNoteIdExternal;
  QString content;
  // One per attachment, in display order.
  std::vector<JobSiteNoteAttachmentUpload> uploads;
  NoteType noteType = NoteType::text;
  bool isEmailNote = false;

  // Completes when the batch is written; then starts a pass.
  QCoro::Task<> submitCreate(NoteServices services) const;
  // Completes when the transaction is written; then starts a pass.
  QCoro::Task<> submitUpdate(NoteServices services) const;

  // The note change set and one attachment change set per upload, with one
  // moment and one user for all; an update leaves out category and creation.
  std::pair<db::JobSiteNoteCompanion, std::vector<db::JobSiteNoteAttachmentCompanion>> makeNoteCompanions(
      bool isUpdate, std::int64_t userId, Timestamp now) const;
  JobSiteNoteCreate getJobsiteNoteCreate() const;
  JobSiteNoteUpdate getJobsiteNoteUpdate() const;
};

// Hides the note and queues its deletion, in one transaction: a crash between
// the steps cannot leave a note hidden with nothing queued to delete it.
// Pending edits of the note are canceled; its create and uploads stay queued.
QCoro::Task<> deleteNote(NoteServices services, QString jobSiteNoteIdExternal);

// A note the service never got (its create was given up): removed here with
// its attachment rows and every pending item, since the service has nothing
// to delete. Its stored files are deleted afterwards.
QCoro::Task<> deleteUnsentNote(NoteServices services, QString jobSiteNoteIdExternal);

// Queues a given-up note's create again, with its current text and
// attachments, and the uploads of the attachments not yet uploaded.
QCoro::Task<> retryNoteCreate(NoteServices services, QString jobSiteNoteIdExternal);

// The upload path of an attachment file: "<lot>/<note>.<attachment>.<ext>",
// relative to the "attach" folder.
QString attachmentUploadPath(const QString& jobSiteIdExternal, const QString& noteId, const QString& attachmentId,
                             const QString& extension);

}  // namespace veltrix
