#pragma once
// The six outbox handlers, one per payload type. Each finds the database and
// the API client in the service locator when it runs.

#include "outgoing_dispatcher/base_handler.h"
#include "outgoing_dispatcher/outbox_payloads.h"

#include "model/job_site_create.h"
#include "model/job_site_note_create.h"
#include "model/job_site_note_update.h"
#include "model/job_site_update.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace veltrix {

namespace db {
class AppDb;
}

// POST "/jobsite/update"; the returned lot is stored.
class JobSiteUpdateHandler final : public BaseHandler {
 public:
  using BaseHandler::BaseHandler;
  void init() override;
  QCoro::Task<> execute() override;
  JobSiteUpdate update;
};

// What a refused lot creation says when the service gives no reason.
inline constexpr char kLotCreationRefused[] = "Error creating lot";

// POST "/jobsite/new"; the returned lot is stored, moved to the service's id
// when it gave another. A refusal is given up at once: the lot stays with its
// notes and photos, marked not sent with the service's reason, shown on the
// lot's page and in the grid.
class JobSiteCreateHandler final : public BaseHandler {
 public:
  using BaseHandler::BaseHandler;
  void init() override;
  QCoro::Task<> execute() override;
  QCoro::Task<> onFailure() override;
  JobSiteCreate create;

 private:
  // The service's reason, when this attempt was refused.
  std::optional<QString> refusal_;
};

// POST "/jobsite/note/new"; the returned note is stored as sent.
class JobSiteNoteCreateHandler final : public BaseHandler {
 public:
  using BaseHandler::BaseHandler;
  void init() override;
  QCoro::Task<> execute() override;
  QCoro::Task<> onFailure() override;
  JobSiteNoteCreate create;
};

// POST "/jobsite/note/delete"; the local note goes after an HTTP 200.
class JobSiteNoteDeleteHandler final : public BaseHandler {
 public:
  using BaseHandler::BaseHandler;
  void init() override;
  QCoro::Task<> execute() override;
  QCoro::Task<> onFailure() override;
  JobSiteNoteDelete delete_;
};

// POST "/jobsite/note/update"; the returned note is stored as sent.
class JobSiteNoteUpdateHandler final : public BaseHandler {
 public:
  using BaseHandler::BaseHandler;
  void init() override;
  QCoro::Task<> execute() override;
  QCoro::Task<> onFailure() override;
  JobSiteNoteUpdate update;
};

// Multipart POST "/jobsite/note/attachment/upload" of one file of the
// attachment folder; the attachment row is then marked uploaded.
class JobSiteNoteAttachmentUploadHandler final : public BaseHandler {
 public:
  using BaseHandler::BaseHandler;
  void init() override;
  QCoro::Task<> execute() override;
  JobSiteNoteAttachmentUpload attachment;
};

// Marks the lot as not sent (sync status failed) unless it came from the
// service, with the service's reason when it refused the lot.
QCoro::Task<> markLotNotSent(db::AppDb& db, QString jobSiteIdExternal, std::optional<QString> reason = std::nullopt);
// Queues the given-up creation of the lot again, ahead of the lot's notes and
// edits, with the lot's queued edits laid over it (what the user changed after
// a refusal), drops the refusal's reason and marks the lot as waiting to be
// sent, in one transaction. False when the lot has no given-up creation.
// Starts no pass.
QCoro::Task<bool> requeueGivenUpLot(db::AppDb& db, QString jobSiteIdExternal);
// Marks the note as not sent unless it came from the service.
QCoro::Task<> markNoteNotSent(db::AppDb& db, QString jobSiteNoteIdExternal);

// The file of an upload: `path` joined to the attachment folder. Throws
// UnsafeAttachmentPathError when the result lies outside that folder.
QString attachmentUploadFile(const QString& attachFolder, const QString& path);

class UnsafeAttachmentPathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace veltrix
