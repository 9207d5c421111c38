#include "outgoing_dispatcher/handlers.h"

#include "outgoing_dispatcher/handler_registry.h"
#include "outgoing_dispatcher/lot_creation_error_target.h"

#include "api/conversions.h"
#include "api/job_site_api.h"
#include "api/veltrix_api.h"
#include "core/async.h"
#include "core/disk_full.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "database/app_paths.h"
#include "database/lot_move.h"
#include "database/lot_send_refusal.h"
#include "model/job_site_note_result.h"
#include "model/job_site_result.h"
#include "model/job_site_update_merge.h"
#include "model/serializers.h"
#include "model/success_response.h"
#include "model/sync_status.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace veltrix {

QCoro::Task<> BaseHandler::onFailure() { co_return; }
QCoro::Task<> BaseHandler::onRetry() { co_return; }

namespace {

// Held across a request by a guard: a handler resumed after the database went
// (the end of the program or of a test) ends without touching it.
QPointer<db::AppDb> appDb() { return &locator().get<db::AppDb>(); }
api::VeltrixApi& appApi() { return locator().get<api::VeltrixApi>(); }

// A list-form payload; an empty result is an error.
template <class T>
T readListForm(const nlohmann::ordered_json& json) {
  if (json.is_null()) throw wire::DeserializationError(T::wireName, "no payload");
  return serializers().fromJson<T>(json);
}

// "<Type> failed, <message>", with "null" when the service sent no result.
template <class Result>
[[noreturn]] void throwRefused(const char* what, const std::optional<Result>& result) {
  const QString message = result ? result->message().value_or(QString()) : QStringLiteral("null");
  throw OutboxRefusedError((QLatin1String(what) + QStringLiteral(" failed, ") + message).toStdString());
}

template <class Result>
bool accepted(const std::optional<Result>& result) {
  return result && result->success();
}

// The service has the change: the item is sent whatever becomes of the local
// write of its answer, and the next sync repairs a miss. Only a full disk
// holds the item back, to be sent again (and its answer kept) once there is
// room.
template <class Write>
QCoro::Task<> storeAnswer(Write write) {
  try {
    co_await std::move(write);
  } catch (const DiskFullError&) {
    throw;
  } catch (const std::exception& e) {
    qCWarning(logOutbox).noquote() << "The service's answer was not stored:" << e.what();
  }
}

// The answer to an edit, stored over the local lot. A lot no longer stored
// here was deleted by the user while the edit was out: the answer changes
// nothing, and the next sync brings whatever the service still holds.
QCoro::Task<> storeEditedLot(db::AppDb& db, db::JobSiteCompanion row) {
  auto write = db.transaction<void>([table = db.jobSite(), row = std::move(row)](db::DbContext& c) {
    bool kept = false;
    c.forEachRow(QStringLiteral("SELECT 1 FROM JobSite WHERE job_site_id_external = ?1"),
                 {row.jobSiteIdExternal.present() ? db::SqlValue(*row.jobSiteIdExternal) : db::SqlValue(db::SqlNull{})},
                 [&kept](const db::ResultRow&) { kept = true; });
    if (kept) table.upsertIn(c, row, {{QStringLiteral("job_site_id_external")}});
  });
  auto store = storeAnswer(std::move(write));
  co_await std::move(store);
}

// The answer to a creation, stored in one transaction. The service may give
// the lot another external id than the one made here: the lot, its notes,
// attachments, photo files and queued items then move to that id first, as
// the sync moves a lot, so nothing still names the old one.
QCoro::Task<> storeCreatedLot(db::AppDb& db, QString localId, db::JobSiteCompanion row) {
  auto files = std::make_shared<db::MovedLotFiles>();
  auto write = db.transaction<void>([table = db.jobSite(), localId, row = std::move(row), files](db::DbContext& c) {
    const QString serviceId = row.jobSiteIdExternal.present() ? *row.jobSiteIdExternal : localId;
    const bool moved = serviceId != localId;
    if (moved) db::moveLotChildren(c, localId, serviceId, *files);
    table.upsertIn(
        c, row,
        {{QStringLiteral("job_site_id_external")}, {QStringLiteral("community_id"), QStringLiteral("identifier")}});
    if (moved) {
      c.execute(QStringLiteral("DELETE FROM JobSite WHERE job_site_id_external = ?1"), {localId},
                {{QStringLiteral("JobSite"), db::UpdateKind::Delete}});
      db::settleMovedLot(c);
    }
    db::clearLotSendRefusal(c, localId);
  });
  auto store = storeAnswer(std::move(write));
  co_await std::move(store);
  // Until the rows named the new id for good, the old names were the ones in use.
  files->removeOldNames();
}

QCoro::Task<> storeNote(db::AppDb& db, db::JobSiteNoteCompanion row) {
  auto store = storeAnswer(db.jobSiteNote().insertOnConflictUpdate(std::move(row)));
  co_await std::move(store);
}

// One request of the job-site endpoints, on a new endpoint object of the program's client.
template <class Request, class Result>
QCoro::Task<api::ApiResponse<Result>> post(QCoro::Task<api::ApiResponse<Result>> (api::JobSiteApi::*send)(Request),
                                           Request request) {
  api::JobSiteApi endpoint = appApi().getJobSiteApi();
  auto call = (endpoint.*send)(std::move(request));
  co_return co_await std::move(call);
}

// The note create and update requests: the same answer, the same local write.
template <class Request>
QCoro::Task<> sendNote(const char* what,
                       QCoro::Task<api::ApiResponse<JobSiteNoteResult>> (api::JobSiteApi::*send)(Request),
                       Request request) {
  const QPointer<db::AppDb> db = appDb();
  auto call = post(send, std::move(request));
  const auto response = co_await std::move(call);
  if (!accepted(response.data)) throwRefused(what, response.data);
  if (!db || !response.data->jobSiteNote()) co_return;
  db::JobSiteNoteCompanion row = api::toCompanion(*response.data->jobSiteNote());
  row.sendStatus = db::NoteSendStatus::success;
  auto store = storeNote(*db, std::move(row));
  co_await std::move(store);
}

QCoro::Task<> runCommand(db::Command command) {
  auto run = storeAnswer(command.run());
  co_await std::move(run);
}

}  // namespace

// --- lot update

void JobSiteUpdateHandler::init() { update = readListForm<JobSiteUpdate>(json()); }

QCoro::Task<> JobSiteUpdateHandler::execute() {
  const QPointer<db::AppDb> db = appDb();
  auto call = post(&api::JobSiteApi::updateJobSite, update);
  const auto response = co_await std::move(call);
  if (!accepted(response.data)) throwRefused("JobSiteUpdate", response.data);
  if (!db) co_return;
  if (const auto& jobSite = response.data->jobSite()) {
    auto store = storeEditedLot(*db, api::toCompanion(*jobSite));
    co_await std::move(store);
  }
}

// --- lot creation

void JobSiteCreateHandler::init() { create = readListForm<JobSiteCreate>(json()); }

QCoro::Task<> JobSiteCreateHandler::execute() {
  const QPointer<db::AppDb> db = appDb();
  auto call = post(&api::JobSiteApi::newJobSite, create);
  const auto response = co_await std::move(call);
  if (!db) co_return;
  const QString lotId = create.jobSiteIdExternal();
  if (accepted(response.data)) {
    if (const auto& jobSite = response.data->jobSite()) {
      auto store = storeCreatedLot(*db, lotId, api::toCompanion(*jobSite));
      co_await std::move(store);
    }
    co_return;
  }
  // Refused: the same lot sent again would be refused again. It is given up,
  // and so kept with its notes and photos, marked not sent with the service's
  // reason (onFailure) for the user to change what was refused and send it
  // again, or delete it. An open page of the lot learns the reason at once.
  const auto message = response.data ? response.data->message() : std::nullopt;
  refusal_ = message && !message->isEmpty() ? *message : QString::fromLatin1(kLotCreationRefused);
  if (auto* page = locator().find<LotCreationErrorTarget>(lotId)) {
    try {
      page->setErrorMessage(*refusal_);
    } catch (const std::exception& e) {
      qCDebug(logOutbox).noquote() << "Lot page did not take the error:" << e.what();
    }
  }
  throw OutboxGivenUpError(("JobSiteCreate failed, " + *refusal_).toStdString());
}

QCoro::Task<> JobSiteCreateHandler::onFailure() {
  // The lot, its notes and their photos may exist nowhere else: they stay,
  // the lot marked as not sent for the user to send again or delete; its
  // notes wait for it.
  auto marking = markLotNotSent(*appDb(), create.jobSiteIdExternal(), refusal_);
  co_await std::move(marking);
}

// --- note creation

void JobSiteNoteCreateHandler::init() { create = readListForm<JobSiteNoteCreate>(json()); }

QCoro::Task<> JobSiteNoteCreateHandler::execute() {
  return sendNote("JobSiteNoteCreate", &api::JobSiteApi::createJobSiteNote, create);
}

QCoro::Task<> JobSiteNoteCreateHandler::onFailure() {
  // The note and its photos may exist nowhere else: it stays, marked as not
  // sent, for the user to send again or delete.
  auto marking = markNoteNotSent(*appDb(), create.jobSiteNoteIdExternal());
  co_await std::move(marking);
}

// --- note update

void JobSiteNoteUpdateHandler::init() { update = readListForm<JobSiteNoteUpdate>(json()); }

QCoro::Task<> JobSiteNoteUpdateHandler::execute() {
  return sendNote("JobSiteNoteUpdate", &api::JobSiteApi::updateJobSiteNote, update);
}

QCoro::Task<> JobSiteNoteUpdateHandler::onFailure() {
  // The note keeps its edited text locally; the next sync brings the
  // service's version of it.
  qCDebug(logOutbox).noquote() << "JobSiteNoteUpdate given up, the local edit is kept: " +
                                      update.jobSiteNoteIdExternal();
  co_return;
}

// --- note deletion

void JobSiteNoteDeleteHandler::init() { delete_ = JobSiteNoteDelete::fromJson(json()); }

QCoro::Task<> JobSiteNoteDeleteHandler::execute() {
  const QPointer<db::AppDb> db = appDb();
  auto call = post(&api::JobSiteApi::deleteJobSiteNote, delete_.jobSiteNoteIdExternal);
  const auto response = co_await std::move(call);
  if (response.statusCode() != 200) throw OutboxRefusedError("JobSiteNoteDelete failed");
  if (!db) co_return;
  auto removal = runCommand(db->deleteJobsiteNote(delete_.jobSiteNoteIdExternal));
  co_await std::move(removal);
}

QCoro::Task<> JobSiteNoteDeleteHandler::onFailure() {
  // The note is shown again.
  auto reset = appDb()->setJobsiteNotePendingDelete(false, delete_.jobSiteNoteIdExternal).run();
  co_await std::move(reset);
}

// --- attachment upload

void JobSiteNoteAttachmentUploadHandler::init() { attachment = JobSiteNoteAttachmentUpload::fromJson(json()); }

QCoro::Task<> JobSiteNoteAttachmentUploadHandler::execute() {
  const QPointer<db::AppDb> db = appDb();
  const QString file =
      attachmentUploadFile(QDir(db::AppPaths::storage()).filePath(QStringLiteral("attach")), attachment.path);
  if (!QFileInfo(file).isFile()) throw std::runtime_error("JobSiteNoteAttachmentUpload: the file is missing");
  api::JobSiteApi endpoint = appApi().getJobSiteApi();
  auto call = endpoint.uploadNoteAttachment(attachment.attachmentId, file);
  const auto response = co_await std::move(call);
  if (!accepted(response.data)) throwRefused("JobSiteNoteAttachmentUploadHandler", response.data);
  if (!db) co_return;
  db::JobSiteNoteAttachmentCompanion uploaded;
  uploaded.uploadStatus = SyncStatus::synced;
  // The condition's parameters are numbered after the one set column.
  auto write = db->jobSiteNoteAttachment().update(uploaded, QStringLiteral("job_site_note_attachment_id_external = ?2"),
                                                  {attachment.attachmentId});
  co_await std::move(write);
}

// --- helpers

QCoro::Task<> markLotNotSent(db::AppDb& db, QString jobSiteIdExternal, std::optional<QString> reason) {
  auto marking = db.transaction<void>([table = db.jobSite(), id = std::move(jobSiteIdExternal),
                                       reason = std::move(reason)](db::DbContext& c) {
    // A lot the service already delivered exists there: nothing to mark.
    db::JobSiteCompanion notSent;
    notSent.syncStatus = SyncStatus::failed;
    const auto marked = table.updateIn(c, notSent, QStringLiteral("job_site_id_external = ?2 AND sync_status <> ?3"),
                                       {id, std::int64_t(SyncStatus::synced)});
    if (marked > 0 && reason) db::writeLotSendRefusal(c, id, *reason);
  });
  co_await std::move(marking);
}

namespace {

// The given-up creation's payload with the lot's queued edits laid over it,
// so that what the user changed after a refusal (the identifier) goes out
// with the lot. The edits stay queued behind it; sent after the lot, they
// set what it already holds.
void foldQueuedEditsIntoCreation(db::DbContext& c, const QString& id) {
  std::vector<std::pair<std::int64_t, QString>> creations;
  c.forEachRow(QStringLiteral("SELECT item_id, data FROM OutgoingItem WHERE outgoing_type = ?1 AND entity_id = ?2 "
                              "AND status = ?3"),
               {db::positionOf(db::OutgoingType::jobSiteCreate), id, db::positionOf(db::OutgoingItemStatus::failed)},
               [&](const db::ResultRow& r) { creations.emplace_back(r.intAt(0), r.textAt(1)); });
  std::vector<QString> edits;
  c.forEachRow(QStringLiteral("SELECT data FROM OutgoingItem WHERE outgoing_type = ?1 AND entity_id = ?2 AND "
                              "status = ?3 ORDER BY item_id"),
               {db::positionOf(db::OutgoingType::jobSiteUpdate), id, db::positionOf(db::OutgoingItemStatus::pending)},
               [&](const db::ResultRow& r) { edits.push_back(r.textAt(0)); });
  if (edits.empty()) return;
  for (const auto& [itemId, data] : creations) {
    JobSiteCreate creation = serializers().fromText<JobSiteCreate>(data.toStdString());
    for (const QString& edit : edits) {
      if (auto update = serializers().fromTextNullable<JobSiteUpdate>(edit.toStdString()))
        creation = createWithUpdate(creation, *update);
    }
    c.execute(QStringLiteral("UPDATE OutgoingItem SET data = ?1 WHERE item_id = ?2"),
              {QString::fromStdString(serializers().toText(creation)), itemId},
              {{QStringLiteral("OutgoingItem"), db::UpdateKind::Update}});
  }
}

}  // namespace

QCoro::Task<bool> requeueGivenUpLot(db::AppDb& db, QString jobSiteIdExternal) {
  auto requeue = [&db, id = jobSiteIdExternal](db::DbContext& c) {
    foldQueuedEditsIntoCreation(c, id);
    // The creation keeps its place ahead of the lot's notes and edits.
    const auto revived =
        c.execute(QStringLiteral("UPDATE OutgoingItem SET status = ?1, failure_count = 0, expires_retry_cutoff = NULL, "
                                 "lock_time = NULL, lock_expires_time = NULL "
                                 "WHERE outgoing_type = ?2 AND entity_id = ?3 AND status = ?4"),
                  {db::positionOf(db::OutgoingItemStatus::pending), db::positionOf(db::OutgoingType::jobSiteCreate), id,
                   db::positionOf(db::OutgoingItemStatus::failed)},
                  {{QStringLiteral("OutgoingItem"), db::UpdateKind::Update}});
    if (revived == 0) return false;
    db::clearLotSendRefusal(c, id);
    db::JobSiteCompanion sending;
    sending.syncStatus = SyncStatus::pending;
    db.jobSite().updateIn(c, sending, QStringLiteral("job_site_id_external = ?2 AND sync_status = ?3"),
                          {id, std::int64_t(SyncStatus::failed)});
    return true;
  };
  auto writing = db.transaction<bool>(requeue);
  co_return co_await std::move(writing);
}

QCoro::Task<> markNoteNotSent(db::AppDb& db, QString jobSiteNoteIdExternal) {
  // A note the service already delivered exists there: nothing to mark.
  db::JobSiteNoteCompanion notSent;
  notSent.sendStatus = db::NoteSendStatus::failure;
  auto marking =
      db.jobSiteNote().update(notSent, QStringLiteral("job_site_note_id_external = ?2 AND sync_status <> ?3"),
                              {jobSiteNoteIdExternal, std::int64_t(SyncStatus::synced)});
  co_await std::move(marking);
}

QString attachmentUploadFile(const QString& attachFolder, const QString& path) {
  const QString folder = QDir::cleanPath(QDir(attachFolder).absolutePath());
  const QString file = QDir::cleanPath(QDir(folder).absoluteFilePath(path));
  if (path.isEmpty() || !file.startsWith(folder + QLatin1Char('/'))) {
    throw UnsafeAttachmentPathError("JobSiteNoteAttachmentUpload: the path leaves the attachment folder");
  }
  // A link inside the folder must not lead out of it either.
  const QString realFolder = QFileInfo(folder).canonicalFilePath();
  const QString realFile = QFileInfo(file).canonicalFilePath();
  if (!realFile.isEmpty() && !realFolder.isEmpty() && !realFile.startsWith(realFolder + QLatin1Char('/'))) {
    throw UnsafeAttachmentPathError("JobSiteNoteAttachmentUpload: the path leaves the attachment folder");
  }
  return file;
}

// --- registry

namespace {

template <class Handler>
std::pair<QString, HandlerFactory> entry(const char* type) {
  return {QString::fromLatin1(type), [](const QString& data) -> std::unique_ptr<BaseHandler> {
            auto json =
                std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::parse(data.toStdString()));
            auto handler = std::make_unique<Handler>(std::move(json));
            handler->init();
            return handler;
          }};
}

}  // namespace

const HandlerFactory* HandlerRegistry::find(const QString& type) const {
  for (const auto& [name, factory] : entries_)
    if (name == type) return &factory;
  return nullptr;
}

QStringList HandlerRegistry::keys() const {
  QStringList names;
  for (const auto& e : entries_) names << e.first;
  return names;
}

const HandlerRegistry& handlerRegistry() {
  static const HandlerRegistry registry({
      entry<JobSiteUpdateHandler>("JobSiteUpdate"),
      entry<JobSiteCreateHandler>("JobSiteCreate"),
      entry<JobSiteNoteCreateHandler>("JobSiteNoteCreate"),
      entry<JobSiteNoteDeleteHandler>("JobSiteNoteDelete"),
      entry<JobSiteNoteUpdateHandler>("JobSiteNoteUpdate"),
      entry<JobSiteNoteAttachmentUploadHandler>("JobSiteNoteAttachmentUpload"),
  });
  return registry;
}

MissingHandlerError::MissingHandlerError(const QString& type)
    : std::logic_error(("Missing handler for `" + type + "`").toStdString()) {}

std::unique_ptr<BaseHandler> buildHandler(const QString& type, const QString& data) {
  const HandlerFactory* factory = handlerRegistry().find(type);
  if (!factory) throw MissingHandlerError(type);
  return (*factory)(data);
}

}  // namespace veltrix
