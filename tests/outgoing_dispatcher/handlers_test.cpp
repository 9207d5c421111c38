// Each handler's accepted and refused path through the dispatcher, with the
// local writes and the actions taken when an item is given up.

#include "support/outbox_fixture.h"

#include "outgoing_dispatcher/handler_registry.h"
#include "outgoing_dispatcher/handlers.h"
#include "outgoing_dispatcher/lot_creation_error_target.h"
#include "outgoing_dispatcher/outbox_payloads.h"

#include "core/async.h"
#include "core/disk_full.h"
#include "core/service_locator.h"
#include "database/app_paths.h"
#include "model/job_site_create.h"
#include "model/job_site_note_create.h"
#include "model/job_site_note_update.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

namespace veltrix::test {
namespace {

using db::OutgoingItemStatus;
using db::OutgoingType;

class LotPage : public LotCreationErrorTarget {
 public:
  void setErrorMessage(const QString& message) override { errorMessage.set(message); }
  Observable<QString> errorMessage;
};

class HandlerTest : public OutboxTest {
 protected:
  void TearDown() override {
    locator().remove<LotCreationErrorTarget>(QStringLiteral("L9"));
    OutboxTest::TearDown();
  }

  template <class T>
  std::int64_t queue(const T& payload, const QString& entityId, EntityType entityType, OutgoingType type,
                     std::optional<QString> group = std::nullopt) {
    run(dispatcher->insertOutgoingItem(payload, entityId, entityType, type,
                                       {.groupKey = std::move(group), .shouldExecute = false}));
    return lastItemId();
  }
  // One attempt that the service refuses as the item's last.
  void sendAsLastAttempt(std::int64_t id) {
    setFailureCount(id, 9);
    makeDue(id);
    runPass();
    ASSERT_EQ(item(id).status, OutgoingItemStatus::failed);
  }

  static JobSiteCreate lotCreate(const QString& lotId) {
    JobSiteCreate::Builder b;
    b.jobSiteIdExternal(lotId);
    b.identifierMethod(IdentifierMethod::manual);
    b.identifier(QStringLiteral("7"));
    b.accountId(100);
    b.communityId(10);
    return b.build();
  }
  static JobSiteNoteCreate noteCreate(const QString& noteId) {
    JobSiteNoteCreate::Builder b;
    b.jobSiteNoteIdExternal(noteId);
    b.jobSiteIdExternal(QStringLiteral("L1"));
    b.category(NoteCategory::lot);
    b.noteType(NoteType::text);
    b.isEmailNote(false);
    b.content(QStringLiteral("first"));
    return b.build();
  }
  static JobSiteNoteUpdate noteUpdate(const QString& noteId) {
    JobSiteNoteUpdate::Builder b;
    b.jobSiteNoteIdExternal(noteId);
    b.content(QStringLiteral("edited"));
    b.jobSiteIdExternal(QStringLiteral("L1"));
    b.isEmailNote(false);
    return b.build();
  }
  std::int64_t queueLotCreate(const QString& lotId) {
    return queue(lotCreate(lotId), lotId, EntityType::jobSite, OutgoingType::jobSiteCreate);
  }
  std::int64_t queueUpload(const QString& path) {
    return queue(JobSiteNoteAttachmentUpload{QStringLiteral("A1"), path}, QStringLiteral("A1"),
                 EntityType::jobSiteNoteAttachment, OutgoingType::jobSiteNoteAttachmentUpload, QStringLiteral("N1"));
  }
  QString noteContent(const QString& noteId) {
    return run(db->jobSiteNote().select(QStringLiteral("job_site_note_id_external = ?1"), {noteId}).getSingle())
        .content.value_or(QString());
  }
  void writeAttachment(const QString& relative, const QByteArray& bytes) {
    const QString file = tempPath() + QStringLiteral("/attach/") + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }

  // The given-up items' entities and reasons, in queue order.
  using Reasons = std::vector<std::pair<QString, QString>>;
  Reasons notSent() {
    Reasons reasons;
    for (const auto& item : run(db->getNotSentOutgoingItems().get()))
      reasons.emplace_back(item.entityId.value_or(QString()), item.reason.value_or(QString()));
    return reasons;
  }

  LotPage page;
};

TEST(HandlerRegistry, HoldsTheSixPayloadTypes) {
  EXPECT_EQ(handlerRegistry().keys(),
            (QStringList{"JobSiteUpdate", "JobSiteCreate", "JobSiteNoteCreate", "JobSiteNoteDelete",
                         "JobSiteNoteUpdate", "JobSiteNoteAttachmentUpload"}));
  EXPECT_EQ(handlerRegistry().find(QStringLiteral("JobSiteArchive")), nullptr);
  try {
    buildHandler(QStringLiteral("JobSiteArchive"), QStringLiteral("{}"));
    ADD_FAILURE() << "built a handler for an unknown type";
  } catch (const MissingHandlerError& e) {
    EXPECT_STREQ(e.what(), "Missing handler for `JobSiteArchive`");
  }
  // A list-form payload must give a value.
  EXPECT_ANY_THROW(buildHandler(QStringLiteral("JobSiteUpdate"), QStringLiteral("null")));
  EXPECT_ANY_THROW(buildHandler(QStringLiteral("JobSiteNoteDelete"), QStringLiteral("[]")));
}

TEST_F(HandlerTest, LotUpdateFailedByTheServerIsRetriedAndAcceptedWithoutALot) {
  addOrganisation();
  addLot(QStringLiteral("L1"), SyncStatus::synced);
  service.once("POST", QStringLiteral("/jobsite/update"), FakeResponse::empty(502));
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt));
  const auto id = queueUpdate(QStringLiteral("L1"));
  runPass();
  EXPECT_EQ(item(id).status, OutgoingItemStatus::pending);
  EXPECT_EQ(item(id).failureCount, 1);

  makeDue(id);
  runPass();
  EXPECT_EQ(item(id).status, OutgoingItemStatus::success);
  letDatabaseCatchUp();
  EXPECT_EQ(count("JobSite", "framing_status = 0"), 1) << "no lot in the answer, nothing written";
}

TEST_F(HandlerTest, LotCreationAcceptedStoresTheServicesLot) {
  addOrganisation();
  addLot(QStringLiteral("L9"), SyncStatus::pending, QStringLiteral("7"));
  service.on("POST", QStringLiteral("/jobsite/new"), lotResult(serviceLot(QStringLiteral("L9"))));
  const auto id = queueLotCreate(QStringLiteral("L9"));
  runPass();
  EXPECT_EQ(item(id).status, OutgoingItemStatus::success);
  EXPECT_TRUE(waitUntil([&] { return count("JobSite", "sync_status = 1 AND framing_status = 1") == 1; }));
  EXPECT_EQ(count("JobSite"), 1);
}

struct RefusalCase {
  const char* name;
  bool pageOpen;
  std::optional<QString> message;  // none: no result at all
  const char* reason;
  const char* shown;
};

// A refused creation is given up at once, never retried and never deleted:
// the lot stays, marked not sent with the service's reason for its page and
// the grid, and an open page of the lot learns the reason at once.
TEST_F(HandlerTest, LotCreationRefusedKeepsTheLotNotSentWithTheServicesReason) {
  addOrganisation();
  const RefusalCase cases[] = {
      {"page open, service's reason", true, QStringLiteral("Lot 7 exists"), "Lot 7 exists", "Lot 7 exists"},
      {"page open, no result", true, std::nullopt, "Error creating lot", "Error creating lot"},
      {"page open, empty reason", true, QString(), "Error creating lot", "Error creating lot"},
      {"page closed", false, QStringLiteral("Lot 7 exists"), "Lot 7 exists", "unchanged"},
  };
  auto shared = std::shared_ptr<LotPage>(&page, [](LotPage*) {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    page.errorMessage.set(QStringLiteral("unchanged"));
    if (c.pageOpen) locator().add<LotCreationErrorTarget>(shared, QStringLiteral("L9"));
    addLot(QStringLiteral("L9"));
    service.on("POST", QStringLiteral("/jobsite/new"),
               c.message ? lotResult(std::nullopt, false, *c.message) : FakeResponse::empty(200));
    const auto id = queueLotCreate(QStringLiteral("L9"));
    runPass();
    EXPECT_EQ(item(id).status, OutgoingItemStatus::failed);
    runPass();
    EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/new")).size(), 1) << "not sent again";
    EXPECT_EQ(page.errorMessage.get(), QString::fromUtf8(c.shown));
    EXPECT_EQ(count("JobSite", "job_site_id_external = 'L9' AND sync_status = 2"), 1);
    EXPECT_EQ(notSent(), (Reasons{{QStringLiteral("L9"), QString::fromUtf8(c.reason)}}));
    locator().remove<LotCreationErrorTarget>(QStringLiteral("L9"));
    exec(QStringLiteral("DELETE FROM OutgoingItem"));
    exec(QStringLiteral("DELETE FROM JobSite"));
    exec(QStringLiteral("DELETE FROM DbSetting WHERE name LIKE 'outbox_refusal:%'"));
    service.clearRecords();
  }
}

// The text under `key` in a request's JSON body.
QString bodyText(const QByteArray& body, const std::string& key) {
  const auto json = nlohmann::json::parse(body.toStdString(), nullptr, false);
  if (!json.is_object() || !json.contains(key) || !json[key].is_string()) return {};
  return QString::fromStdString(json[key].get<std::string>());
}

// After a refusal the user changes what was refused and sends the lot again:
// the creation goes out as the lot now stands, and its note, which waited
// (rather than failing for a lot the service lacks), follows it.
TEST_F(HandlerTest, ARefusedLotGoesOutAgainWithTheIdentifierChangedAndItsNoteFollows) {
  addOrganisation();
  addLot(QStringLiteral("L9"));
  addNote(QStringLiteral("N9"), QStringLiteral("L9"));
  service.once("POST", QStringLiteral("/jobsite/new"), lotResult(std::nullopt, false, QStringLiteral("Lot 7 exists")));
  service.on("POST", QStringLiteral("/jobsite/new"),
             lotResult(serviceLot(QStringLiteral("L9"), FramingStatus::complete, QStringLiteral("8"))));
  service.on("POST", QStringLiteral("/jobsite/note/new"),
             noteResult(QStringLiteral("N9"), QStringLiteral("L9"), QStringLiteral("first")));
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt));
  const auto create = queueLotCreate(QStringLiteral("L9"));
  const auto note = queue(noteCreate(QStringLiteral("N9")), QStringLiteral("N9"), EntityType::jobSiteNote,
                          OutgoingType::jobSiteNoteCreate, QStringLiteral("N9"));
  runPass();
  runPass();
  ASSERT_EQ(item(create).status, OutgoingItemStatus::failed);
  EXPECT_EQ(item(note).status, OutgoingItemStatus::pending);
  EXPECT_EQ(item(note).failureCount, 0);
  EXPECT_TRUE(service.requestsTo(QStringLiteral("/jobsite/note/new")).isEmpty());

  JobSiteUpdate::Builder renamed;
  renamed.jobSiteIdExternal(QStringLiteral("L9")).identifier(QStringLiteral("8")).hasIdentifier(true);
  renamed.jobNumber(QStringLiteral("J-1")).hasJobNumber(true);
  const auto edit = queue(renamed.build(), QStringLiteral("L9"), EntityType::jobSite, OutgoingType::jobSiteUpdate);
  ASSERT_TRUE(run(requeueGivenUpLot(*db, QStringLiteral("L9"))));
  EXPECT_TRUE(notSent().empty());
  runPass();
  for (const auto id : {create, note, edit}) EXPECT_EQ(item(id).status, OutgoingItemStatus::success) << id;
  const auto sent = service.requestsTo(QStringLiteral("/jobsite/new"));
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(bodyText(sent[0].body, "identifier"), QStringLiteral("7"));
  EXPECT_EQ(bodyText(sent[1].body, "identifier"), QStringLiteral("8"));
  QStringList routes;
  for (const auto& r : service.requests()) routes << r.route;
  EXPECT_EQ(routes.indexOf(QStringLiteral("/jobsite/new"), 1), 1) << routes.join(u',').toStdString();
  EXPECT_EQ(routes.size(), 4) << routes.join(u',').toStdString();
}

// The service answers a created lot under another external id: the lot, its
// note, the note's photo and what is still queued for them move to that id
// in the answer's own write, so the note goes out under the service's id.
TEST_F(HandlerTest, ALotCreatedUnderAnotherIdMovesWithItsNotePhotoAndQueuedItems) {
  addOrganisation();
  addLot(QStringLiteral("L9"), SyncStatus::pending, QStringLiteral("7"));
  addNote(QStringLiteral("N9"), QStringLiteral("L9"));
  addAttachment(attachment(QStringLiteral("A9"), QStringLiteral("N9"), QStringLiteral("L9")));
  const QString oldFile =
      db::getImagePath(QStringLiteral("L9"), QStringLiteral("N9"), QStringLiteral("A9"), QStringLiteral("jpg"));
  const QString newFile =
      db::getImagePath(QStringLiteral("S9"), QStringLiteral("N9"), QStringLiteral("A9"), QStringLiteral("jpg"));
  const QString oldThumbnail = db::getThumbnailPath(QStringLiteral("L9"), QStringLiteral("N9"), QStringLiteral("A9"));
  for (const QString& file : {oldFile, oldThumbnail}) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("photo");
  }
  service.on("POST", QStringLiteral("/jobsite/new"), lotResult(serviceLot(QStringLiteral("S9"))));
  service.on("POST", QStringLiteral("/jobsite/note/new"),
             noteResult(QStringLiteral("N9"), QStringLiteral("S9"), QStringLiteral("first")));
  service.on("POST", QStringLiteral("/jobsite/note/attachment/upload"), successResponse(true));
  const auto create = queueLotCreate(QStringLiteral("L9"));
  const auto note =
      queue(noteCreate(QStringLiteral("N9")).rebuild([](JobSiteNoteCreateBuilder& b) {
        b.jobSiteIdExternal(QStringLiteral("L9"));
      }),
            QStringLiteral("N9"), EntityType::jobSiteNote, OutgoingType::jobSiteNoteCreate, QStringLiteral("N9"));
  const QString uploadPath = QDir(tempPath() + QStringLiteral("/attach")).relativeFilePath(oldFile);
  const auto upload =
      queue(JobSiteNoteAttachmentUpload{QStringLiteral("A9"), uploadPath}, QStringLiteral("A9"),
            EntityType::jobSiteNoteAttachment, OutgoingType::jobSiteNoteAttachmentUpload, QStringLiteral("N9"));
  runPass();
  for (const auto id : {create, note, upload}) EXPECT_EQ(item(id).status, OutgoingItemStatus::success) << id;
  EXPECT_EQ(count("JobSite", "job_site_id_external = 'S9' AND sync_status = 1"), 1);
  EXPECT_EQ(count("JobSite"), 1);
  EXPECT_EQ(count("JobSiteNote", "job_site_id_external = 'S9'"), 1);
  EXPECT_EQ(count("JobSiteNoteAttachment", "job_site_id_external = 'S9'"), 1);
  EXPECT_EQ(count("RemovedAttachment"), 0);
  EXPECT_TRUE(QFile::exists(newFile));
  EXPECT_FALSE(QFile::exists(oldFile));
  // The old lot's folders go once empty.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(oldFile).path()));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(oldThumbnail).path()));
  const auto sentNote = service.requestsTo(QStringLiteral("/jobsite/note/new"));
  ASSERT_EQ(sentNote.size(), 1);
  EXPECT_EQ(bodyText(sentNote[0].body, "job_site_id_external"), QStringLiteral("S9"));
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/note/attachment/upload")).size(), 1);
}

// The user deletes a lot while an edit of it is out: the deletion takes the
// edit's outbox row, and the edit's late answer must not bring the lot back.
TEST_F(HandlerTest, AnEditAnsweredAfterItsLotWasDeletedChangesNothing) {
  addOrganisation();
  addLot(QStringLiteral("L1"), SyncStatus::synced);
  bool deleted = false;
  service.on("POST", QStringLiteral("/jobsite/update"),
             lotResult(serviceLot(QStringLiteral("L1"))).when([&deleted] { return deleted; }));
  const auto id = queueUpdate(QStringLiteral("L1"));
  dispatcher->startPass();
  ASSERT_TRUE(waitUntil([&] { return !service.requestsTo(QStringLiteral("/jobsite/update")).isEmpty(); }));
  exec(QStringLiteral("DELETE FROM JobSite WHERE job_site_id_external = 'L1'"));
  exec(QStringLiteral("DELETE FROM OutgoingItem WHERE entity_id = 'L1'"));
  deleted = true;
  ASSERT_TRUE(waitUntil([&] { return dispatcher->isIdle(); }));
  letDatabaseCatchUp();
  EXPECT_EQ(count("JobSite"), 0) << "the deleted lot stays deleted";
  EXPECT_TRUE(items().empty()) << id;
}

TEST_F(HandlerTest, LotCreationGivenUpKeepsTheLotWithItsNotesAndPhotosWhichWaitForIt) {
  addOrganisation();
  service.on("POST", QStringLiteral("/jobsite/new"), FakeResponse::json("{}", 500));
  service.on("POST", QStringLiteral("/jobsite/note/new"),
             noteResult(QStringLiteral("N9"), QStringLiteral("L9"), QStringLiteral("first")));
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt));
  addLot(QStringLiteral("L9"));
  addNote(QStringLiteral("N9"), QStringLiteral("L9"));
  addAttachment(attachment(QStringLiteral("A9"), QStringLiteral("N9"), QStringLiteral("L9")));
  writeAttachment(QStringLiteral("L9/N9.A9.jpg"), "photo");
  const auto create = queueLotCreate(QStringLiteral("L9"));
  const auto note = queue(noteCreate(QStringLiteral("N9")), QStringLiteral("N9"), EntityType::jobSiteNote,
                          OutgoingType::jobSiteNoteCreate, QStringLiteral("N9"));
  const auto edit = queueUpdate(QStringLiteral("L9"));
  // While the creation is tried, and once it is given up, nothing of the lot goes out.
  sendAsLastAttempt(create);
  runPass();
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/new")).size(), 1);
  EXPECT_TRUE(service.requestsTo(QStringLiteral("/jobsite/note/new")).isEmpty());
  EXPECT_TRUE(service.requestsTo(QStringLiteral("/jobsite/update")).isEmpty());
  EXPECT_EQ(count("JobSite", "job_site_id_external = 'L9' AND sync_status = 2"), 1) << "kept, marked not sent";
  EXPECT_EQ(count("JobSiteNote", "job_site_note_id_external = 'N9'"), 1);
  EXPECT_EQ(count("JobSiteNoteAttachment", "job_site_note_attachment_id_external = 'A9'"), 1);
  EXPECT_EQ(count("RemovedAttachment"), 0);
  EXPECT_TRUE(QFile::exists(tempPath() + QStringLiteral("/attach/L9/N9.A9.jpg")));
  EXPECT_EQ(item(note).status, OutgoingItemStatus::pending);
  EXPECT_EQ(item(edit).status, OutgoingItemStatus::pending);

  // Sent again: the lot first, then what waited for it.
  service.on("POST", QStringLiteral("/jobsite/new"), lotResult(serviceLot(QStringLiteral("L9"))));
  EXPECT_TRUE(run(requeueGivenUpLot(*db, QStringLiteral("L9"))));
  EXPECT_EQ(count("JobSite", "job_site_id_external = 'L9' AND sync_status = 0"), 1);
  runPass();
  for (const auto id : {create, note, edit}) EXPECT_EQ(item(id).status, OutgoingItemStatus::success) << id;
  QStringList routes;
  for (const auto& r : service.requests()) routes << r.route;
  ASSERT_EQ(routes.size(), 4) << routes.join(u',').toStdString();
  EXPECT_EQ(routes[1], QStringLiteral("/jobsite/new"));
  EXPECT_FALSE(run(requeueGivenUpLot(*db, QStringLiteral("L9")))) << "nothing given up any more";

  // A lot that a sync already delivered stays as it is.
  service.on("POST", QStringLiteral("/jobsite/new"), FakeResponse::json("{}", 500));
  addLot(QStringLiteral("L8"), SyncStatus::synced);
  sendAsLastAttempt(queueLotCreate(QStringLiteral("L8")));
  EXPECT_EQ(count("JobSite", "job_site_id_external = 'L8' AND sync_status = 1"), 1);
}

TEST_F(HandlerTest, NoteCreationAndUpdateStoreTheSentNote) {
  addOrganisation();
  addLot(QStringLiteral("L1"));
  addNote(QStringLiteral("N1"), QStringLiteral("L1"));
  service.on("POST", QStringLiteral("/jobsite/note/new"),
             noteResult(QStringLiteral("N1"), QStringLiteral("L1"), QStringLiteral("first")));
  service.on("POST", QStringLiteral("/jobsite/note/update"),
             noteResult(QStringLiteral("N1"), QStringLiteral("L1"), QStringLiteral("edited")));
  exec(QStringLiteral("UPDATE JobSiteNote SET is_pending_delete = 1"));

  const auto create = queue(noteCreate(QStringLiteral("N1")), QStringLiteral("N1"), EntityType::jobSiteNote,
                            OutgoingType::jobSiteNoteCreate, QStringLiteral("N1"));
  const auto update = queue(noteUpdate(QStringLiteral("N1")), QStringLiteral("N1"), EntityType::jobSiteNote,
                            OutgoingType::jobSiteNoteUpdate, QStringLiteral("N1"));
  runPass();
  EXPECT_EQ(item(create).status, OutgoingItemStatus::success);
  EXPECT_EQ(item(update).status, OutgoingItemStatus::success);
  ASSERT_TRUE(waitUntil([&] { return noteContent(QStringLiteral("N1")) == QStringLiteral("edited"); }));
  EXPECT_EQ(count("JobSiteNote", "send_status = 1 AND sync_status = 1 AND is_pending_delete = 1"), 1)
      << "sent, synced, and the local pending-delete mark kept";
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].route, QStringLiteral("/jobsite/note/new"));
  EXPECT_EQ(requests[1].route, QStringLiteral("/jobsite/note/update"));
}

TEST_F(HandlerTest, NoteChangesRefusedAndGivenUp) {
  addOrganisation();
  addLot(QStringLiteral("L1"));
  addNote(QStringLiteral("N1"), QStringLiteral("L1"), SyncStatus::pending, QStringLiteral("edited"));
  addNote(QStringLiteral("N2"), QStringLiteral("L1"), SyncStatus::pending);
  service.on("POST", QStringLiteral("/jobsite/note/new"),
             noteResult(QStringLiteral("N2"), QStringLiteral("L1"), {}, false, QStringLiteral("no")));
  service.on("POST", QStringLiteral("/jobsite/note/update"),
             noteResult(QStringLiteral("N1"), QStringLiteral("L1"), {}, false, QStringLiteral("no")));

  // A given-up edit keeps the edited text; a given-up creation keeps the
  // unsent note, which may be its only copy, marked as not sent.
  sendAsLastAttempt(queue(noteUpdate(QStringLiteral("N1")), QStringLiteral("N1"), EntityType::jobSiteNote,
                          OutgoingType::jobSiteNoteUpdate, QStringLiteral("N1")));
  EXPECT_EQ(noteContent(QStringLiteral("N1")), QStringLiteral("edited"));
  sendAsLastAttempt(queue(noteCreate(QStringLiteral("N2")), QStringLiteral("N2"), EntityType::jobSiteNote,
                          OutgoingType::jobSiteNoteCreate, QStringLiteral("N2")));
  EXPECT_EQ(count("JobSiteNote", "job_site_note_id_external = 'N2' AND send_status = 2"), 1);
  EXPECT_EQ(count("JobSiteNote"), 2);

  // A note that a sync already delivered exists at the service: it stays as it was.
  addNote(QStringLiteral("N3"), QStringLiteral("L1"), SyncStatus::synced);
  sendAsLastAttempt(queue(noteCreate(QStringLiteral("N3")), QStringLiteral("N3"), EntityType::jobSiteNote,
                          OutgoingType::jobSiteNoteCreate, QStringLiteral("N3")));
  EXPECT_EQ(count("JobSiteNote", "job_site_note_id_external = 'N3' AND send_status = 0"), 1);
}

TEST_F(HandlerTest, NoteDeletionNeedsHttp200AndIsUndoneWhenGivenUp) {
  addOrganisation();
  addLot(QStringLiteral("L1"));
  addNote(QStringLiteral("N1"), QStringLiteral("L1"), SyncStatus::synced);
  addAttachment(attachment(QStringLiteral("A1"), QStringLiteral("N1"), QStringLiteral("L1")));
  exec(QStringLiteral("UPDATE JobSiteNote SET is_pending_delete = 1"));
  service.on("POST", QStringLiteral("/jobsite/note/delete"), FakeResponse::json("true", 204));
  const auto id = queue(JobSiteNoteDelete{QStringLiteral("N1")}, QStringLiteral("N1"), EntityType::jobSiteNote,
                        OutgoingType::jobSiteNoteDelete, QStringLiteral("N1"));
  runPass();
  EXPECT_EQ(item(id).failureCount, 1) << "another success status is no deletion";
  EXPECT_EQ(service.last().queryValue(QStringLiteral("job_site_note_id_external")), QStringLiteral("N1"));

  setFailureCount(id, 9);
  makeDue(id);
  runPass();
  EXPECT_EQ(item(id).status, OutgoingItemStatus::failed);
  EXPECT_EQ(count("JobSiteNote", "is_pending_delete = 0"), 1) << "shown again";

  exec(QStringLiteral("UPDATE JobSiteNote SET is_pending_delete = 1"));
  service.on("POST", QStringLiteral("/jobsite/note/delete"), FakeResponse::json("true"));
  const auto again = queue(JobSiteNoteDelete{QStringLiteral("N1")}, QStringLiteral("N1"), EntityType::jobSiteNote,
                           OutgoingType::jobSiteNoteDelete, QStringLiteral("N1"));
  runPass();
  EXPECT_EQ(item(again).status, OutgoingItemStatus::success);
  EXPECT_TRUE(waitUntil([&] { return count("JobSiteNote") == 0; }));
  EXPECT_EQ(count("JobSiteNoteAttachment"), 0);
}

TEST_F(HandlerTest, UploadSendsTheFileAndMarksTheAttachmentUploaded) {
  addOrganisation();
  addLot(QStringLiteral("L1"));
  addNote(QStringLiteral("N1"), QStringLiteral("L1"));
  addAttachment(attachment(QStringLiteral("A1"), QStringLiteral("N1"), QStringLiteral("L1")));
  writeAttachment(QStringLiteral("L1/N1.A1.webp"), "RIFF-webp-bytes");
  service.once("POST", QStringLiteral("/jobsite/note/attachment/upload"), FakeResponse::empty(503));
  service.on("POST", QStringLiteral("/jobsite/note/attachment/upload"), successResponse(true));

  const auto id = queueUpload(QStringLiteral("L1/N1.A1.webp"));
  runPass();
  EXPECT_EQ(item(id).failureCount, 1);
  EXPECT_EQ(count("JobSiteNoteAttachment", "upload_status = 1"), 0);

  makeDue(id);
  runPass();
  EXPECT_EQ(item(id).status, OutgoingItemStatus::success);
  EXPECT_EQ(count("JobSiteNoteAttachment", "upload_status = 1"), 1);
  const auto parts = service.last().multipart();
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(parts[0].name, "job_site_note_attachment_id_external");
  EXPECT_EQ(parts[0].data, "A1");
  EXPECT_EQ(parts[1].name, "file");
  EXPECT_EQ(parts[1].data, "RIFF-webp-bytes");
}

TEST_F(HandlerTest, UploadsOfMissingOrOutsideFilesFailWithoutSending) {
  writeAttachment(QStringLiteral("../secret.txt"), "not for upload");
  for (const char* path : {"L1/missing.webp", "../secret.txt", "L1/../../secret.txt", ""}) {
    SCOPED_TRACE(path);
    const auto id = queueUpload(QString::fromLatin1(path));
    runPass();
    EXPECT_EQ(item(id).failureCount, 1);
    sendAsLastAttempt(id);
  }
  const QString absolute = tempPath() + QStringLiteral("/secret.txt");
  EXPECT_THROW(attachmentUploadFile(tempPath() + QStringLiteral("/attach"), absolute), UnsafeAttachmentPathError);
  // An existing attachment's stored path is absolute, inside the folder.
  const QString attach = tempPath() + QStringLiteral("/attach");
  for (const QString& path : {QStringLiteral("L1/a.webp"), attach + QStringLiteral("/L1/a.webp")})
    EXPECT_EQ(attachmentUploadFile(attach, path), attach + QStringLiteral("/L1/a.webp"));
  // Nor may a link inside the folder lead out of it.
  ASSERT_TRUE(QDir().mkpath(attach + QStringLiteral("/L1")));
  ASSERT_TRUE(QFile::link(tempPath() + QStringLiteral("/secret.txt"), attach + QStringLiteral("/L1/link.webp")));
  EXPECT_THROW(attachmentUploadFile(attach, QStringLiteral("L1/link.webp")), UnsafeAttachmentPathError);
  EXPECT_TRUE(service.requests().isEmpty());
}

// A service's answer too large for the room left on the disk: the pass ends
// at once without sending the low band, the user is told in plain words,
// nothing reaches the uncaught-error handler, and the item stays pending,
// unclaimed and uncounted; the next pass after room returns sends it again
// and keeps the answer.
TEST_F(HandlerTest, AFullDiskWhileKeepingTheAnswerEndsThePassAndKeepsTheItemForLater) {
  const auto large = [](char letter) { return QString(256 * 1024, QLatin1Char(letter)); };
  struct Case {
    const char* name;
    const char* route;
    FakeResponse answer;
    std::function<std::int64_t()> queueItem;
    const char* table;
    const char* keptAnswer;  // the stored answer
  };
  const std::vector<Case> cases{
      {"lot edit", "/jobsite/update", lotResult(serviceLot(QStringLiteral("L1"), FramingStatus::complete, large('x'))),
       [this] { return queueUpdate(QStringLiteral("L1")); }, "JobSite",
       "job_site_id_external = 'L1' AND length(identifier) > 1000"},
      {"new lot", "/jobsite/new", lotResult(serviceLot(QStringLiteral("L9"), FramingStatus::complete, large('y'))),
       [this] { return queueLotCreate(QStringLiteral("L9")); }, "JobSite",
       "job_site_id_external = 'L9' AND length(identifier) > 1000"},
      {"new note", "/jobsite/note/new", noteResult(QStringLiteral("N1"), QStringLiteral("L1"), large('z')),
       [this] {
         return queue(noteCreate(QStringLiteral("N1")), QStringLiteral("N1"), EntityType::jobSiteNote,
                      OutgoingType::jobSiteNoteCreate, QStringLiteral("N1"));
       },
       "JobSiteNote", "length(content) > 1000"},
  };
  int uncaught = 0;
  const auto previousHandler = setUncaughtErrorHandler([&uncaught](std::exception_ptr) { ++uncaught; });
  QStringList told;
  const auto telling = QObject::connect(&DiskFullNotices::instance(), &DiskFullNotices::posted,
                                        [&told](const QString& message) { told << message; });
  service.on("POST", QStringLiteral("/jobsite/note/delete"), FakeResponse::json("true"));
  addOrganisation();
  addLot(QStringLiteral("L1"), SyncStatus::synced);
  addLot(QStringLiteral("L9"), SyncStatus::pending, QStringLiteral("9"));
  addNote(QStringLiteral("N1"), QStringLiteral("L1"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearRecords();
    service.on("POST", QString::fromLatin1(c.route), c.answer);
    const std::int64_t id = c.queueItem();
    const std::int64_t later = queue(JobSiteNoteDelete{QStringLiteral("N2")}, QStringLiteral("N2"),
                                     EntityType::jobSiteNote, OutgoingType::jobSiteNoteDelete);
    run(db->run<void>([](db::DbContext& context) {
      db::Statement pages = context.connection().prepare(QStringLiteral("PRAGMA page_count"));
      ASSERT_TRUE(pages.step());
      context.connection().exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.columnInt(0)));
    }));
    run(db->run<void>([later](db::DbContext& context) {
      context.execute(QStringLiteral("UPDATE OutgoingItem SET priority = 25 WHERE item_id = ?1"), {later});
    }));
    DiskFullNotices::instance().forgetFailures();
    told.clear();

    runPass();
    EXPECT_EQ(service.requestsTo(QString::fromLatin1(c.route)).size(), 1);
    EXPECT_TRUE(service.requestsTo(QStringLiteral("/jobsite/note/delete")).isEmpty()) << "the pass went on";
    const auto kept = item(id);
    EXPECT_EQ(kept.status, OutgoingItemStatus::pending);
    EXPECT_EQ(kept.failureCount, 0);
    EXPECT_FALSE(kept.lockTime.has_value());
    EXPECT_EQ(told, QStringList{QString::fromUtf8(kDiskFullMessage)});

    run(db->run<void>([](db::DbContext& context) {
      context.connection().exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    }));
    runPass();
    EXPECT_EQ(item(id).status, OutgoingItemStatus::success);
    EXPECT_EQ(item(later).status, OutgoingItemStatus::success);
    EXPECT_EQ(service.requestsTo(QString::fromLatin1(c.route)).size(), 2);
    EXPECT_EQ(count(QString::fromLatin1(c.table), QString::fromLatin1(c.keptAnswer)), 1);
  }
  passAQuietSpell();
  EXPECT_EQ(uncaught, 0);
  QObject::disconnect(telling);
  setUncaughtErrorHandler(previousHandler);
}

}  // namespace
}  // namespace veltrix::test

namespace veltrix::test {
namespace {

// One outbox kind: where it goes, how the test queues it and what the
// service answers when it takes it.
struct Kind {
  const char* name;
  const char* route;
  std::function<std::int64_t()> queue;
  std::function<FakeResponse()> accepted;
};

class RefusedKindTest : public HandlerTest {
 protected:
  std::vector<Kind> kinds() {
    return {
        {"lot edit", "/jobsite/update", [this] { return queueUpdate(QStringLiteral("L1")); },
         [] { return lotResult(std::nullopt); }},
        {"lot creation", "/jobsite/new", [this] { return queueLotCreate(QStringLiteral("L9")); },
         [] { return lotResult(serviceLot(QStringLiteral("L9"))); }},
        {"note creation", "/jobsite/note/new",
         [this] {
           return queue(noteCreate(QStringLiteral("N1")), QStringLiteral("N1"), EntityType::jobSiteNote,
                        OutgoingType::jobSiteNoteCreate, QStringLiteral("N1"));
         },
         [] { return noteResult(QStringLiteral("N1"), QStringLiteral("L1"), QStringLiteral("first")); }},
        {"note edit", "/jobsite/note/update",
         [this] {
           return queue(noteUpdate(QStringLiteral("N2")), QStringLiteral("N2"), EntityType::jobSiteNote,
                        OutgoingType::jobSiteNoteUpdate, QStringLiteral("N2"));
         },
         [] { return noteResult(QStringLiteral("N2"), QStringLiteral("L1"), QStringLiteral("edited")); }},
        {"note deletion", "/jobsite/note/delete",
         [this] {
           return queue(JobSiteNoteDelete{QStringLiteral("N3")}, QStringLiteral("N3"), EntityType::jobSiteNote,
                        OutgoingType::jobSiteNoteDelete, QStringLiteral("N3"));
         },
         [] { return FakeResponse::json("{}"); }},
        {"photo upload", "/jobsite/note/attachment/upload",
         [this] { return queueUpload(QStringLiteral("L1/N1.A1.jpg")); }, [] { return successResponse(true); }},
    };
  }

  void SetUp() override {
    HandlerTest::SetUp();
    addOrganisation();
    addLot(QStringLiteral("L1"), SyncStatus::synced);
    addLot(QStringLiteral("L9"));
    for (const char* note : {"N1", "N2", "N3"}) addNote(QString::fromLatin1(note), QStringLiteral("L1"));
    writeAttachment(QStringLiteral("L1/N1.A1.jpg"), "photo");
  }

  int sent(const char* route) { return int(service.requestsTo(QString::fromLatin1(route)).size()); }
};

// Every kind the outbox sends, refused by the service, is given up at once
// and kept with the service's own reason; sent again once the refusal is
// lifted it reaches the service once; refused again and discarded, it goes
// and no reason is left behind.
TEST_F(RefusedKindTest, EveryKindRefusedIsKeptWithItsReasonSentAgainOnceOrDiscarded) {
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    const QString reason = QStringLiteral("%1 refused here.").arg(QString::fromLatin1(kind.name));
    service.on("POST", QString::fromLatin1(kind.route), successResponse(false, reason));
    const std::int64_t id = kind.queue();
    runPass();
    runPass();
    EXPECT_EQ(item(id).status, OutgoingItemStatus::failed);
    EXPECT_EQ(sent(kind.route), 1) << "given up at once, not retried";
    const auto refused = run(db->getNotSentOutgoingItems().get());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0].itemId, id);
    EXPECT_EQ(refused[0].reason, reason);

    service.on("POST", QString::fromLatin1(kind.route), kind.accepted());
    EXPECT_EQ(run(sendNotSentAgain(*db, {id})), 1);
    EXPECT_TRUE(run(db->getNotSentOutgoingItems().get()).empty());
    runPass();
    runPass();
    EXPECT_EQ(item(id).status, OutgoingItemStatus::success);
    EXPECT_EQ(sent(kind.route), 2) << "sent again once";

    service.on("POST", QString::fromLatin1(kind.route), successResponse(false, reason));
    const std::int64_t again = kind.queue();
    runPass();
    ASSERT_EQ(item(again).status, OutgoingItemStatus::failed);
    EXPECT_EQ(run(discardNotSent(*db, {again})), 1);
    // Canceled, or gone with the lot or note the service never had.
    EXPECT_EQ(count("OutgoingItem", QStringLiteral("item_id = %1 AND status <> 3").arg(again)), 0);
    EXPECT_TRUE(run(db->getNotSentOutgoingItems().get()).empty());
    EXPECT_EQ(count("DbSetting", "name LIKE 'outbox_refusal:%'"), 0) << "no reason left behind";
    service.clearRecords();
  }
}

// A refusal is the service's "no" (a result that says no, or a status of
// 400 to 499 but 401, 408 and 429): given up at once with its message. A
// lost connection, a server fault or "try later" keeps the back-off.
TEST_F(RefusedKindTest, ARefusalIsGivenUpAtOnceAndAServerFaultKeepsTheBackOff) {
  struct Answer {
    const char* name;
    FakeResponse response;
    OutgoingItemStatus status;
    const char* reason;
  };
  const Answer answers[] = {
      {"result says no", successResponse(false, QStringLiteral("Drywall cannot be set before framing is complete.")),
       OutgoingItemStatus::failed, "Drywall cannot be set before framing is complete."},
      {"result says no without a reason", successResponse(false), OutgoingItemStatus::failed,
       "The service refused this change."},
      {"422 with a message", FakeResponse::json(R"({"message":"File type not allowed."})", 422),
       OutgoingItemStatus::failed, "File type not allowed."},
      {"400 without a body", FakeResponse::empty(400), OutgoingItemStatus::failed, "The service refused this change."},
      {"408", FakeResponse::empty(408), OutgoingItemStatus::pending, nullptr},
      {"429", FakeResponse::empty(429), OutgoingItemStatus::pending, nullptr},
      {"500", FakeResponse::json(R"({"message":"boom"})", 500), OutgoingItemStatus::pending, nullptr},
      {"503", FakeResponse::empty(503), OutgoingItemStatus::pending, nullptr},
  };
  for (const Answer& answer : answers) {
    SCOPED_TRACE(answer.name);
    service.on("POST", QStringLiteral("/jobsite/update"), answer.response);
    const std::int64_t id = queueUpdate(QStringLiteral("L1"));
    runPass();
    EXPECT_EQ(item(id).status, answer.status);
    const auto refused = run(db->getNotSentOutgoingItems().get());
    if (answer.reason) {
      ASSERT_EQ(refused.size(), 1);
      EXPECT_EQ(refused[0].reason, QString::fromUtf8(answer.reason));
    } else {
      EXPECT_TRUE(refused.empty());
      EXPECT_EQ(item(id).failureCount, 1);
    }
    exec(QStringLiteral("DELETE FROM OutgoingItem"));
    exec(QStringLiteral("DELETE FROM DbSetting WHERE name LIKE 'outbox_refusal:%'"));
  }
}

// A newer edit of a lot takes the place of what a given-up one would set:
// the refused field is no longer not sent, the given-up edit keeps only the
// fields the newer one leaves alone, and goes when none is left.
TEST_F(RefusedKindTest, ANewerEditTakesThePlaceOfTheRefusedField) {
  service.on("POST", QStringLiteral("/jobsite/update"), successResponse(false, QStringLiteral("No.")));
  JobSiteUpdate::Builder both;
  both.jobSiteIdExternal(QStringLiteral("L1")).framingStatus(FramingStatus::complete).hasFramingStatus(true);
  both.jobNumber(QStringLiteral("J-1")).hasJobNumber(true);
  const auto refused = queue(both.build(), QStringLiteral("L1"), EntityType::jobSite, OutgoingType::jobSiteUpdate);
  runPass();
  ASSERT_EQ(item(refused).status, OutgoingItemStatus::failed);

  const auto framing = queueUpdate(QStringLiteral("L1"), 50, FramingStatus::roof);
  auto left = serializers().fromText<JobSiteUpdate>(item(refused).data.toStdString());
  EXPECT_FALSE(left.hasFramingStatus().value_or(false));
  EXPECT_EQ(left.jobNumber(), QStringLiteral("J-1"));
  EXPECT_EQ(item(refused).status, OutgoingItemStatus::failed);

  JobSiteUpdate::Builder number;
  number.jobSiteIdExternal(QStringLiteral("L1")).jobNumber(QStringLiteral("J-2")).hasJobNumber(true);
  queue(number.build(), QStringLiteral("L1"), EntityType::jobSite, OutgoingType::jobSiteUpdate);
  EXPECT_EQ(item(refused).status, OutgoingItemStatus::canceled);
  EXPECT_TRUE(run(db->getNotSentOutgoingItems().get()).empty());
  EXPECT_EQ(item(framing).status, OutgoingItemStatus::pending);
}

}  // namespace
}  // namespace veltrix::test

namespace veltrix::test {
namespace {

// A photo depends on the change of its note that declared it, a creation
// or an edit: while the service has refused that change the photo waits,
// counted as held, instead of going to a service that has no such photo
// (it would answer "Attachment not found."); sent again, the change goes
// first and the photo follows, each once.
TEST_F(RefusedKindTest, APhotoWaitsForTheRefusedChangeOfItsNote) {
  struct Change {
    const char* name;
    const char* route;
    std::function<std::int64_t()> queue;
    FakeResponse accepted;
  };
  const Change changes[] = {
      {"note creation", "/jobsite/note/new",
       [this] {
         return queue(noteCreate(QStringLiteral("N1")), QStringLiteral("N1"), EntityType::jobSiteNote,
                      OutgoingType::jobSiteNoteCreate, QStringLiteral("N1"));
       },
       noteResult(QStringLiteral("N1"), QStringLiteral("L1"), QStringLiteral("first"))},
      {"note edit", "/jobsite/note/update",
       [this] {
         return queue(noteUpdate(QStringLiteral("N1")), QStringLiteral("N1"), EntityType::jobSiteNote,
                      OutgoingType::jobSiteNoteUpdate, QStringLiteral("N1"));
       },
       noteResult(QStringLiteral("N1"), QStringLiteral("L1"), QStringLiteral("edited"))},
  };
  const QString uploadRoute = QStringLiteral("/jobsite/note/attachment/upload");
  service.on("POST", uploadRoute, successResponse(true));
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const QString route = QString::fromLatin1(change.route);
    service.on("POST", route, successResponse(false, QStringLiteral("Not allowed.")));
    const auto note = change.queue();
    const auto upload = queueUpload(QStringLiteral("L1/N1.A1.jpg"));
    runPass();
    runPass();
    ASSERT_EQ(item(note).status, OutgoingItemStatus::failed);
    EXPECT_EQ(item(upload).status, OutgoingItemStatus::pending);
    EXPECT_EQ(item(upload).failureCount, 0);
    EXPECT_EQ(sent("/jobsite/note/attachment/upload"), 0);
    EXPECT_EQ(notSent(), (Reasons{{QStringLiteral("N1"), QStringLiteral("Not allowed.")}}))
        << "the photo's own refusal never joins the note's";
    // The top bar says it waits for its note, not that it is being uploaded.
    const auto held = run(db->getUploadCounts().getSingle());
    EXPECT_EQ(held.countHeld, 1);
    EXPECT_EQ(held.countQueued, 0);
    EXPECT_EQ(held.countRetry, 0);
    EXPECT_EQ(held.countNotSent, 0);

    service.on("POST", route, change.accepted);
    EXPECT_EQ(run(sendNotSentAgain(*db, {note})), 1);
    runPass();
    EXPECT_EQ(item(note).status, OutgoingItemStatus::success);
    EXPECT_EQ(item(upload).status, OutgoingItemStatus::success);
    const auto changeSent = service.requestsTo(route);
    const auto photoSent = service.requestsTo(uploadRoute);
    ASSERT_EQ(changeSent.size(), 2) << "refused once, then sent once";
    ASSERT_EQ(photoSent.size(), 1);
    EXPECT_LT(changeSent.back().index, photoSent.front().index) << "the note's change goes before its photo";
    service.clearRecords();
  }
}

}  // namespace
}  // namespace veltrix::test
