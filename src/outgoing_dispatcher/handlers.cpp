#include "outgoing_dispatcher/handlers.h"

#include "core/failure_log.h"
#include "outgoing_dispatcher/handler_registry.h"
#include "outgoing_dispatcher/lot_creation_error_target.h"

#include "api/conversions.h"
#include "api/http_client_error.h"
#include "api/job_site_api.h"
#include "api/network_failure.h"
#include "api/veltrix_api.h"
#include "core/async.h"
#include "core/disk_full.h"
#include "core/holds_error.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "database/app_paths.h"
#include "database/local_removal.h"
#include "database/lot_move.h"
#include "database/outbox_refusal.h"
#include "database/service_note_copy.h"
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
void BaseHandler::onSendAgain(db::AppDb&, db::DbContext&) {}
void BaseHandler::onDiscard(db::AppDb&, db::DbContext&) {}

namespace {

constexpr int kUnauthorized = 401;
constexpr int kRequestTimeout = 408;
constexpr int kTooManyRequests = 429;

bool isRefusalStatus(int status) {
  return status >= 400 && status < 500 && status != kUnauthorized && status != kRequestTimeout &&
         status != kTooManyRequests;
}

// The "message" of an answer's JSON body, when it sends one.
QString bodyMessage(const QByteArray& body) {
  const auto json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
  if (!json.is_object()) return {};
  const auto it = json.find("message");
  if (it == json.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>()).trimmed();
}

}  // namespace

std::optional<QString> refusalReason(const std::exception_ptr& failure) {
  if (auto reason = readError<OutboxRefusedError>(
          failure, [](const OutboxRefusedError& e) { return std::optional<QString>(e.reason()); },
          std::optional<QString>()))
    return reason;
  return readError<api::HttpClientError>(
      failure,
      [](const api::HttpClientError& e) -> std::optional<QString> {
        // Also an answer whose empty body failed to decode carries its status.
        if (!e.response() || !isRefusalStatus(e.statusCode())) return std::nullopt;
        const QString message = e.response() ? bodyMessage(e.response()->body) : QString();
        return message.isEmpty() ? QString::fromLatin1(kChangeRefused) : message;
      },
      std::optional<QString>());
}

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

// The service's own message, or `otherwise` when it sent none.
template <class Result>
QString refusalText(const std::optional<Result>& result, const char* otherwise = kChangeRefused) {
  const auto message = result ? result->message() : std::nullopt;
  return message && !message->trimmed().isEmpty() ? *message : QString::fromLatin1(otherwise);
}

// "<Type> failed, <message>", with "null" when the service sent no result.
template <class Result>
[[noreturn]] void throwRefused(const char* what, const std::optional<Result>& result) {
  const QString message = result ? result->message().value_or(QString()) : QStringLiteral("null");
  throw OutboxRefusedError((QLatin1String(what) + QStringLiteral(" failed, ") + message).toStdString(),
                           refusalText(result));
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

void foldQueuedEditsIntoCreation(db::DbContext& c, const QString& id);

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
  const QString reason = refusalText(response.data, kLotCreationRefused);
  if (auto* page = locator().find<LotCreationErrorTarget>(lotId)) {
    try {
      page->setErrorMessage(reason);
    } catch (const std::exception& e) {
      logFailure(logOutbox, "Lot page did not take the error", std::current_exception());
    }
  }
  throw OutboxRefusedError(("JobSiteCreate failed, " + reason).toStdString(), reason);
}

QCoro::Task<> JobSiteCreateHandler::onFailure() {
  // The lot, its notes and their photos may exist nowhere else: they stay,
  // the lot marked as not sent for the user to send again or delete; its
  // notes wait for it.
  auto marking = markLotNotSent(*appDb(), create.jobSiteIdExternal());
  co_await std::move(marking);
}

void JobSiteCreateHandler::onDiscard(db::AppDb& db, db::DbContext& c) {
  // The service never had the lot: it goes, with its notes and photos.
  db::removeLocalLotIn(db, c, create.jobSiteIdExternal());
}

void JobSiteCreateHandler::onSendAgain(db::AppDb& db, db::DbContext& c) {
  const QString id = create.jobSiteIdExternal();
  foldQueuedEditsIntoCreation(c, id);
  db::JobSiteCompanion sending;
  sending.syncStatus = SyncStatus::pending;
  db.jobSite().updateIn(c, sending, QStringLiteral("job_site_id_external = ?2 AND sync_status = ?3"),
                        {id, std::int64_t(SyncStatus::failed)});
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

void JobSiteNoteCreateHandler::onSendAgain(db::AppDb& db, db::DbContext& c) {
  db::JobSiteNoteCompanion sending;
  sending.sendStatus = db::NoteSendStatus::pending;
  db.jobSiteNote().updateIn(c, sending, QStringLiteral("job_site_note_id_external = ?2"),
                            {create.jobSiteNoteIdExternal()});
}

void JobSiteNoteCreateHandler::onDiscard(db::AppDb& db, db::DbContext& c) {
  // The service never had the note: it goes, with its photos.
  db::removeLocalNoteIn(db, c, create.jobSiteNoteIdExternal());
}

// --- note update

void JobSiteNoteUpdateHandler::init() { update = readListForm<JobSiteNoteUpdate>(json()); }

QCoro::Task<> JobSiteNoteUpdateHandler::execute() {
  return sendNote("JobSiteNoteUpdate", &api::JobSiteApi::updateJobSiteNote, update);
}

// A given-up edit is said by its outbox item alone: the note's card reads it,
// and a sync keeps the user's note while it stands (kKeptRows,
// keepUnsentNoteTexts).
void JobSiteNoteUpdateHandler::onDiscard(db::AppDb&, db::DbContext& c) {
  // The note as the service has it: its text and e-mail choice, the photos
  // the edit removed, and none of those it added. An update carries the
  // whole note, so the next one sends every photo the service has.
  db::restoreServiceNote(c, update.jobSiteNoteIdExternal());
}

// --- note deletion

void JobSiteNoteDeleteHandler::init() { delete_ = JobSiteNoteDelete::fromJson(json()); }

QCoro::Task<> JobSiteNoteDeleteHandler::execute() {
  const QPointer<db::AppDb> db = appDb();
  auto call = post(&api::JobSiteApi::deleteJobSiteNote, delete_.jobSiteNoteIdExternal);
  const auto response = co_await std::move(call);
  // A 200 whose result says no is the service's refusal as well.
  const QByteArray& answer = response.data ? response.data->text : QByteArray();
  const auto result = nlohmann::json::parse(answer.constData(), answer.constData() + answer.size(), nullptr, false);
  const bool saidNo = result.is_object() && result.contains("success") && result["success"].is_boolean() &&
                      !result["success"].get<bool>();
  if (response.statusCode() != 200 || saidNo) {
    const QString reason = bodyMessage(answer);
    throw OutboxRefusedError("JobSiteNoteDelete failed",
                             reason.isEmpty() ? QString::fromLatin1(kChangeRefused) : reason);
  }
  if (!db) co_return;
  auto removal = runCommand(db->deleteJobsiteNote(delete_.jobSiteNoteIdExternal));
  co_await std::move(removal);
}

void JobSiteNoteDeleteHandler::onSendAgain(db::AppDb& db, db::DbContext& c) {
  // Hidden again while its deletion waits.
  db::JobSiteNoteCompanion hidden;
  hidden.isPendingDelete = true;
  db.jobSiteNote().updateIn(c, hidden, QStringLiteral("job_site_note_id_external = ?2"),
                            {delete_.jobSiteNoteIdExternal});
}

void JobSiteNoteDeleteHandler::onDiscard(db::AppDb& db, db::DbContext& c) {
  // The note stays, shown again, as the service has it.
  db.setJobsiteNotePendingDelete(false, delete_.jobSiteNoteIdExternal).runIn(c);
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

void JobSiteNoteAttachmentUploadHandler::onDiscard(db::AppDb& db, db::DbContext& c) {
  // The service never had the photo: it goes from this computer as the user
  // asked. Its removal is logged (the table's trigger), so the attachment
  // cleanup deletes its image and thumbnail.
  db.jobSiteNoteAttachment().deleteIn(c, QStringLiteral("job_site_note_attachment_id_external = ?1"),
                                      {attachment.attachmentId});
}

// --- helpers

QCoro::Task<> markLotNotSent(db::AppDb& db, QString jobSiteIdExternal) {
  // A lot the service already delivered exists there: nothing to mark.
  db::JobSiteCompanion notSent;
  notSent.syncStatus = SyncStatus::failed;
  auto marking = db.jobSite().update(notSent, QStringLiteral("job_site_id_external = ?2 AND sync_status <> ?3"),
                                     {jobSiteIdExternal, std::int64_t(SyncStatus::synced)});
  co_await std::move(marking);
}

namespace {

// The given-up items among `itemIds`, each with its handler (none for an
// item whose data no longer decodes: it is sent again or discarded as it is).
std::vector<std::pair<std::int64_t, std::unique_ptr<BaseHandler>>> givenUpItems(
    db::DbContext& c, const std::vector<std::int64_t>& itemIds) {
  std::vector<std::pair<std::int64_t, std::unique_ptr<BaseHandler>>> items;
  for (const std::int64_t id : itemIds) {
    c.forEachRow(QStringLiteral("SELECT type, data FROM OutgoingItem WHERE item_id = ?1 AND status = ?2"),
                 {id, db::positionOf(db::OutgoingItemStatus::failed)}, [&](const db::ResultRow& r) {
                   std::unique_ptr<BaseHandler> handler;
                   try {
                     handler = buildHandler(r.textAt(0), r.textAt(1));
                   } catch (const std::exception& e) {
                     qCWarning(logOutbox).noquote() << "Given-up item" << id << "has no handler:" << e.what();
                   }
                   items.emplace_back(id, std::move(handler));
                 });
  }
  return items;
}

// Sends the given-up items again, in the caller's transaction; how many were given up.
int sendAgainIn(db::AppDb& db, db::DbContext& c, const std::vector<std::int64_t>& itemIds) {
  auto items = givenUpItems(c, itemIds);
  for (auto& [id, handler] : items) {
    // The item keeps its place ahead of later changes of its lot or note.
    // The hook sees the item still given up.
    if (handler) handler->onSendAgain(db, c);
    c.execute(QStringLiteral("UPDATE OutgoingItem SET status = ?1, failure_count = 0, expires_retry_cutoff = NULL, "
                             "lock_time = NULL, lock_expires_time = NULL WHERE item_id = ?2"),
              {db::positionOf(db::OutgoingItemStatus::pending), id},
              {{QStringLiteral("OutgoingItem"), db::UpdateKind::Update}});
  }
  if (!items.empty()) db::forgetStaleOutboxRefusals(c);
  return int(items.size());
}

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

QCoro::Task<int> sendNotSentAgain(db::AppDb& db, std::vector<std::int64_t> itemIds) {
  auto writing = db.transaction<int>(
      [&db, itemIds = std::move(itemIds)](db::DbContext& c) { return sendAgainIn(db, c, itemIds); });
  co_return co_await std::move(writing);
}

QCoro::Task<int> discardNotSent(db::AppDb& db, std::vector<std::int64_t> itemIds) {
  auto writing = db.transaction<int>([&db, itemIds = std::move(itemIds)](db::DbContext& c) {
    auto items = givenUpItems(c, itemIds);
    for (auto& [id, handler] : items) {
      c.execute(QStringLiteral("UPDATE OutgoingItem SET status = ?1 WHERE item_id = ?2"),
                {db::positionOf(db::OutgoingItemStatus::canceled), id},
                {{QStringLiteral("OutgoingItem"), db::UpdateKind::Update}});
      if (handler) handler->onDiscard(db, c);
    }
    if (!items.empty()) db::forgetStaleOutboxRefusals(c);
    return int(items.size());
  });
  co_return co_await std::move(writing);
}

QCoro::Task<bool> requeueGivenUpLot(db::AppDb& db, QString jobSiteIdExternal) {
  auto requeue = [&db, id = jobSiteIdExternal](db::DbContext& c) {
    std::vector<std::int64_t> creations;
    c.forEachRow(QStringLiteral("SELECT item_id FROM OutgoingItem WHERE outgoing_type = ?1 AND entity_id = ?2 "
                                "AND status = ?3 ORDER BY item_id"),
                 {db::positionOf(db::OutgoingType::jobSiteCreate), id, db::positionOf(db::OutgoingItemStatus::failed)},
                 [&](const db::ResultRow& r) { creations.push_back(r.intAt(0)); });
    return sendAgainIn(db, c, creations) > 0;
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
