// The client against the sample stand-in that scripts/run starts: what the
// client sends is kept as the service keeps it and comes back in its
// answers and in the next sync, so a person trying the client sees the
// client's behaviour, not the stand-in's.

#include "support/sync_fixture.h"

#include "api/community_api.h"
#include "api/import_api.h"
#include "api/job_site_api.h"
#include "api/team_api.h"
#include "controllers/note_submitter.h"
#include "core/settings_store.h"
#include "database/app_paths.h"
#include "fake_service/sample_data.h"
#include "fake_service/sample_store.h"
#include "helpers/storage_extensions.h"
#include "model/community.h"
#include "model/community_update.h"
#include "model/community_update_result.h"
#include "model/csv_lot_import_results.h"
#include "model/job_site_create.h"
#include "model/job_site_result.h"
#include "model/job_site_update.h"
#include "model/team_result.h"
#include "model/team_user_result.h"
#include "outgoing_dispatcher/handlers.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <functional>
#include <memory>

#include <gmock/gmock.h>

namespace veltrix {
namespace {

using test::runTask;
using test::waitUntil;

class SampleWorldTest : public test::SyncServiceWorld {
 protected:
  // The order matters: the base class provides the service, session, database and sync used here,
  // the store is reset before it is served, and the session is opened before the first sync needs
  // it. Each test therefore starts with the sample world already in the local tables and an outbox
  // ready to run.
  void SetUp() override {
    SyncServiceWorld::SetUp();
    sample::SampleStore::reset();
    sample::serveSample(service);
    sample::openSession(*session->token, *sample::findUser(QStringLiteral("demo"), QStringLiteral("demo")));
    dispatcher = std::make_unique<OutgoingDispatcher>(*db, online);
    syncNow();
  }
  // The dispatcher works on the database of the base class, so it has to come to rest and be
  // destroyed before the base class tears its world down. The store is reset last of what belongs
  // to this class, when the outbox can no longer send anything to it.
  void TearDown() override {
    EXPECT_TRUE(waitUntil([this] { return dispatcher->isIdle(); }));
    settle();
    dispatcher.reset();
    sample::SampleStore::reset();
    SyncServiceWorld::TearDown();
  }
  void syncNow() { ASSERT_EQ(attemptFailure(*sync), "(no failure)"); }
  // A first sync again, as after the same user signs in anew.
  void syncAll() {
    // Without the stored time of the last sync the next one has no starting point and fetches
    // everything. The local rows are not cleared here; a test that wants to see a row come back
    // deletes it first.
    getStorageInstance().remove(SettingsKeys::kLastSyncServerTime);
    syncNow();
  }
  // Repeats passes because an item can wait for another, as a photo does for its note, and so
  // needs a later pass. The loop ends when no item has status 0. An item that was given up has
  // another status and does not hold it up, but one that waits behind a given-up item would make
  // this time out; sendWhatCanGo() is for that case.
  void sendOutbox() {
    ASSERT_TRUE(waitUntil([this] {
      runTask(dispatcher->executeOutgoingItems());
      return dispatcher->isIdle() && count("SELECT COUNT(*) FROM OutgoingItem WHERE status = 0") == 0;
    }));
  }
  // Writes a note of the lot with one photo, as the note composer does, and
  // gives the photo's file (empty when it could not be written).
  QString writeNoteWithPhoto(const QString& lot, const QString& noteId, const QString& photoId, const QString& text) {
    // Two paths come from the same identifiers: `path` is what the note's upload entry carries,
    // `file` is where the photo is written on this computer. They have to name the same photo, or
    // the upload would not find its bytes.
    const QString path = attachmentUploadPath(lot, noteId, photoId, QStringLiteral("jpg"));
    const QString file = db::getImagePath(lot, noteId, photoId, QStringLiteral("jpg"));
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    // Left before the note is submitted, so a failed write queues neither note nor photo. Callers
    // check for the empty result.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !photo.save(file, "jpg")) return {};
    NoteSubmitter note;
    note.jobSiteIdExternal = lot;
    note.category = NoteCategory::lot;
    note.jobSiteNoteIdExternal = noteId;
    note.content = text;
    note.uploads = {{photoId, path}};
    runTask(note.submitCreate({*db, *dispatcher, 1}));
    return file;
  }
  // Gives an empty string when there is no such lot, so a missing row fails a comparison instead
  // of crashing the test. The column name goes into the SQL as it stands.
  QString lotField(const QString& lot, const QString& column) {
    return texts(QStringLiteral("SELECT %1 FROM JobSite WHERE job_site_id_external = '%2'").arg(column, lot)).value(0);
  }

  // Declared before the dispatcher that is constructed with it, so it is also destroyed after it.
  Observable<bool> online{true};
  std::unique_ptr<OutgoingDispatcher> dispatcher;
};

// The pages list these by name: two of one name would read as a fault.
TEST_F(SampleWorldTest, NamesThePagesListAreEachUsedOnce) {
  struct Listed {
    const char* table;
    const char* name;
  };
  for (const Listed& listed : {Listed{"Market", "market_name"}, Listed{"Division", "division_name"},
                               Listed{"Team", "team_name"}, Listed{"Community", "community_name"}}) {
    // The query gives back just the names that occur more than once: with A, A and B it would
    // yield A. An empty list thus means that the names are distinct, and a failure shows which
    // ones are not. Both uses of %2 are filled by the one column name.
    EXPECT_EQ(texts(QStringLiteral("SELECT %2 FROM %1 GROUP BY %2 HAVING COUNT(*) > 1")
                        .arg(QLatin1String(listed.table), QLatin1String(listed.name))),
              QStringList())
        << listed.table;
  }
}

TEST_F(SampleWorldTest, ASecondEditOfALotKeepsTheFirst) {
  const QString lot = QStringLiteral("sample-lot-02");
  const JobSiteUpdate framing = JobSiteUpdateBuilder()
                                    .jobSiteIdExternal(lot)
                                    .framingStatus(FramingStatus::complete)
                                    .hasFramingStatus(true)
                                    .build();
  const JobSiteUpdate buyer =
      JobSiteUpdateBuilder().jobSiteIdExternal(lot).buyerName(QStringLiteral("Okafor")).hasBuyerName(true).build();
  // The first edit is delivered before the second is queued, so the service gets two separate
  // updates and has to join them itself.
  for (const JobSiteUpdate& edit : {framing, buyer}) {
    runTask(dispatcher->insertOutgoingItem(edit, lot, EntityType::jobSite, db::OutgoingType::jobSiteUpdate));
    sendOutbox();
  }
  // Run three times, since each state has another source: the local row after sending, the row
  // after a sync of the changes, and the row after a full sync, which shows what the service
  // itself holds.
  const auto expectBothEdits = [&] {
    EXPECT_EQ(lotField(lot, "framing_status"), QString::number(int(FramingStatus::complete)));
    EXPECT_EQ(lotField(lot, "buyer_name"), "Okafor");
    // What the edits left alone stays.
    EXPECT_EQ(lotField(lot, "job_address"), "103 Oak Ridge Dr");
  };
  expectBothEdits();
  syncNow();
  expectBothEdits();
  syncAll();
  expectBothEdits();
}

TEST_F(SampleWorldTest, ACommunitySaveChangesOnlyTheFieldsItNames) {
  // Willow Creek has a street, a zip code and product types.
  const CommunityUpdate city = CommunityUpdateBuilder()
                                   .communityId(13)
                                   .communityCity(QStringLiteral("Round Rock"))
                                   .hasCommunityCity(true)
                                   .build();
  // Goes straight to the API and not through the outbox, so the answer can be examined. It has to
  // carry the whole community, including the fields that the request left out.
  const auto answer = runTask(api->getCommunityApi().updateCommunity(city));
  ASSERT_TRUE(answer.data && answer.data->community());
  const veltrix::Community& saved = *answer.data->community();
  EXPECT_EQ(saved.communityCity(), QStringLiteral("Round Rock"));
  EXPECT_EQ(saved.communityStreet1(), QStringLiteral("400 Willow Creek Blvd"));
  EXPECT_EQ(saved.communityZip(), QStringLiteral("78701"));
  // ElementsAre also compares the order, which the stored list [1,2] below repeats.
  EXPECT_THAT(std::vector<ProductType>(saved.productTypes().begin(), saved.productTypes().end()),
              ::testing::ElementsAre(ProductType::cabinet, ProductType::tile));
  syncAll();
  // In SQL, joining with a null gives null, so a single lost field would spoil the whole text and
  // fail the comparison.
  EXPECT_EQ(texts("SELECT community_city || '|' || community_street1 || '|' || community_zip || '|' || product_types "
                  "FROM Community WHERE community_id = 13"),
            QStringList{QStringLiteral("Round Rock|400 Willow Creek Blvd|78701|[1,2]")});
}

TEST_F(SampleWorldTest, ANoteWrittenOfflineComesBackAsTheServicesOwnWithItsPhoto) {
  const QString lot = QStringLiteral("sample-lot-03");
  const QString file =
      writeNoteWithPhoto(lot, QStringLiteral("note-1"), QStringLiteral("photo-1"), QStringLiteral("Slab poured."));
  ASSERT_FALSE(file.isEmpty());
  sendOutbox();

  // Neither the note nor its photo waits any more: no pending clock.
  EXPECT_EQ(count("SELECT sync_status FROM JobSiteNote WHERE job_site_note_id_external = 'note-1'"),
            std::int64_t(SyncStatus::synced));
  EXPECT_EQ(count("SELECT upload_status FROM JobSiteNoteAttachment WHERE job_site_note_attachment_id_external = "
                  "'photo-1'"),
            std::int64_t(SyncStatus::synced));
  // A first sync, as on another computer, brings the note, its photo's
  // record and the photo itself.
  exec("DELETE FROM JobSiteNote WHERE job_site_note_id_external = 'note-1'");
  // The local row was deleted just above, so the text found afterwards can only have come from the
  // service.
  syncAll();
  EXPECT_EQ(texts("SELECT content FROM JobSiteNote WHERE job_site_note_id_external = 'note-1'"),
            QStringList{QStringLiteral("Slab poured.")});
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteNoteAttachment WHERE job_site_note_id_external = 'note-1'"), 1);
  // Fetches the raw bytes from the service rather than looking at the local file, which is still
  // there from writing the note and would prove nothing. The lambda is called on the spot to fill
  // in the options.
  const auto image = runTask(api->client().fetch([&] {
    api::RequestOptions options;
    options.path = QStringLiteral("/jobsite/note/attachment/photo-1");
    options.responseType = api::ResponseType::Bytes;
    return options;
  }()));
  // fromData() gives a null image for bytes it cannot decode, so this holds only if the service
  // returns a readable picture.
  EXPECT_FALSE(QImage::fromData(image.body).isNull());
}

// The service refuses a lot made offline whose identifier its community
// already holds (made on another computer, not yet synced here). Nothing of
// the lot is lost: it stays with its note and the note's photo, the note
// waits for it, and once its identifier is changed it goes out, followed by
// what waited.
TEST_F(SampleWorldTest, ARefusedLotKeepsItsNoteAndPhotoAndGoesOutOnceItsIdentifierIsChanged) {
  const QString lot = QStringLiteral("our-lot");
  // Community and builder are taken from a lot of the sample world, so that both creations refer
  // to existing ones and, sharing a community, clash over the identifier alone.
  const std::int64_t community = lotField(QStringLiteral("sample-lot-03"), QStringLiteral("community_id")).toLongLong();
  const std::int64_t builder = lotField(QStringLiteral("sample-lot-03"), QStringLiteral("account_id")).toLongLong();
  // Sent directly through the API with no sync afterwards: the service now holds identifier 77 in
  // this community while the local tables know nothing of it. The clash can therefore come to
  // light only when our lot is sent.
  const JobSiteCreate theirs = JobSiteCreateBuilder()
                                   .jobSiteIdExternal(QStringLiteral("their-lot"))
                                   .identifierMethod(IdentifierMethod::manual)
                                   .identifier(QStringLiteral("77"))
                                   .accountId(builder)
                                   .communityId(community)
                                   .build();
  const auto made = runTask(api->getJobSiteApi().newJobSite(theirs));
  ASSERT_TRUE(made.data && made.data->success());
  // Ours, made here with the same identifier, as the lot dialog stores it.
  exec(QStringLiteral("INSERT INTO JobSite (job_site_id_external, community_id, account_id, identifier, "
                      "identifier_method, sync_status, created_at, updated_at) VALUES ('%1', %2, %3, '77', %4, 0, "
                      "'2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')")
           .arg(lot)
           .arg(community)
           .arg(builder)
           .arg(int(IdentifierMethod::manual)));
  // The same creation with our lot's own id, so identifier 77 stays. It is queued with
  // shouldExecute false, ahead of the note and photo written next, which depend on this lot.
  runTask(dispatcher->insertOutgoingItem(theirs.rebuild([&](JobSiteCreateBuilder& b) { b.jobSiteIdExternal(lot); }),
                                         lot, EntityType::jobSite, db::OutgoingType::jobSiteCreate,
                                         {.shouldExecute = false}));
  const QString file =
      writeNoteWithPhoto(lot, QStringLiteral("note-9"), QStringLiteral("photo-9"), QStringLiteral("Forms set."));
  ASSERT_FALSE(file.isEmpty());

  // Picks out the lot's creation by type and entity, because later steps also queue an update for
  // the same lot.
  const QString creationState =
      QStringLiteral("SELECT status FROM OutgoingItem WHERE outgoing_type = %1 AND entity_id = '%2'")
          .arg(db::positionOf(db::OutgoingType::jobSiteCreate))
          .arg(lot);
  // sendOutbox() would not do here: the note and photo stay at status 0 while their lot is
  // refused. The loop waits for the creation to be marked as failed instead.
  ASSERT_TRUE(waitUntil([&] {
    runTask(dispatcher->executeOutgoingItems());
    return dispatcher->isIdle() && count(creationState) == db::positionOf(db::OutgoingItemStatus::failed);
  }));
  // One more pass after the failure. The counts below show that it neither sends the refused lot
  // again nor lets the note or photo go ahead of it.
  runTask(dispatcher->executeOutgoingItems());
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/new")).size(), 2) << "theirs, and ours refused once";
  EXPECT_TRUE(service.requestsTo(QStringLiteral("/jobsite/note/new")).isEmpty()) << "the note waits for its lot";
  EXPECT_TRUE(service.requestsTo(QStringLiteral("/jobsite/note/attachment/upload")).isEmpty());
  EXPECT_EQ(lotField(lot, QStringLiteral("sync_status")), QString::number(int(SyncStatus::failed)));
  const auto refusals = runTask(db->getNotSentOutgoingItems().get());
  ASSERT_EQ(refusals.size(), 1);
  EXPECT_EQ(refusals[0].entityId, lot);
  EXPECT_EQ(refusals[0].reason, QStringLiteral("A lot with this identifier already exists."));
  EXPECT_EQ(texts("SELECT content FROM JobSiteNote WHERE job_site_note_id_external = 'note-9'"),
            QStringList{QStringLiteral("Forms set.")});
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteNoteAttachment WHERE job_site_note_attachment_id_external = 'photo-9'"),
            1);
  EXPECT_TRUE(QFile::exists(file));
  // Leaving out the lot's own entity keeps the creation out of the count. The two rows left are
  // the note's creation and the photo's upload, still at status 0 and with no failure held against
  // them, so that waiting does not use up their attempts.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OutgoingItem WHERE entity_id <> '%1' AND status = 0 AND "
                                 "failure_count = 0")
                      .arg(lot)),
            2)
      << "the note and its photo wait, uncounted";

  // The user changes the identifier on the lot's page and sends the lot again.
  const JobSiteUpdate renamed = JobSiteUpdateBuilder()
                                    .jobSiteIdExternal(lot)
                                    .identifierMethod(IdentifierMethod::manual)
                                    .hasIdentifierMethod(true)
                                    .identifier(QStringLiteral("78"))
                                    .hasIdentifier(true)
                                    .build();
  // The new identifier has to be in the outbox before the lot goes out again. Sent without it, the
  // creation would carry 77 once more and be refused as before.
  runTask(dispatcher->insertOutgoingItem(renamed, lot, EntityType::jobSite, db::OutgoingType::jobSiteUpdate,
                                         {.shouldExecute = false}));
  // Puts the given-up creation back among the waiting items and tells whether there was one.
  // Nothing is sent until sendOutbox(), which also delivers the note and photo that waited.
  ASSERT_TRUE(runTask(requeueGivenUpLot(*db, lot)));
  sendOutbox();
  // Status 1 marks a sent item, so this rules out both items still waiting and items given up.
  EXPECT_EQ(count("SELECT COUNT(*) FROM OutgoingItem WHERE status <> 1"), 0);
  EXPECT_TRUE(runTask(db->getNotSentOutgoingItems().get()).empty());
  EXPECT_EQ(count("SELECT upload_status FROM JobSiteNoteAttachment WHERE job_site_note_attachment_id_external = "
                  "'photo-9'"),
            std::int64_t(SyncStatus::synced));
  // After a full sync the two lots stand side by side, ours as 78 and theirs as 77, which shows
  // that changing ours did not touch the other one. The note is still tied to our lot.
  syncAll();
  EXPECT_EQ(lotField(lot, QStringLiteral("identifier")), QStringLiteral("78"));
  EXPECT_EQ(lotField(lot, QStringLiteral("sync_status")), QString::number(int(SyncStatus::synced)));
  EXPECT_EQ(lotField(QStringLiteral("their-lot"), QStringLiteral("identifier")), QStringLiteral("77"));
  EXPECT_EQ(texts("SELECT job_site_id_external || '|' || content FROM JobSiteNote WHERE job_site_note_id_external = "
                  "'note-9'"),
            QStringList{QStringLiteral("our-lot|Forms set.")});
}

TEST_F(SampleWorldTest, TheLotImportChecksTheFileAndKeepsTheLotsItImports) {
  // Writes the text to a file and sends it either to be checked or to be imported. The answer's
  // data is dereferenced without a test, so the service has to answer with results even when it
  // refuses the file.
  const auto upload = [&](const QByteArray& csv, bool importing) {
    const QString file = tempFile(QStringLiteral("lots.csv"));
    QFile out(file);
    // Truncated so that nothing of an earlier, longer file can remain behind a shorter one, should
    // the name give the same path again.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(csv);
    // Closing flushes what was written; the upload reads the file by its path and could otherwise
    // find it incomplete.
    out.close();
    auto endpoint = api->getImportApi();
    return *runTask(importing ? endpoint.importLotsCsv(file) : endpoint.validateLotsCsv(file)).data;
  };
  // Each entry breaks one rule and names the message expected for it. In the last one the header
  // has three columns and the row two, hence "2 fields, not 3". Only the first error of an answer
  // is compared.
  const struct {
    const char* name;
    QByteArray csv;
    const char* error;
  } refused[] = {
      {"not a lot file", "hello world\n", "The header row must be that of an import template."},
      {"a header alone", "community,builder,lot,block\n", "The file has no lots."},
      {"an unknown community", "community,builder,lot,block\nNowhere,Acme Homes,4,A\n",
       "Unknown community \"Nowhere\"."},
      {"a row without its lot", "community,builder,lot,block\nOak Ridge,Acme Homes,,A\n", "Missing lot."},
      {"a short row", "community,builder,address\nOak Ridge,Acme Homes\n", "The row has 2 fields, not 3."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const CsvLotImportResults answer = upload(c.csv, true);
    EXPECT_FALSE(answer.success());
    ASSERT_TRUE(answer.validationErrors() && !answer.validationErrors()->empty());
    EXPECT_EQ((*answer.validationErrors())[0].message(), QString::fromUtf8(c.error));
  }
  // Valid in less tidy ways: capitalised headings, a quoted community and an empty block at the
  // end of a row. Lot 41 with block C becomes identifier "41-C", while lot 42 without a block
  // becomes plain "42".
  const QByteArray good =
      "Community,Builder,Lot,Block\nOak Ridge,Acme Homes,41,C\n\"Riverbend\",Cedar Crest Homes,42,\n";
  // Checks the file without importing it. The query at the end finds exactly two imported lots, so
  // this step must not have stored any of its own.
  EXPECT_TRUE(upload(good, false).success());
  const CsvLotImportResults imported = upload(good, true);
  ASSERT_TRUE(imported.success());
  ASSERT_TRUE(imported.jobSites());
  EXPECT_EQ(imported.jobSites()->size(), 2u);
  syncAll();
  EXPECT_EQ(texts("SELECT identifier FROM JobSite WHERE job_site_id_external LIKE 'import-%' ORDER BY identifier"),
            (QStringList{QStringLiteral("41-C"), QStringLiteral("42")}));
}

// What the client deletes stays deleted: the next sync lists it among the
// deleted rows, and a first sync no longer carries it. A team made and
// deleted here leaves the sample world's own teams as they were.
TEST_F(SampleWorldTest, WhatTheClientDeletesStaysDeletedInTheNextSyncs) {
  auto teams = api->getTeamApi();
  const auto made = runTask(teams.createTeam(1, 1, QStringLiteral("Night Crew")));
  ASSERT_TRUE(made.data && made.data->team());
  const std::int64_t team = made.data->team()->teamId();
  const auto member = runTask(teams.addTeamUser(team, AssignmentRole::field, 201));
  ASSERT_TRUE(member.data && member.data->teamUser());
  // The team and its member were made through the API, so this sync is what brings them into the
  // local tables.
  syncNow();
  const auto here = [&](const char* table, const QString& where) {
    return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(table), where));
  };
  ASSERT_EQ(here("Team", QStringLiteral("team_id = %1").arg(team)), 1);
  ASSERT_EQ(here("TeamUser", QStringLiteral("team_id = %1").arg(team)), 1);

  struct Gone {
    const char* table;
    QString where;
  };
  // The first three rows belong to the sample world; the last two were made above. Each condition
  // is used twice, to find the row before the deletion and to miss it afterwards.
  const std::vector<Gone> deleted{
      {"JobSite", QStringLiteral("job_site_id_external = 'sample-lot-05'")},
      {"JobSiteNote", QStringLiteral("job_site_note_id_external = 'sample-note-3'")},
      {"CommunityAlias", QStringLiteral("community_alias_id = 2")},
      {"Team", QStringLiteral("team_id = %1").arg(team)},
      {"TeamUser", QStringLiteral("team_id = %1").arg(team)},
  };
  // Without this check a mistyped table or id would count as deleted from the start and the test
  // would pass for nothing.
  for (const Gone& g : deleted) ASSERT_EQ(here(g.table, g.where), 1) << g.table;
  auto lots = api->getJobSiteApi();
  runTask(lots.deleteJobSite(QStringLiteral("sample-lot-05")));
  runTask(lots.deleteJobSiteNote(QStringLiteral("sample-note-3")));
  runTask(api->getCommunityApi().deleteCommunityAlias(2));
  // No call removes the member. Its row is still expected to go, so deleting a team has to take
  // its members along and report them in the next sync.
  runTask(teams.deleteTeam(team));
  const auto expectGone = [&] {
    for (const Gone& g : deleted) EXPECT_EQ(here(g.table, g.where), 0) << g.table;
    // Only what was deleted.
    EXPECT_EQ(here("JobSite", QStringLiteral("job_site_id_external = 'sample-lot-04'")), 1);
    EXPECT_EQ(here("CommunityAlias", QStringLiteral("community_alias_id = 1")), 1);
  };
  syncNow();
  expectGone();
  syncAll();
  expectGone();
}

// One kind of change the outbox sends: the route the stand-in refuses, the
// user's change (`round` tells one from the next), what the user sees of it
// while it is not sent, what a change at the service meanwhile does, and
// what a discard brings back.
struct RefusedKind {
  // Also goes into the refusal text, so that each kind has a reason of its own: "lot edit" gives
  // "The lot edit was refused."
  const char* name;
  const char* route;
  std::function<void(int round)> change;
  // Called several times in a round, before and after the syncs, so it may look but must not
  // change anything.
  std::function<void(int round)> expectKept;
  // Left null by the kinds that have no such change to make; the test asks before it calls.
  std::function<void(int round)> changeAtTheService;
  std::function<void(int round)> expectDiscarded;
};

// Adds what the table of refused changes needs: queries on notes and rows, the one given-up item,
// and passes that stop while something still waits. kinds() describes the changes, and the test
// below takes every one of them through the same two rounds.
class RefusedKindWorldTest : public SampleWorldTest {
 protected:
  // Notes of the service without photos, in a fixed order.
  QStringList plainNotes() {
    // The order matters because kinds() picks notes by position: 0 for the edits, 1 and 2 for the
    // deletions. At least three such notes must exist in the sample world.
    return texts(
        "SELECT job_site_note_id_external FROM JobSiteNote AS n WHERE sync_status = 1 AND NOT EXISTS (SELECT 1 FROM "
        "JobSiteNoteAttachment AS a WHERE a.job_site_note_id_external = n.job_site_note_id_external) "
        "ORDER BY job_site_note_id_external");
  }
  QString noteText(const QString& note) { return noteField(note, "content"); }
  QString noteField(const QString& note, const char* column) {
    return texts(QStringLiteral("SELECT %1 FROM JobSiteNote WHERE job_site_note_id_external = '%2'")
                     .arg(QLatin1String(column), note))
        .value(0);
  }
  std::int64_t rows(const char* table, const QString& where) {
    return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(table), where));
  }
  // The given-up item of this round's change: the only one.
  db::NotSentItem refused() {
    // A second given-up item means that an earlier kind left something behind. With none, an empty
    // item is returned so that the caller's comparisons fail without reading past the end.
    const auto items = runTask(db->getNotSentOutgoingItems().get());
    EXPECT_EQ(items.size(), 1u);
    return items.empty() ? db::NotSentItem{} : items.front();
  }
  // A few passes, each to its end: what can go now goes, and what waits for
  // a given-up change stays.
  void sendWhatCanGo() {
    // A fixed number of passes, since there is no empty outbox to wait for here. More than one is
    // needed for chains: the photo's note has to be sent before its upload can be tried and
    // refused.
    for (int pass = 0; pass < 3; ++pass) {
      runTask(dispatcher->executeOutgoingItems());
      ASSERT_TRUE(waitUntil([this] { return dispatcher->isIdle(); }));
    }
  }
  NoteServices noteServices() { return {*db, *dispatcher, 1}; }

  std::vector<RefusedKind> kinds() {
    const QString lot = QStringLiteral("sample-lot-02");
    // Read once, before any kind runs, so that later deletions do not shift the positions. The
    // three values are shared pointers because the lambdas outlive this function and pass values
    // to each other: `change` notes what was there, and the expectations read it later.
    const auto notes = std::make_shared<QStringList>(plainNotes());
    const auto before = std::make_shared<QString>();
    const auto emailBefore = std::make_shared<QString>();
    return {
        {"lot edit", "/jobsite/update",
         [this, lot, before](int round) {
           *before = lotField(lot, QStringLiteral("buyer_name"));
           const JobSiteUpdate buyer = JobSiteUpdateBuilder()
                                           .jobSiteIdExternal(lot)
                                           .buyerName(QStringLiteral("Okafor %1").arg(round))
                                           .hasBuyerName(true)
                                           .build();
           runTask(dispatcher->insertOutgoingItem(buyer, lot, EntityType::jobSite, db::OutgoingType::jobSiteUpdate,
                                                  {.shouldExecute = false}));
         },
         [this, lot, before](int round) {
           // Kept as the user's edit, laid over the service's lot.
           EXPECT_TRUE(refused().data.contains(QStringLiteral("Okafor %1").arg(round)));
           // The row in the table keeps the service's value, while the user's one is found in the
           // waiting item's data.
           EXPECT_EQ(lotField(lot, QStringLiteral("buyer_name")), *before);
         },
         [lot, before](int) {
           // Works on a copy of the service's record and puts it back changed, without going
           // through a route. `before` is then moved on to the new text, because that is the value
           // the next sync brings and a discard has to leave in place.
           auto record = *sample::SampleStore::world().find("job_sites", lot.toStdString());
           record["buyer_name"] = "Changed at the service";
           sample::SampleStore::world().keep("job_sites", record);
           *before = QStringLiteral("Changed at the service");
         },
         [this, lot, before](int) { EXPECT_EQ(lotField(lot, QStringLiteral("buyer_name")), *before); }},
        {"lot creation", "/jobsite/new",
         [this](int round) {
           // Id and identifier follow the round, giving refused-lot-1 with 91 and refused-lot-2
           // with 92. The first lot reaches the service in the end, so a second one with the same
           // identifier would be refused for the clash and not for the reason under test.
           const QString id = QStringLiteral("refused-lot-%1").arg(round);
           const std::int64_t community = lotField(QStringLiteral("sample-lot-03"), "community_id").toLongLong();
           const std::int64_t builder = lotField(QStringLiteral("sample-lot-03"), "account_id").toLongLong();
           exec(QStringLiteral("INSERT INTO JobSite (job_site_id_external, community_id, account_id, identifier, "
                               "identifier_method, sync_status, created_at, updated_at) VALUES ('%1', %2, %3, '9%4', "
                               "%5, 0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')")
                    .arg(id)
                    .arg(community)
                    .arg(builder)
                    .arg(round)
                    .arg(int(IdentifierMethod::manual)));
           const JobSiteCreate create = JobSiteCreateBuilder()
                                            .jobSiteIdExternal(id)
                                            .identifierMethod(IdentifierMethod::manual)
                                            .identifier(QStringLiteral("9%1").arg(round))
                                            .accountId(builder)
                                            .communityId(community)
                                            .build();
           runTask(dispatcher->insertOutgoingItem(create, id, EntityType::jobSite, db::OutgoingType::jobSiteCreate,
                                                  {.shouldExecute = false}));
         },
         [this](int round) {
           EXPECT_EQ(lotField(QStringLiteral("refused-lot-%1").arg(round), QStringLiteral("sync_status")),
                     QString::number(int(SyncStatus::failed)));
         },
         nullptr,
         [this](int round) {
           EXPECT_EQ(rows("JobSite", QStringLiteral("job_site_id_external = 'refused-lot-%1'").arg(round)), 0)
               << "the service never had it";
         }},
        {"note creation", "/jobsite/note/new",
         [this, lot](int round) {
           NoteSubmitter note{lot,
                              NoteCategory::lot,
                              QStringLiteral("refused-note-%1").arg(round),
                              QStringLiteral("Refused note %1").arg(round),
                              {}};
           runTask(note.submitCreate(noteServices()));
         },
         [this](int round) {
           const QString note = QStringLiteral("refused-note-%1").arg(round);
           EXPECT_EQ(noteText(note), QStringLiteral("Refused note %1").arg(round));
           EXPECT_EQ(
               rows("JobSiteNote", QStringLiteral("job_site_note_id_external = '%1' AND send_status = 2").arg(note)),
               1);
         },
         nullptr,
         [this](int round) {
           EXPECT_EQ(rows("JobSiteNote", QStringLiteral("job_site_note_id_external = 'refused-note-%1'").arg(round)), 0)
               << "the service never had it";
         }},
        // The second edit also makes the note an e-mail note.
        {"note edit", "/jobsite/note/update",
         [this, notes, before, emailBefore](int round) {
           // Read anew in each round, as the first edit is delivered in the end and becomes the
           // service's value for the second.
           const QString note = notes->value(0);
           *before = noteText(note);
           *emailBefore = noteField(note, "is_email_note");
           // The submitter needs the lot that the note belongs to, and the notes were picked
           // without regard to it.
           const QString itsLot = noteField(note, "job_site_id_external");
           NoteSubmitter edit{.jobSiteIdExternal = itsLot,
                              .category = NoteCategory::lot,
                              .jobSiteNoteIdExternal = note,
                              .content = QStringLiteral("Edited %1").arg(round),
                              .isEmailNote = round == 2};
           runTask(edit.submitUpdate(noteServices()));
         },
         [this, notes](int round) {
           EXPECT_EQ(noteText(notes->value(0)), QStringLiteral("Edited %1").arg(round));
           EXPECT_EQ(noteField(notes->value(0), "is_email_note"), QString::number(round == 2 ? 1 : 0))
               << "the user's choice";
         },
         [notes, before](int) {
           // Changes the text alone. The e-mail choice at the service stays as it was, which is
           // why a discard brings back this text together with the earlier choice.
           auto record = *sample::SampleStore::world().find("job_site_notes", notes->value(0).toStdString());
           record["content"] = "Changed at the service";
           sample::SampleStore::world().keep("job_site_notes", record);
           *before = QStringLiteral("Changed at the service");
         },
         [this, notes, before, emailBefore](int) {
           EXPECT_EQ(noteText(notes->value(0)), *before);
           EXPECT_EQ(noteField(notes->value(0), "is_email_note"), *emailBefore) << "the service's choice";
         }},
        {"note deletion", "/jobsite/note/delete",
         [this, notes](int round) { runTask(deleteNote(noteServices(), notes->value(round))); },
         [this, notes](int round) {
           // A refused deletion must not keep the note hidden: the pending mark is cleared while
           // the deletion itself stays in the list of changes not sent.
           EXPECT_EQ(rows("JobSiteNote", QStringLiteral("job_site_note_id_external = '%1' AND is_pending_delete = 0")
                                             .arg(notes->value(round))),
                     1)
               << "shown again";
         },
         nullptr,
         [this, notes](int round) {
           EXPECT_EQ(rows("JobSiteNote", QStringLiteral("job_site_note_id_external = '%1' AND is_pending_delete = 0")
                                             .arg(notes->value(round))),
                     1);
         }},
        {"photo upload", "/jobsite/note/attachment/upload",
         [this, lot](int round) {
           // Only the upload route is refused, so the note itself is delivered and the photo is
           // the one item given up.
           ASSERT_FALSE(writeNoteWithPhoto(lot, QStringLiteral("photo-note-%1").arg(round),
                                           QStringLiteral("photo-%1").arg(round), QStringLiteral("Forms set."))
                            .isEmpty());
         },
         [this, lot](int round) {
           const QString note = QStringLiteral("photo-note-%1").arg(round);
           // The photo's own record must repeat the reason given in the list of changes not sent,
           // and its file must still be there to be sent again.
           const auto photos = runTask(db->getJobSiteNoteAttachments(note).get());
           ASSERT_EQ(photos.size(), 1u);
           EXPECT_EQ(photos[0].uploadRefusal, refused().reason) << "its tile says why";
           EXPECT_TRUE(QFile::exists(
               db::getImagePath(lot, note, QStringLiteral("photo-%1").arg(round), QStringLiteral("jpg"))));
         },
         nullptr,
         [this](int round) {
           // A discard takes the photo off the note and records it in RemovedAttachment; the file
           // is not expected to be gone yet.
           const QString photo = QStringLiteral("photo-%1").arg(round);
           EXPECT_EQ(
               rows("JobSiteNoteAttachment", QStringLiteral("job_site_note_attachment_id_external = '%1'").arg(photo)),
               0);
           EXPECT_EQ(
               rows("RemovedAttachment", QStringLiteral("job_site_note_attachment_id_external = '%1'").arg(photo)), 1)
               << "its files are left to the cleanup";
         }},
    };
  }
};

// Every kind of change, refused by the stand-in, stays where the user made
// it with the service's own reason, through a delta and a full sync (also
// when the service changed the same thing meanwhile); sent again once the
// refusal is lifted it reaches the service once; refused again and
// discarded, the service's value is back.
TEST_F(RefusedKindWorldTest, EveryKindRefusedIsKeptWithItsReasonSentAgainOnceOrDiscarded) {
  // The kinds share one world and run in turn, so each has to leave the outbox empty and its route
  // open for the next. Round 1 ends with the change sent again, round 2 with it discarded.
  for (const RefusedKind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    const QString route = QString::fromLatin1(kind.route);
    const QString reason = QStringLiteral("The %1 was refused.").arg(QString::fromLatin1(kind.name));
    // Counts requests to the route, refused ones included. The service keeps counting through the
    // whole test, so the checks compare with the number before the change.
    const auto sent = [&] { return service.requestsTo(route).size(); };
    // In force before the change is made, as some changes may be sent as soon as they are
    // submitted.
    sample::refuseRoute(route, reason);
    const auto sentBefore = sent();
    kind.change(1);
    sendWhatCanGo();
    EXPECT_EQ(sent(), sentBefore + 1) << "given up at once, not retried";
    const db::NotSentItem item = refused();
    EXPECT_EQ(item.reason, reason);
    kind.expectKept(1);
    if (kind.changeAtTheService) kind.changeAtTheService(1);
    syncNow();
    kind.expectKept(1);
    syncAll();
    kind.expectKept(1);
    EXPECT_EQ(refused().reason, reason) << "the reason outlives a full sync";

    // Lifted before the item is put back, or the next pass would be refused again.
    sample::liftRefusal(route);
    EXPECT_EQ(runTask(sendNotSentAgain(*db, {item.itemId})), 1);
    sendOutbox();
    // One refused request and one accepted one make two; a third would mean that the service got
    // the change twice.
    EXPECT_EQ(sent(), sentBefore + 2) << "sent again once";
    EXPECT_TRUE(runTask(db->getNotSentOutgoingItems().get()).empty());

    sample::refuseRoute(route, reason);
    kind.change(2);
    sendWhatCanGo();
    const db::NotSentItem again = refused();
    kind.expectKept(2);
    if (kind.changeAtTheService) kind.changeAtTheService(2);
    syncNow();
    kind.expectKept(2);
    // Discarded while the route is still refused. No sync comes between this and the expectations,
    // so the service's value has to be restored from what the client holds itself.
    EXPECT_EQ(runTask(discardNotSent(*db, {again.itemId})), 1);
    kind.expectDiscarded(2);
    EXPECT_TRUE(runTask(db->getNotSentOutgoingItems().get()).empty());
    // Looks for settings kept alongside a refused change, by the start of their names. Any left
    // over would outlive the change they belong to.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DbSetting WHERE name LIKE 'outbox_refusal:%' OR name LIKE "
                    "'note_service_%'"),
              0)
        << "nothing of it left behind";
    sample::liftRefusal(route);
    sendOutbox();
    syncNow();
    // A failed ASSERT in a helper or lambda leaves just that function, so the loop asks for
    // itself. Going on would run the next kind on an outbox that may still hold this one's item,
    // and bury the first failure under others.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace veltrix
