#pragma once
// The six outbox handlers, one per payload type. Each finds the database and
// the API client in the service locator when it runs.

#include "outgoing_dispatcher/base_handler.h"
#include "outgoing_dispatcher/outbox_payloads.h"

#include "database/local_enums.h"
#include "model/job_site_create.h"
#include "model/job_site_note_create.h"
#include "model/job_site_note_update.h"
#include "model/job_site_update.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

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
  void onSendAgain(db::AppDb& db, db::DbContext& c) override;
  void onDiscard(db::AppDb& db, db::DbContext& c) override;
  JobSiteCreate create;
};

// POST "/jobsite/note/new"; the returned note is stored as sent.
class JobSiteNoteCreateHandler final : public BaseHandler {
 public:
  using BaseHandler::BaseHandler;
  void init() override;
  QCoro::Task<> execute() override;
  QCoro::Task<> onFailure() override;
  void onSendAgain(db::AppDb& db, db::DbContext& c) override;
  void onDiscard(db::AppDb& db, db::DbContext& c) override;
  JobSiteNoteCreate create;
};

// POST "/jobsite/note/delete"; the local note goes after an HTTP 200.
class JobSiteNoteDeleteHandler final : public BaseHandler {
 public:
  using BaseHandler::BaseHandler;
  void init() override;
  QCoro::Task<> execute() override;
  QCoro::Task<> onFailure() override;
  void onSendAgain(db::AppDb& db, db::DbContext& c) override;
  void onDiscard(db::AppDb& db, db::DbContext& c) override;
  JobSiteNoteDelete delete_;
};

// POST "/jobsite/note/update"; the returned note is stored as sent.
class JobSiteNoteUpdateHandler final : public BaseHandler {
 public:
  using BaseHandler::BaseHandler;
  void init() override;
  QCoro::Task<> execute() override;
  void onDiscard(db::AppDb& db, db::DbContext& c) override;
  JobSiteNoteUpdate update;
};

// Multipart POST "/jobsite/note/attachment/upload" of one file of the
// attachment folder; the attachment row is then marked uploaded.
class JobSiteNoteAttachmentUploadHandler final : public BaseHandler {
 public:
  using BaseHandler::BaseHandler;
  void init() override;
  QCoro::Task<> execute() override;
  void onDiscard(db::AppDb& db, db::DbContext& c) override;
  JobSiteNoteAttachmentUpload attachment;
};

// Marks the lot as not sent (sync status failed) unless it came from the
// service.
QCoro::Task<> markLotNotSent(db::AppDb& db, QString jobSiteIdExternal);
// The one way to send given-up items again: each of `itemIds` still given up
// becomes pending once more, counted afresh and in its old place ahead of
// later changes of its lot or note, its reason dropped, and its handler's
// onSendAgain runs, all in one transaction. Returns how many were given up.
// Starts no pass.
QCoro::Task<int> sendNotSentAgain(db::AppDb& db, std::vector<std::int64_t> itemIds);
// The one way to discard given-up items: each of `itemIds` still given up is
// canceled, its reason dropped, and its handler's onDiscard brings the
// service's value back, in one transaction. Returns how many were given up.
QCoro::Task<int> discardNotSent(db::AppDb& db, std::vector<std::int64_t> itemIds);
// Sends the given-up creation of the lot again (sendNotSentAgain), with the
// lot's queued edits laid over it (what the user changed after a refusal),
// the lot marked as waiting to be sent. False when the lot has no given-up
// creation.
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
