#pragma once
// The state of one note editor (one per category page of the notes drawer):
// the text being written, the attachments waiting to go with it (staged by
// the photo pipeline, one at a time), the stored note being edited, and the
// submission that moves the staged files into the attachment store and hands
// the note to NoteSubmitter. A submission runs once at a time; when it fails
// the editor gets its text and attachments back and says so.

#include "controllers/attachment_image_model.h"
#include "controllers/note_submitter.h"
#include "core/observable.h"
#include "database/job_site_grid_data.h"
#include "database/query_rows.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace veltrix {

using NoteServicesProvider = std::function<NoteServices()>;

class NoteEditController : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxNoteLength = 1000;
  static constexpr int kMaxAttachments = 20;

  // `services` is asked at each submission (the signed-in user may change).
  NoteEditController(db::JobSiteGridData jobSite, NoteCategory category, db::AccountNoteEmailData emailData,
                     NoteServicesProvider services = &NoteServices::fromLocator, QObject* parent = nullptr);
  ~NoteEditController() override;

  const db::JobSiteGridData& jobSite() const { return jobSite_; }
  NoteCategory category() const { return category_; }
  const db::AccountNoteEmailData& emailData() const { return emailData_; }

  Observable<std::vector<AttachmentImageModel>> attachments;
  Observable<bool> hasUserOpenedEdit{false};
  Observable<std::optional<db::JobSiteNoteRow>> currentEditingNote;
  Observable<QString> currentNoteText;
  Observable<bool> isSubmitting{false};
  // Attachments were just added: the strip scrolls to its end once.
  bool scrollToEndPending = false;

  bool isEditingAnyNote() const { return currentEditingNote.get().has_value(); }
  bool isCurrentNoteEmpty() const { return currentNoteText.get().isEmpty(); }
  int currentNoteLength() const { return int(currentNoteText.get().size()); }
  bool isNoteLengthExceeded() const { return currentNoteLength() > kMaxNoteLength; }
  bool isNoteEditControlVisible() const;
  bool isSubmitEnabled() const;
  // Why the note cannot be sent while its text is fine: a photo that failed
  // stays until removed ("Remove the failed photo to send the note."); empty
  // otherwise.
  QString submitBlockedReason() const;
  int freeAttachmentPlaces() const { return kMaxAttachments - int(attachments.get().size()); }

  // Stages each file in turn (a converting attachment at once, ready or
  // failed once compressed).
  QCoro::Task<> addTempAttachments(QStringList files);
  // Never fails: a failure marks the attachment failed.
  QCoro::Task<> saveAndCompressImage(QString file, QString attachmentId);
  QCoro::Task<> removeAttachmentById(QString attachmentId);
  // The gallery's edited image: staged, then compressed as a new attachment
  // in the old one's place. Returns the new attachment.
  QCoro::Task<AttachmentImageModel> replaceAttachment(QString attachmentId, QByteArray editedImage);
  void setEditAttachments(std::vector<AttachmentImageModel> list) { attachments.set(std::move(list)); }
  QCoro::Task<> clearAttachments();
  QCoro::Task<> cleanTempFiles();
  // Only for temporary attachments (std::invalid_argument otherwise).
  QCoro::Task<> deleteAttachmentFiles(AttachmentImageModel attachment);
  // Never fails; logs what happened.
  static void deleteImage(const QString& path);

  // Editing a stored note with its photos.
  void startEdit(const db::JobSiteNoteRow& note, const std::vector<api::PreviewImageModel>& photos);
  void endEdit();
  // The text field's content changed.
  void setCurrentNoteText(const QString& text) { currentNoteText.set(text); }

  // Writes the note (new or the one being edited). Failures are reported
  // through submitFailed, never thrown.
  QCoro::Task<> submitNote(bool isEmailNote);

  // Moves the staged files of temporary attachments into the store under
  // "<lot>/<note>.<attachment>.<ext>"; on a failure moves back what it moved
  // and throws.
  // `moved` receives each move done (from, to), to undo them when the write fails.
  using FileMoves = std::vector<std::pair<QString, QString>>;
  static std::vector<JobSiteNoteAttachmentUpload> prepareAttachmentUploads(
      const std::vector<AttachmentImageModel>& list, const QString& jobSiteIdExternal, const QString& noteId,
      FileMoves* moved = nullptr);
  static void undoMoves(const FileMoves& moves);

  static constexpr const char* kSubmitFailedMessage = "The note could not be saved. Please try again.";

 Q_SIGNALS:
  // The text field should show this text (edit started, ended, or a note sent).
  void fieldTextRequested(const QString& text);
  void focusRequested();
  void submitFailed(const QString& message);

 private:
  void replaceById(const QString& id, const std::function<AttachmentImageModel(const AttachmentImageModel&)>& edit);

  db::JobSiteGridData jobSite_;
  NoteCategory category_;
  db::AccountNoteEmailData emailData_;
  NoteServicesProvider services_;
};

// A staged file could not be moved into the attachment store.
class AttachmentMoveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace veltrix
