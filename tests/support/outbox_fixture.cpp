/*
 * Wires an OutgoingDispatcher to a fake service and a database, and gives tests the steps to drive
 * it. SetUp registers the session, API client and database in the locator before it builds the
 * dispatcher; TearDown waits for the dispatcher to be idle, then takes them away. A test queues
 * items without running them, adjusts their rows by SQL, calls runPass and reads the rows back.
 * The result helpers build the JSON bodies the service can answer with.
 */
#include "support/outbox_fixture.h"

#include "core/service_locator.h"
#include "database/app_paths.h"
#include "model/job_site.h"
#include "model/job_site_note.h"
#include "model/job_site_note_result.h"
#include "model/job_site_result.h"
#include "model/serializers.h"
#include "model/success_response.h"

#include <nlohmann/json.hpp>

namespace veltrix::test {

void OutboxTest::SetUp() {
  AppDbTest::SetUp();
  // The service has to be running before useApiAt below is given its address.
  ASSERT_TRUE(service.start());
  session->token = QStringLiteral("token-1");
  locator().add<api::ApiSession>(session);
  useApiAt(service.baseUrl());
  runTask(db::AppPaths::initAt(tempPath()));
  // The fixture owns the database; the locator only lends it.
  locator().add<db::AppDb>(std::shared_ptr<db::AppDb>(db.get(), [](db::AppDb*) {}));
  dispatcher = std::make_unique<OutgoingDispatcher>(*db, online);
}

void OutboxTest::TearDown() {
  // Workers and the local writes they started must end before their services go.
  EXPECT_TRUE(waitUntil([this] { return dispatcher->isIdle(); }));
  letDatabaseCatchUp();
  dispatcher.reset();
  locator().remove<db::AppDb>();
  locator().remove<api::VeltrixApi>();
  locator().remove<api::ApiSession>();
  db::AppPaths::resetForTests();
}

// The address reaches the client through VELTRIX_API_URL, so the variable is set only around
// getAppApi() and does not linger for later code in the process. The old client is removed first,
// so a call in the middle of a test replaces it.
void OutboxTest::useApiAt(const QString& baseUrl) {
  locator().remove<api::VeltrixApi>();
  qputenv("VELTRIX_API_URL", baseUrl.toUtf8());
  api = api::getAppApi();
  qunsetenv("VELTRIX_API_URL");
  locator().add<api::VeltrixApi>(api);
}

std::vector<db::OutgoingItemData> OutboxTest::items() {
  return run(db->outgoingItem().select({}, {}, QStringLiteral("item_id")).get());
}

db::OutgoingItemData OutboxTest::item(std::int64_t itemId) {
  return run(db->outgoingItem().select(QStringLiteral("item_id = ?1"), {itemId}).getSingle());
}

// Clears the cutoff instead of moving it to a past time, so the result does not depend on the
// clock; the failure count stays as it was.
void OutboxTest::makeDue(std::int64_t itemId) {
  exec(QStringLiteral("UPDATE OutgoingItem SET expires_retry_cutoff = NULL WHERE item_id = ?1"), {itemId});
}

// Writes the count straight into the row, so a test can start from five failures without running
// five failing passes.
void OutboxTest::setFailureCount(std::int64_t itemId, std::int64_t count) {
  exec(QStringLiteral("UPDATE OutgoingItem SET failure_count = ?1 WHERE item_id = ?2"), {count, itemId});
}

JobSiteUpdate OutboxTest::framingUpdate(const QString& lotId, FramingStatus status) {
  JobSiteUpdate::Builder b;
  b.jobSiteIdExternal(lotId);
  b.framingStatus(status);
  b.hasFramingStatus(true);
  return b.build();
}

// With shouldExecute false the item waits until the test calls runPass. The id comes from a fresh
// read of the table, so it is this item's only if nothing else queues one in between.
std::int64_t OutboxTest::queueUpdate(const QString& lotId, std::int64_t priority, FramingStatus status) {
  run(dispatcher->insertOutgoingItem(framingUpdate(lotId, status), lotId, EntityType::jobSite,
                                     db::OutgoingType::jobSiteUpdate, {.priority = priority, .shouldExecute = false}));
  return lastItemId();
}

std::int64_t OutboxTest::lastItemId() {
  const auto all = items();
  // items() sorts by item_id, so the last row has the highest id; an empty outbox gives 0.
  return all.empty() ? 0 : all.back().itemId;
}

// Workers may outlast the pass itself, hence the idle wait after it. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void OutboxTest::runPass() {
  run(dispatcher->executeOutgoingItems());
  ASSERT_TRUE(waitUntil([this] { return dispatcher->isIdle(); }));
}

namespace {
Timestamp at(std::int64_t seconds) { return Timestamp::fromUnixSeconds(seconds, true); }
}  // namespace

void OutboxTest::addLot(const QString& lotId, SyncStatus syncStatus, const QString& identifier) {
  auto row = lot(lotId, 10, 100, identifier);
  row.syncStatus = syncStatus;
  AppDbTest::addLot(row);
}

void OutboxTest::addNote(const QString& noteId, const QString& lotId, SyncStatus syncStatus, const QString& content) {
  auto row = note(noteId, lotId);
  row.syncStatus = syncStatus;
  row.content = std::optional<QString>(content);
  AppDbTest::addNote(row);
}

// Community 10 and account 100 match the rows addLot stores, and noteResult uses the same internal
// id 900, so a note answer belongs to this lot.
JobSite OutboxTest::serviceLot(const QString& lotId, FramingStatus framing, const QString& identifier) {
  JobSite::Builder b;
  b.jobSiteId(900);
  b.jobSiteIdExternal(lotId);
  b.communityId(10);
  b.accountId(100);
  b.identifier(identifier);
  b.identifierMethod(IdentifierMethod::manual);
  b.sourceType(JobSiteSource::manual);
  b.foundationStatus(FoundationStatus::complete);
  b.framingStatus(framing);
  b.preinspectionStatus(PreinspectionStatus::none);
  b.mechanicalStatus(MechanicalStatus::none);
  b.drywallStatus(DrywallStatus::none);
  b.hvacStatus(false);
  b.cabinetStatus(ProductStatus::none);
  b.tileStatus(ProductStatus::none);
  b.countertopStatus(ProductStatus::none);
  b.backsplashStatus(ProductStatus::none);
  b.lvtLvpStatus(ProductStatus::none);
  b.sheetVinylStatus(ProductStatus::none);
  b.woodStatus(ProductStatus::none);
  b.carpetStatus(ProductStatus::none);
  b.createdAt(at(1000));
  b.createdBy(1);
  b.updatedAt(at(3000));
  b.updatedBy(1);
  return b.build();
}

namespace {
FakeResponse objectAnswer(nlohmann::ordered_json body) {
  return FakeResponse::json(QByteArray::fromStdString(body.dump()));
}
}  // namespace

// The lot and the success flag are independent, so a test can also answer success without a lot,
// or a refusal that carries one.
FakeResponse OutboxTest::lotResult(const std::optional<JobSite>& lot, bool success, const QString& message) {
  JobSiteResult::Builder b;
  if (lot) b.jobSite(*lot);
  b.success(success);
  b.message(message);
  return objectAnswer(standardSerializers().toJson(b.build()));
}

FakeResponse OutboxTest::noteResult(const QString& noteId, const QString& lotId, const QString& content, bool success,
                                    const QString& message, NoteCategory category) {
  JobSiteNote::Builder note;
  note.jobSiteNoteId(500);
  note.jobSiteNoteIdExternal(noteId);
  note.jobSiteId(900);
  note.noteType(NoteType::text);
  note.isEmailNote(false);
  note.category(category);
  note.content(content);
  note.createdAt(at(1000));
  note.createdBy(1);
  note.updatedAt(at(4000));
  note.updatedBy(1);
  note.jobSiteIdExternal(lotId);
  note.isEdited(false);
  JobSiteNoteResult::Builder b;
  // A failed answer leaves the note out, although the builder above was filled.
  if (success) b.jobSiteNote(note.build());
  b.success(success);
  b.message(message);
  return objectAnswer(standardSerializers().toJson(b.build()));
}

FakeResponse OutboxTest::successResponse(bool success, const QString& message) {
  SuccessResponse::Builder b;
  b.success(success);
  b.message(message);
  return objectAnswer(standardSerializers().toJson(b.build()));
}

}  // namespace veltrix::test
