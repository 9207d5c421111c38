/*
 * Carries a note from typing to submission and keeps the photos' files in step with the attachment
 * list. Each added photo enters the list as converting, and saveAndCompressImage later finds it by
 * id to mark it ready or failed. submitNote copies the editor's state, moves the staged files into
 * the store and awaits a NoteSubmitter; on a failure it undoes the moves and gives the text back.
 * The controller may be gone when a compression or a write ends, so the coroutines waiting for one
 * test a QPointer before touching it again.
 */
#include "controllers/note_edit_controller.h"

#include "controllers/photo_pipeline.h"
#include "controllers/short_id.h"
#include "core/async.h"
#include "core/disk_full.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/owner_only.h"
#include "core/service_locator.h"
#include "database/app_paths.h"
#include "platform/crash_reporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace veltrix {

namespace {

// Reporting a fault must not raise one of its own: without a reporter
// (before start-up has made one) the fault is only logged.
void reportToCrashReporter(std::exception_ptr error) {
  if (auto* reporter = locator().find<CrashReporter>()) reporter->capture(error);
}

// ".jpg" of "a/b.c.jpg": the extension with its point.
QString dottedSuffix(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

// A failure is thrown as AttachmentMoveError, so prepareAttachmentUploads rolls back the moves
// already done, as it does for a failed move.
QString ensureLotFolder(const QString& root, const QString& lotId) {
  const QString folder = QDir(root).filePath(lotId);
  if (!makeOwnerOnlyFolder(folder)) throw AttachmentMoveError(("cannot create " + folder).toStdString());
  return folder;
}

}  // namespace

NoteEditController::NoteEditController(db::JobSiteGridData jobSite, NoteCategory category,
                                       db::AccountNoteEmailData emailData, NoteServicesProvider services,
                                       QObject* parent)
    : QObject(parent),
      jobSite_(std::move(jobSite)),
      category_(category),
      emailData_(std::move(emailData)),
      services_(std::move(services)) {}

NoteEditController::~NoteEditController() = default;

bool NoteEditController::isNoteEditControlVisible() const {
  return hasUserOpenedEdit.get() || !attachments.get().empty() || !currentNoteText.get().isEmpty();
}

// Text or a photo is enough, but a single photo that is converting or failed blocks the whole
// note. A text of 1000 UTF-16 units passes and 1001 does not; an emoji outside the basic plane
// counts as two. Spaces count as text.
bool NoteEditController::isSubmitEnabled() const {
  if (isSubmitting.get()) return false;
  const auto& list = attachments.get();
  if (currentNoteText.get().isEmpty() && list.empty()) return false;
  if (std::any_of(list.begin(), list.end(), [](const auto& a) { return a.isConverting || a.isFailed; })) return false;
  return !isNoteLengthExceeded();
}

// A running conversion or an overlong text gives no reason here. One failed photo in a stored note
// yields "Remove the failed photo to save the note.", two in a new note "Remove the failed photos
// to send the note."
QString NoteEditController::submitBlockedReason() const {
  const auto& list = attachments.get();
  const auto failed = std::count_if(list.begin(), list.end(), [](const auto& a) { return a.isFailed; });
  if (failed == 0) return {};
  const QString action = isEditingAnyNote() ? QStringLiteral("save") : QStringLiteral("send");
  return failed == 1 ? QStringLiteral("Remove the failed photo to %1 the note.").arg(action)
                     : QStringLiteral("Remove the failed photos to %1 the note.").arg(action);
}

// Looks the attachment up by id at the moment of the change, because positions may have shifted
// while its compression ran.
void NoteEditController::replaceById(const QString& id,
                                     const std::function<AttachmentImageModel(const AttachmentImageModel&)>& edit) {
  auto list = attachments.get();
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.id == id; });
  // Removed meanwhile: the list stays as it is.
  if (it == list.end()) return;
  *it = edit(*it);
  attachments.set(std::move(list));
}

// Awaits each compression before listing the next file, so at most one file of a call is
// converting at a time. The list is read afresh for every file, which keeps removals made in
// between.
QCoro::Task<> NoteEditController::addTempAttachments(QStringList files) {
  QPointer<NoteEditController> self(this);
  for (const QString& file : files) {
    if (!self) co_return;
    const QString id = shortRandomId(kNoteIdLength);
    scrollToEndPending = true;
    auto list = attachments.get();
    list.push_back({id, file, {}, {}, false, true, true});
    attachments.set(std::move(list));
    auto compressing = saveAndCompressImage(file, id);
    co_await std::move(compressing);
  }
}

QCoro::Task<> NoteEditController::saveAndCompressImage(QString file, QString attachmentId) {
  QPointer<NoteEditController> self(this);
  try {
    auto compressing = compressPhoto(file, db::AppPaths::attachmentStaging());
    const StagedPhoto staged = co_await std::move(compressing);
    if (!self) co_return;
    replaceById(attachmentId, [&](const AttachmentImageModel& a) {
      return AttachmentImageModel{a.id,  a.sourcePath, staged.imagePath, staged.thumbnailPath,
                                  false, false,        a.isTemporary};
    });
  } catch (...) {
    // Logged and reported before the controller is tested, so the fault is recorded even when the
    // editor has closed meanwhile.
    const std::exception_ptr error = std::current_exception();
    logFailure(logSync, "Image could not be converted", error);
    // A full disk is no fault to report (the reporter leaves it out).
    reportToCrashReporter(error);
    if (!self) co_return;
    const PhotoFailure failure = photoFailureOf(error);
    // The failed entry stays in the list with empty paths: isSubmitEnabled refuses the note until
    // it is removed, and deleteImage then skips the empty paths.
    replaceById(attachmentId, [failure](const AttachmentImageModel& a) {
      return AttachmentImageModel{a.id, a.sourcePath, {}, {}, true, false, a.isTemporary, failure};
    });
  }
}

QCoro::Task<> NoteEditController::removeAttachmentById(QString attachmentId) {
  auto list = attachments.get();
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.id == attachmentId; });
  if (it == list.end()) co_return;
  // Copied before the erase, which invalidates the iterator; the paths are still needed to delete
  // the files.
  const AttachmentImageModel removed = *it;
  list.erase(it);
  attachments.set(std::move(list));
  if (removed.isTemporary) {
    auto deleting = deleteAttachmentFiles(removed);
    co_await std::move(deleting);
  }
}

// Writes the edited bytes to a staged source, puts a converting entry in the old one's place and
// compresses it like an added photo. A failed write throws before the list is touched, so the old
// photo stays.
QCoro::Task<AttachmentImageModel> NoteEditController::replaceAttachment(QString attachmentId, QByteArray editedImage) {
  // Staged, not in the system's temporary folder: the staging folder is
  // emptied at every start, so an edit never lingers.
  const QString source =
      QDir(db::AppPaths::attachmentStaging()).filePath(shortRandomId(kStagedNameLength) + QStringLiteral(".jpg"));
  QSaveFile file(source);
  if (!file.open(QIODevice::WriteOnly) || file.write(editedImage) != editedImage.size() || !file.commit()) {
    throw AttachmentMoveError(("cannot write the edited image " + source).toStdString());
  }
  // With a new id, a compression still running for the old entry finds no match in replaceById and
  // cannot overwrite the edit.
  const QString newId = shortRandomId(kNoteIdLength);
  std::optional<AttachmentImageModel> old;
  auto list = attachments.get();
  for (auto& a : list) {
    if (a.id != attachmentId) continue;
    old = a;
    a = AttachmentImageModel{newId, source, {}, {}, false, true, true};
  }
  attachments.set(std::move(list));
  QPointer<NoteEditController> self(this);
  auto compressing = saveAndCompressImage(source, newId);
  co_await std::move(compressing);
  // The edited source was only the compressor's input.
  deleteImage(source);
  // The old files go only after the new entry has taken their place, and only if they were staged:
  // deleteAttachmentFiles throws for a stored photo.
  if (self && old && old->isTemporary) spawn(deleteAttachmentFiles(*old));
  // Returned as it stands when the editor is gone or the new entry was removed meanwhile;
  // otherwise the list's entry, ready or failed, replaces it.
  AttachmentImageModel result{newId, source, {}, {}, false, false, true};
  if (self) {
    for (const auto& a : attachments.get()) {
      if (a.id == newId) result = a;
    }
  }
  co_return result;
}

QCoro::Task<> NoteEditController::clearAttachments() {
  QPointer<NoteEditController> self(this);
  auto cleaning = cleanTempFiles();
  co_await std::move(cleaning);
  if (self) attachments.set({});
}

QCoro::Task<> NoteEditController::cleanTempFiles() {
  const auto list = attachments.get();
  for (const auto& a : list) {
    if (!a.isTemporary) continue;
    auto deleting = deleteAttachmentFiles(a);
    co_await std::move(deleting);
  }
}

// A non-temporary attachment belongs to a stored note, so deleting its files here would lose that
// note's photo. The exception reaches the caller at its co_await.
QCoro::Task<> NoteEditController::deleteAttachmentFiles(AttachmentImageModel attachment) {
  if (!attachment.isTemporary) {
    throw std::invalid_argument("deleteAttachmentFiles should only be called on temporary AttachmentImageModel");
  }
  deleteImage(attachment.imagePath);
  deleteImage(attachment.thumbnailPath);
  co_return;
}

void NoteEditController::deleteImage(const QString& path) {
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.exists()) {
    qCDebug(logSync).noquote() << "File not found: " + path;
  } else if (file.remove()) {
    qCDebug(logSync).noquote() << "Image deleted successfully: " + path;
  } else {
    qCWarning(logSync) << "Attached image could not be deleted: file error" << file.error();
  }
}

void NoteEditController::startEdit(const db::JobSiteNoteRow& note, const std::vector<api::PreviewImageModel>& photos) {
  std::vector<AttachmentImageModel> list;
  list.reserve(photos.size());
  for (const auto& photo : photos) list.push_back(AttachmentImageModel::fromPreview(photo));
  setEditAttachments(std::move(list));
  currentEditingNote.set(note);
  const QString text = note.content.value_or(QString());
  Q_EMIT fieldTextRequested(text);
  currentNoteText.set(text);
  Q_EMIT focusRequested();
}

void NoteEditController::endEdit() {
  // A call while a new note is being written returns here, so that draft is not wiped.
  if (!isEditingAnyNote()) return;
  currentEditingNote.set(std::nullopt);
  Q_EMIT fieldTextRequested(QString());
  hasUserOpenedEdit.set(false);
  currentNoteText.set(QString());
  // After a submitted edit the staged files have already moved to the store, so deleteImage finds
  // nothing at the old paths and just logs that.
  spawn(clearAttachments());
}

void NoteEditController::undoMoves(const FileMoves& moves) {
  // Last move first, each with its ends swapped. An empty list does nothing, as when
  // prepareAttachmentUploads failed and has undone its own moves.
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) QFile::rename(it->second, it->first);
}

std::vector<JobSiteNoteAttachmentUpload> NoteEditController::prepareAttachmentUploads(
    const std::vector<AttachmentImageModel>& list, const QString& jobSiteIdExternal, const QString& noteId,
    FileMoves* moved) {
  FileMoves done;
  auto moveFile = [&done](const QString& from, const QString& to) {
    // QFile::rename does not overwrite, so a file left under the target name has to go first.
    QFile::remove(to);
    if (!QFile::rename(from, to)) throw AttachmentMoveError(("cannot move " + from + " to " + to).toStdString());
    done.emplace_back(from, to);
  };
  std::vector<JobSiteNoteAttachmentUpload> uploads;
  FileMoves moves;
  try {
    for (const auto& a : list) {
      if (!a.isTemporary) {
        uploads.push_back({a.id, a.imagePath});
        continue;
      }
      const QString storage = db::AppPaths::storage();
      const QString thumbs = ensureLotFolder(QDir(storage).filePath(QStringLiteral("thumbs")), jobSiteIdExternal);
      const QString attach = ensureLotFolder(QDir(storage).filePath(QStringLiteral("attach")), jobSiteIdExternal);
      const QString base = noteId + QLatin1Char('.') + a.id;
      const QString imageName = base + dottedSuffix(a.imagePath);
      moveFile(a.thumbnailPath, QDir(thumbs).filePath(base + dottedSuffix(a.thumbnailPath)));
      moveFile(a.imagePath, QDir(attach).filePath(imageName));
      uploads.push_back({a.id, jobSiteIdExternal + QLatin1Char('/') + imageName});
    }
  } catch (...) {
    // Back to the staging folder, so the editor's attachments stay usable.
    undoMoves(done);
    throw;
  }
  // Handed over only when every move worked; a caller that gets an exception has nothing to undo.
  if (moved) *moved = std::move(done);
  return uploads;
}

QCoro::Task<> NoteEditController::submitNote(bool isEmailNote) {
  // One submission at a time: a second one would move the same files again.
  if (isSubmitting.get()) co_return;
  // Copies taken before the first await: the observables can change while the write runs, and a
  // failure must give back the text that was submitted.
  const auto editing = currentEditingNote.get();
  const QString text = currentNoteText.get();
  const auto list = attachments.get();
  const QString lotId = jobSite_.jobSiteIdExternal;
  isSubmitting.set(true);
  currentNoteText.set(QString());
  QPointer<NoteEditController> self(this);
  std::vector<JobSiteNoteAttachmentUpload> uploads;
  FileMoves moves;
  try {
    NoteServices services = services_();
    // With nobody signed in this throws before a file is moved; being inside the try, it ends in
    // submitFailed like the other failures.
    services.requireUser();
    const QString noteId = editing ? editing->jobSiteNoteIdExternal : shortRandomId(kNoteIdLength);
    uploads = prepareAttachmentUploads(list, editing ? editing->jobSiteIdExternal : lotId, noteId, &moves);
    // An edit keeps the stored note's lot, id and category, and a note already marked as an email
    // note stays one even when isEmailNote is false.
    NoteSubmitter submitter{editing ? editing->jobSiteIdExternal : lotId,
                            editing ? editing->category : category_,
                            noteId,
                            text,
                            uploads,
                            NoteType::text,
                            editing && editing->isEmailNote ? true : isEmailNote};
    if (editing) {
      auto writing = submitter.submitUpdate(services);
      co_await std::move(writing);
    } else {
      auto writing = submitter.submitCreate(services);
      co_await std::move(writing);
    }
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    qCWarning(logSync).noquote() << "Note not submitted: " + describeError(error);
    // Comes before the test of self, since the files have to return to staging even if the editor
    // has closed.
    undoMoves(moves);
    if (!self) co_return;
    // The staged files are where they were, the text comes back.
    currentNoteText.set(text);
    isSubmitting.set(false);
    Q_EMIT submitFailed(refusalMessage(error, QString::fromLatin1(kSubmitFailedMessage)));
    co_return;
  }
  if (!self) co_return;
  isSubmitting.set(false);
  if (editing) {
    endEdit();
    Q_EMIT focusRequested();
  } else {
    Q_EMIT fieldTextRequested(QString());
    // The staged files are in the store now: nothing to delete.
    attachments.set({});
  }
}

}  // namespace veltrix
