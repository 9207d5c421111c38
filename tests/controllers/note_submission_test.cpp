// Writing, editing and deleting notes over a real database file, with the
// outbox talking to the stand-in service on loopback: the rows and items a
// submission writes, files moved from staging into the store, the order in
// which the service receives them, and the all-or-nothing writes.

#include "controllers/note_edit_controller.h"
#include "controllers/note_submitter.h"
#include "controllers/photo_pipeline.h"
#include "core/disk_full.h"
#include "core/owner_only.h"

#include "database/app_paths.h"
#include "model/job_site_note_create.h"
#include "support/outbox_fixture.h"
#include "support/photo_samples.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace veltrix::test {
namespace {

using db::OutgoingItemStatus;
using db::OutgoingType;

// Signed-in user behind every services() call that names no other; a submitted note must carry it
// as createdBy.
constexpr std::int64_t kUser = 7;

// Fixture for two ways of writing notes. editor() gives the real controller, which stages pictures
// and submits them; submitter() builds the submission by hand, so a test can choose the ids
// itself. Both write to the same database and outbox, and nothing is sent until a test sets online
// to true.
class NoteSubmissionTest : public OutboxTest {
 protected:
  void SetUp() override {
    OutboxTest::SetUp();
    addOrganisation();
    addLot(QStringLiteral("L1"));
    // Uploads succeed in every test unless it says otherwise. The routes for creating and deleting
    // a note are left out, because their answers depend on the test.
    service.on("POST", QStringLiteral("/jobsite/note/attachment/upload"), successResponse(true));
    // Written offline: passes run only when a test sends.
    online.set(false);
  }
  // Offline again afterwards: a write that asks for a pass (a retry) keeps
  // what it queued until the test sends, however quick the service is.
  void sendPasses(int passes) {
    // Going online does not replace runPass(): the passes are run one by one here, so a test
    // decides how many chances the queue gets.
    online.set(true);
    for (int i = 0; i < passes; ++i) runPass();
    online.set(false);
  }

  // Passing std::nullopt gives services without a signed-in user, which a submission must refuse
  // with NoSignedInUser.
  NoteServices services(std::optional<std::int64_t> user = kUser) { return {*db, *dispatcher, user}; }

  // The controller is given a callback that builds the services, not the services themselves. The
  // callback captures this, so the editor must not outlive the fixture; the tests hold it in a
  // local variable.
  std::unique_ptr<NoteEditController> editor(std::optional<std::int64_t> user = kUser) {
    db::JobSiteGridData lot;
    lot.jobSiteIdExternal = QStringLiteral("L1");
    return std::make_unique<NoteEditController>(lot, NoteCategory::cabinet, db::AccountNoteEmailData{},
                                                [this, user] { return services(user); });
  }

  // A staged attachment made by the pipeline from a generated picture.
  void addPhotos(NoteEditController& editor, const QStringList& names, QSize size = {1200, 900}) {
    QStringList files;
    for (const auto& name : names) {
      files << tempFile(name);
      writeTestJpeg(files.back(), size);
    }
    // Waits until staging is done, so the caller can read the attachments at once. Each picture
    // leaves two files in staging, the JPEG and its WebP thumbnail.
    run(editor.addTempAttachments(files));
  }

  // Keeps the order of items() and leaves out whatever was already sent, given up or canceled.
  std::vector<db::OutgoingItemData> pendingOf(OutgoingType type) {
    std::vector<db::OutgoingItemData> result;
    for (auto& i : items()) {
      if (i.outgoingType == type && i.status == OutgoingItemStatus::pending) result.push_back(i);
    }
    return result;
  }
  QStringList stagedFiles() { return QDir(db::AppPaths::attachmentStaging()).entryList(QDir::Files); }

  // A stored note of L1 whose create reached the service (status success).
  void addSentNote(const QString& noteId, const QStringList& uploadedAttachments = {}) {
    // Puts the rows in directly, with no submission behind them, so the outbox stays empty and a
    // test can expect a count of 0 there.
    addNote(noteId, QStringLiteral("L1"), SyncStatus::synced);
    for (const auto& id : uploadedAttachments) {
      auto a = attachment(id, noteId, QStringLiteral("L1"));
      a.uploadStatus = SyncStatus::synced;
      a.attachmentStatus = db::AttachmentStatus::downloadComplete;
      addAttachment(a);
    }
  }
  // Builds a submission for lot L1 without an editor. No picture is staged or written for the
  // given ids; only their upload paths are filled in, so tests using it look at rows and queue
  // items, not at files.
  static NoteSubmitter submitter(const QString& noteId, const QString& text, const QStringList& attachmentIds) {
    NoteSubmitter s{QStringLiteral("L1"), NoteCategory::cabinet, noteId, text, {}, NoteType::text, false};
    for (const auto& id : attachmentIds)
      s.uploads.push_back({id, attachmentUploadPath(QStringLiteral("L1"), noteId, id, QStringLiteral("jpg"))});
    return s;
  }
};

// Follows one note all the way: pictures staged, note submitted, rows and items written, files
// moved, then requests received. The order of the attachments in the editor has to survive each of
// these steps.
TEST_F(NoteSubmissionTest, ANoteWithTwoPhotosAndAPdfPageReachesTheServiceInOrder) {
  auto notes = editor();
  const QString pdf = tempFile(QStringLiteral("plan.pdf"));
  writeTestPdf(pdf, {kLetterPoints});
  QStringList files{tempFile(QStringLiteral("a.jpg")), tempFile(QStringLiteral("b.jpg"))};
  writeTestJpeg(files[0], {4000, 3000});
  writeTestJpeg(files[1], {3000, 4000});
  const QStringList pages = run(getConvertedPdfPages(pdf, db::AppPaths::attachmentStaging()));
  ASSERT_EQ(pages.size(), 1);
  // The PDF page is already a picture in staging and goes through the same pipeline as the photos.
  // Appending it last fixes its index at 2, which the size checks below rely on.
  run(notes->addTempAttachments(files + pages));
  ASSERT_EQ(notes->attachments.get().size(), 3u);
  for (const auto& a : notes->attachments.get()) {
    EXPECT_FALSE(a.isConverting);
    EXPECT_FALSE(a.isFailed);
    EXPECT_EQ(QImageReader(a.imagePath).format(), "jpeg");
    EXPECT_EQ(QImageReader(a.thumbnailPath).format(), "webp");
  }
  // The longer side is brought down to 2160: 4000x3000 is scaled by 0.54 to 2160x1620, and the
  // upright photo likewise to 1620x2160. The page was rendered 1500 high, which is within the box,
  // so it keeps its size.
  EXPECT_EQ(QImageReader(notes->attachments.get()[0].imagePath).size(), QSize(2160, 1620));
  EXPECT_EQ(QImageReader(notes->attachments.get()[1].imagePath).size(), QSize(1620, 2160));
  EXPECT_EQ(QImageReader(notes->attachments.get()[2].imagePath).size(), QSize(1159, 1500));
  // The ids are copied now because a successful submission empties the editor's list, and the
  // store, queue and request checks below all need them.
  const auto attachmentIds = [&] {
    QStringList ids;
    for (const auto& a : notes->attachments.get()) ids << a.id;
    return ids;
  }();

  notes->setCurrentNoteText(QStringLiteral("Cabinet doors scratched"));
  ASSERT_TRUE(notes->isSubmitEnabled());
  run(notes->submitNote(false));
  EXPECT_TRUE(notes->attachments.get().empty());
  EXPECT_TRUE(notes->currentNoteText.get().isEmpty());

  ASSERT_EQ(count("JobSiteNote"), 1);
  const auto note = run(db->jobSiteNote().select().get()).front();
  // The note has no id until it is submitted; the one made then is 21 characters long.
  EXPECT_EQ(note.jobSiteNoteIdExternal.size(), 21);
  EXPECT_EQ(note.category, NoteCategory::cabinet);
  EXPECT_EQ(note.content, std::optional<QString>(QStringLiteral("Cabinet doors scratched")));
  EXPECT_EQ(note.createdBy, kUser);
  EXPECT_EQ(note.syncStatus, SyncStatus::pending);
  EXPECT_EQ(count("JobSiteNoteAttachment", "upload_status = 0 AND attachment_status = 4 AND file_extension = 'jpg'"),
            3);

  // The staged files moved into the store under the note's and attachment's ids.
  EXPECT_TRUE(stagedFiles().filter(QStringLiteral(".jpg")).isEmpty());
  for (const auto& id : attachmentIds) {
    // For note N and attachment A the picture is attach/L1/N.A.jpg and the thumbnail
    // thumbs/L1/N.A.webp.
    const QString base = note.jobSiteNoteIdExternal + QLatin1Char('.') + id;
    EXPECT_TRUE(QFile::exists(tempFile(QStringLiteral("attach/L1/") + base + QStringLiteral(".jpg"))));
    EXPECT_TRUE(QFile::exists(tempFile(QStringLiteral("thumbs/L1/") + base + QStringLiteral(".webp"))));
  }

  const auto all = items();
  // One create and three uploads. The asserted size also guards the indexing below.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].outgoingType, OutgoingType::jobSiteNoteCreate);
  EXPECT_EQ(all[0].priority, 50);
  const auto create = nlohmann::ordered_json::parse(all[0].data.toStdString());
  EXPECT_EQ(create.dump().find("Cabinet doors scratched") != std::string::npos, true);
  for (std::size_t i = 1; i < all.size(); ++i) {
    EXPECT_EQ(all[i].outgoingType, OutgoingType::jobSiteNoteAttachmentUpload);
    EXPECT_EQ(all[i].priority, kAttachmentUploadPriority);
    // The group key is the note's id, which ties the uploads to the create they depend on;
    // entityId names the single attachment. Item 0 is the create, so item i belongs to attachment
    // i - 1.
    EXPECT_EQ(all[i].groupKey, std::optional<QString>(note.jobSiteNoteIdExternal));
    EXPECT_EQ(all[i].entityId, std::optional<QString>(attachmentIds[qsizetype(i - 1)]));
  }

  // This answer can only be prepared now, since it has to repeat the id that the submission
  // generated.
  service.on("POST", QStringLiteral("/jobsite/note/new"),
             noteResult(note.jobSiteNoteIdExternal, QStringLiteral("L1"), QStringLiteral("Cabinet doors scratched")));
  online.set(true);
  // Runs as many passes as the uploads need, but at most five, so a queue that gets stuck fails
  // the checks below instead of looping forever.
  for (int pass = 0; pass < 5 && !pendingOf(OutgoingType::jobSiteNoteAttachmentUpload).empty(); ++pass) runPass();
  const auto& requests = service.requests();
  QStringList routes;
  for (const auto& r : requests) routes << r.route;
  // Exactly four requests: a fifth would mean something was sent twice. The routes are printed on
  // failure to show which.
  ASSERT_EQ(routes.size(), 4) << routes.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(routes[0], QStringLiteral("/jobsite/note/new"));
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(routes[i], QStringLiteral("/jobsite/note/attachment/upload"));
    // The first part of the upload form holds the attachment id, so this compares the order of
    // arrival with the order in the editor.
    EXPECT_EQ(requests[i].multipart()[0].data, attachmentIds[i - 1].toUtf8());
  }
  // The loop above ends when no upload item is pending. The attachment rows are a separate record
  // and may be marked a little later, so this waits for them.
  EXPECT_TRUE(waitUntil([&] { return count("JobSiteNoteAttachment", "upload_status = 1") == 3; }));
}

// The composer made the photo folders with the process's default rights,
// readable by every user of the machine.
TEST_F(NoteSubmissionTest, StoredPhotosAndTheirFoldersAreTheUsersAlone) {
  auto notes = editor();
  addPhotos(*notes, {QStringLiteral("a.jpg")});
  notes->setCurrentNoteText(QStringLiteral("Tile cracked"));
  run(notes->submitNote(false));
  ASSERT_EQ(count("JobSiteNoteAttachment"), 1);
  // Qt reports rights for owner, current user, group and others, four bits each. The mask drops
  // the current user's bits, which on Unix repeat whatever applies to the running user. A folder
  // with mode 0700 reads as 0x7700 and becomes 0x7000, which can be compared with the owner-only
  // constant.
  constexpr QFileDevice::Permissions kRightsMask(0x7077);
  // The parent folders are checked as well as the lot's own, because each level is created with
  // its own rights.
  for (const char* folder : {"attach", "attach/L1", "thumbs", "thumbs/L1"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(QFile::permissions(tempFile(QLatin1String(folder))) & kRightsMask, kOwnerOnlyFolder);
    const QStringList files = QDir(tempFile(QLatin1String(folder))).entryList(QDir::Files);
    for (const QString& name : files) {
      EXPECT_EQ(QFile::permissions(tempFile(QLatin1String(folder) + QLatin1Char('/') + name)) & kRightsMask,
                kOwnerOnlyFile)
          << name.toStdString();
    }
  }
}

// One edit of a note that was first submitted with a single photo. The expected numbers count only
// that note's items and rows, after the edit.
struct UpdateCase {
  const char* name;
  bool createSent;
  QStringList kept;  // stored attachments kept in the edit
  bool addNewPhoto;
  int expectedUpdateItems;  // pending update items afterwards
  int expectedUploads;      // pending upload items afterwards
  int expectedDeleted;      // attachment rows marked deleted
};

// An edit of an unsent note goes into the waiting create, so no update item appears. Once the
// create is sent, the edit needs an update, and a newer one takes the place of an older one still
// waiting. For example, an unsent create with an added photo ends with 0 updates and 2 uploads,
// the first photo's and the new one's; the sent one ends with 1 update and 1 upload.
TEST_F(NoteSubmissionTest, EditsRewriteAnUnsentCreateOrQueueOneUpdate) {
  const std::vector<UpdateCase> cases{
      {"unsent create, photo added", false, {QStringLiteral("A1")}, true, 0, 2, 0},
      {"sent create, photo added", true, {QStringLiteral("A1")}, true, 1, 1, 0},
      {"sent create, every photo removed", true, {}, false, 1, 0, 1},
      {"unsent create, every photo removed", false, {}, false, 0, 0, 1},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one database, so each round uses its own ids, N1 with A1, N2 with A2 and so
    // on.
    const QString noteId = QStringLiteral("N%1").arg(++round);
    const QString photoId = QStringLiteral("A%1").arg(round);
    // The note as first submitted: one photo.
    auto first = submitter(noteId, QStringLiteral("first"), {photoId});
    run(first.submitCreate(services()));
    if (c.createSent) {
      // Marks the whole group as sent, the photo's upload included, without any request. The
      // attachment row is set to match, so the edit finds nothing of the first submission left to
      // send.
      exec(QStringLiteral("UPDATE OutgoingItem SET status = 1 WHERE group_key = ?1"), {noteId});
      exec(QStringLiteral("UPDATE JobSiteNoteAttachment SET upload_status = 1 WHERE job_site_note_id_external = ?1"),
           {noteId});
      // An older edit still waiting.
      run(submitter(noteId, QStringLiteral("older"), {photoId}).submitUpdate(services()));
    }
    QStringList ids;
    // The table writes A1 for the photo of the first submission, whatever the round; here it
    // becomes that round's real id.
    for (const auto& k : c.kept) ids << (k == QStringLiteral("A1") ? photoId : k);
    if (c.addNewPhoto) ids << photoId + QStringLiteral("new");
    run(submitter(noteId, QStringLiteral("edited"), ids).submitUpdate(services()));

    int updates = 0, uploads = 0;
    std::optional<QString> createData;
    for (const auto& i : items()) {
      // Skips the items of earlier rounds and those already sent, which would otherwise be counted
      // here.
      if (i.groupKey != std::optional<QString>(noteId) || i.status != OutgoingItemStatus::pending) continue;
      if (i.outgoingType == OutgoingType::jobSiteNoteUpdate) ++updates;
      if (i.outgoingType == OutgoingType::jobSiteNoteAttachmentUpload) {
        ++uploads;
        EXPECT_EQ(i.priority, kAttachmentUploadPriority);
      }
      if (i.outgoingType == OutgoingType::jobSiteNoteCreate) createData = i.data;
    }
    EXPECT_EQ(updates, c.expectedUpdateItems);
    EXPECT_EQ(uploads, c.expectedUploads);
    // A photo removed in the edit keeps its row, marked as deleted. If its upload was still
    // waiting, as in the last case, that upload must be gone from the pending items too.
    EXPECT_EQ(count("JobSiteNoteAttachment",
                    QStringLiteral("attachment_status = 6 AND job_site_note_id_external = '%1'").arg(noteId)),
              c.expectedDeleted);
    if (!c.createSent) {
      ASSERT_TRUE(createData);
      EXPECT_NE(createData->indexOf(QStringLiteral("edited")), -1) << "the unsent create carries the edit";
    }
    // The local note shows the new text in either case, whether or not the service has heard of
    // the note.
    EXPECT_EQ(
        count("JobSiteNote", QStringLiteral("content = 'edited' AND job_site_note_id_external = '%1'").arg(noteId)), 1);
  }
}

TEST_F(NoteSubmissionTest, DeletionCancelsEditsAndQueuesTheDeleteBehindTheCreate) {
  run(submitter(QStringLiteral("N1"), QStringLiteral("first"), {}).submitCreate(services()));
  // N1's create is the only item so far, so this marks just that one as sent. N2 is submitted
  // later and stays unsent.
  exec(QStringLiteral("UPDATE OutgoingItem SET status = 1"));
  run(submitter(QStringLiteral("N1"), QStringLiteral("edit"), {}).submitUpdate(services()));
  run(submitter(QStringLiteral("N2"), QStringLiteral("unsent"), {}).submitCreate(services()));

  // N1 is known to the service, so its waiting edit has no more use and only a delete has to go
  // out. N2 is unknown there, so its create must stay ahead of the delete.
  run(deleteNote(services(), QStringLiteral("N1")));
  run(deleteNote(services(), QStringLiteral("N2")));
  EXPECT_EQ(count("JobSiteNote", "is_pending_delete = 1"), 2);
  EXPECT_EQ(count("OutgoingItem", "outgoing_type = 3 AND status = 3"), 1) << "the edit is canceled";
  EXPECT_EQ(count("OutgoingItem", "outgoing_type = 2 AND status = 0 AND group_key = 'N2'"), 1) << "the create stays";
  EXPECT_EQ(count("OutgoingItem", "outgoing_type = 4 AND status = 0 AND priority = 50"), 2);

  // The unsent note's create goes first, then its delete.
  service.on("POST", QStringLiteral("/jobsite/note/new"),
             noteResult(QStringLiteral("N2"), QStringLiteral("L1"), QStringLiteral("unsent")));
  service.on("POST", QStringLiteral("/jobsite/note/delete"), FakeResponse::json("true"));
  sendPasses(3);
  QStringList n2;
  for (const auto& r : service.requests()) {
    // Picks out N2's requests by id, in the body or in the query, so that N1's delete does not mix
    // into the order being checked.
    if (r.body.contains("N2") || r.queryValue(QStringLiteral("job_site_note_id_external")) == QStringLiteral("N2"))
      n2 << r.route;
  }
  EXPECT_EQ(n2, QStringList({QStringLiteral("/jobsite/note/new"), QStringLiteral("/jobsite/note/delete")}));
}

TEST_F(NoteSubmissionTest, ADeletionThatCannotBeQueuedLeavesTheNoteShown) {
  addSentNote(QStringLiteral("N1"));
  // Makes any insert into the outbox fail. The deletion both flags the note and queues an item, so
  // the flag must not remain when the item is refused; otherwise the note would vanish here and
  // live on at the service.
  exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON OutgoingItem BEGIN SELECT RAISE(ABORT, 'full'); END"));
  EXPECT_ANY_THROW(run(deleteNote(services(), QStringLiteral("N1"))));
  EXPECT_EQ(count("JobSiteNote", "is_pending_delete = 0"), 1);
  EXPECT_EQ(count("OutgoingItem"), 0);
}

TEST_F(NoteSubmissionTest, WritesAreAllOrNothing) {
  // Only the upload item is refused. The note, its attachment row and the create item are
  // acceptable on their own, so finding none of them afterwards shows that the write is one
  // transaction.
  exec(
      QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON OutgoingItem WHEN NEW.outgoing_type = 5 "
                     "BEGIN SELECT RAISE(ABORT, 'full'); END"));
  EXPECT_ANY_THROW(
      run(submitter(QStringLiteral("N1"), QStringLiteral("x"), {QStringLiteral("A1")}).submitCreate(services())));
  EXPECT_EQ(count("JobSiteNote"), 0);
  EXPECT_EQ(count("JobSiteNoteAttachment"), 0);
  EXPECT_EQ(count("OutgoingItem"), 0);
  // Without a signed-in user nothing is written either.
  exec(QStringLiteral("DROP TRIGGER refuse"));
  EXPECT_THROW(run(submitter(QStringLiteral("N1"), QStringLiteral("x"), {}).submitCreate(services(std::nullopt))),
               NoSignedInUser);
  EXPECT_EQ(count("JobSiteNote"), 0);
}

TEST_F(NoteSubmissionTest, AFailedSubmissionGivesTheEditorItsNoteBack) {
  auto notes = editor();
  addPhotos(*notes, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
  // Taken before the first attempt and compared after each one: the list must come back equal,
  // with the same ids and staged paths, not as a new staging of the same pictures.
  const auto before = notes->attachments.get();
  notes->setCurrentNoteText(QStringLiteral("keep me"));
  QSignalSpy failed(notes.get(), &NoteEditController::submitFailed);
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    std::function<void()> mend;
  };
  const std::vector<Case> cases{
      {"the store cannot take the files",
       [&] {
         // A plain file where the folder attach should be keeps the store from creating its
         // folders, so the move out of staging fails.
         QFile blocker(tempFile(QStringLiteral("attach")));
         ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
       },
       [&] { QFile::remove(tempFile(QStringLiteral("attach"))); }},
      {"the database refuses the note",
       [&] {
         // Here the store is in order and the database fails instead, so files that have already
         // left staging must be moved back.
         exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON JobSiteNote BEGIN SELECT RAISE(ABORT, 'x'); END"));
       },
       [&] { exec(QStringLiteral("DROP TRIGGER refuse")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakIt();
    // The spy keeps counting over both cases, so each compares with its own starting value.
    const int signalsBefore = int(failed.size());
    // The failure arrives as the submitFailed signal; the task itself must end without an
    // exception.
    run(notes->submitNote(false));
    EXPECT_EQ(int(failed.size()), signalsBefore + 1);
    EXPECT_EQ(notes->currentNoteText.get(), QStringLiteral("keep me"));
    EXPECT_EQ(notes->attachments.get(), before);
    for (const auto& a : before) {
      EXPECT_TRUE(QFile::exists(a.imagePath)) << "staged file back in place";
      EXPECT_TRUE(QFile::exists(a.thumbnailPath));
    }
    EXPECT_TRUE(notes->isSubmitEnabled());
    EXPECT_EQ(count("JobSiteNote"), 0);
    EXPECT_EQ(count("OutgoingItem"), 0);
    // Mended inside the loop, so that the next case fails for its own reason only.
    c.mend();
  }
  // Mended, the same note goes through once even when sent twice at once.
  spawn(notes->submitNote(false));
  run(notes->submitNote(false));
  EXPECT_TRUE(waitUntil([&] { return !notes->isSubmitting.get(); }));
  EXPECT_EQ(count("JobSiteNote"), 1);
  EXPECT_EQ(count("OutgoingItem", "outgoing_type = 2"), 1);
}

// A full database refuses the note as a whole with the plain message; room
// again, the same note goes through.
TEST_F(NoteSubmissionTest, AFullDiskRefusesTheNoteWithAPlainMessageAndWritesNothing) {
  auto notes = editor();
  QStringList names;
  // The note is as big as the editor allows, in attachments and in text, so that its rows cannot
  // fit into space left on existing pages.
  for (int i = 0; i < NoteEditController::kMaxAttachments; ++i) names << QStringLiteral("p%1.jpg").arg(i);
  addPhotos(*notes, names, {64, 48});
  const auto before = notes->attachments.get();
  notes->setCurrentNoteText(QString(NoteEditController::kMaxNoteLength, QLatin1Char('n')));
  QSignalSpy failed(notes.get(), &NoteEditController::submitFailed);
  // No room for a single page more: twenty attachment rows and their uploads need several.
  run(db->run<void>([](db::DbContext& c) {
    db::Statement pages = c.connection().prepare(QStringLiteral("PRAGMA page_count"));
    ASSERT_TRUE(pages.step());
    // Setting SQLite's page limit to the current page count stops the file from growing, which
    // gives the same error as a full disk. The limit belongs to the connection, so it is set
    // through the database object the submission writes with.
    c.connection().exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.columnInt(0)));
  }));
  run(notes->submitNote(false));
  ASSERT_EQ(failed.size(), 1);
  EXPECT_EQ(failed[0][0].toString(), QString::fromUtf8(kDiskFullMessage));
  EXPECT_EQ(notes->attachments.get(), before);
  for (const auto& a : before) EXPECT_TRUE(QFile::exists(a.imagePath)) << "staged file back in place";
  EXPECT_EQ(count("JobSiteNote"), 0);
  EXPECT_EQ(count("JobSiteNoteAttachment"), 0);
  EXPECT_EQ(count("OutgoingItem"), 0);

  // Raises the limit again; with the old one the second attempt would be refused in the same way.
  run(db->run<void>(
      [](db::DbContext& c) { c.connection().exec(QStringLiteral("PRAGMA max_page_count = 1073741823")); }));
  run(notes->submitNote(false));
  EXPECT_EQ(count("JobSiteNoteAttachment"), NoteEditController::kMaxAttachments);
}

TEST_F(NoteSubmissionTest, AGivenUpNoteCanBeSentAgainOrRemoved) {
  for (const QString& id : {QStringLiteral("N1"), QStringLiteral("N2")}) {
    run(submitter(id, QStringLiteral("lost"), {id + QStringLiteral("A")}).submitCreate(services()));
  }
  // The service refuses the creates until they are given up.
  service.on(
      "POST", QStringLiteral("/jobsite/note/new"),
      noteResult(QStringLiteral("N1"), QStringLiteral("L1"), QStringLiteral("lost"), false, QStringLiteral("no")));
  // One refusal short of giving up: the single pass below adds the last one and moves both creates
  // to the given-up status.
  exec(QStringLiteral("UPDATE OutgoingItem SET failure_count = 9 WHERE outgoing_type = 2"));
  sendPasses(1);
  ASSERT_EQ(count("OutgoingItem", "outgoing_type = 2 AND status = 2"), 2);
  EXPECT_EQ(count("JobSiteNote", "send_status = 2"), 2) << "kept, marked not sent";

  // The retry asks for a pass, but the test is offline again, so the create and its upload can be
  // seen waiting. The upload has to be pending too, or the note would arrive without its photo.
  run(retryNoteCreate(services(), QStringLiteral("N1")));
  EXPECT_EQ(count("JobSiteNote", "send_status = 0 AND job_site_note_id_external = 'N1'"), 1);
  EXPECT_EQ(count("OutgoingItem", "outgoing_type = 2 AND status = 0 AND group_key = 'N1'"), 1);
  EXPECT_EQ(count("OutgoingItem", "outgoing_type = 5 AND status = 0 AND group_key = 'N1' AND priority = 25"), 1);

  // The service never accepted this note, so its rows are removed outright. deleteNote would
  // instead flag the note and queue a delete.
  run(deleteUnsentNote(services(), QStringLiteral("N2")));
  EXPECT_EQ(count("JobSiteNote", "job_site_note_id_external = 'N2'"), 0);
  EXPECT_EQ(count("JobSiteNoteAttachment", "job_site_note_id_external = 'N2'"), 0);
  EXPECT_EQ(count("OutgoingItem", "group_key = 'N2' AND status = 0"), 0);
  EXPECT_EQ(count("OutgoingItem", "outgoing_type = 4"), 0) << "nothing to delete at the service";
}

// Submitting needs a text or a photo, at most 1000 characters, and no attachment that is still
// converting or has failed. One such attachment blocks the note even beside a ready one.
TEST_F(NoteSubmissionTest, EditorSubmitRule) {
  auto notes = editor();
  struct Case {
    const char* name;
    QString text;
    std::vector<AttachmentImageModel> attachments;
    bool enabled;
  };
  const AttachmentImageModel ready{
      QStringLiteral("a"), {}, QStringLiteral("x.jpg"), QStringLiteral("x.webp"), false, false, true};
  AttachmentImageModel converting = ready;
  converting.isConverting = true;
  AttachmentImageModel failed = ready;
  failed.isFailed = true;
  const std::vector<Case> cases{
      {"empty", {}, {}, false},
      {"1000 characters", QString(1000, QLatin1Char('x')), {}, true},
      {"1001 characters", QString(1001, QLatin1Char('x')), {}, false},
      {"photo only", {}, {ready}, true},
      {"converting photo", QStringLiteral("t"), {ready, converting}, false},
      {"failed photo", QStringLiteral("t"), {failed}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notes->setCurrentNoteText(c.text);
    notes->setEditAttachments(c.attachments);
    EXPECT_EQ(notes->isSubmitEnabled(), c.enabled);
    // The length check stands apart from the submit rule: an empty note cannot be submitted, yet
    // it is not reported as too long.
    EXPECT_EQ(notes->isNoteLengthExceeded(), c.text.size() > 1000);
  }
}

TEST_F(NoteSubmissionTest, RemovingAndReplacingAttachmentsCleansTheirStagedFiles) {
  auto notes = editor();
  addPhotos(*notes, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
  // Two pictures with two files each; removing one must leave exactly the other's pair.
  ASSERT_EQ(stagedFiles().size(), 4);
  const auto first = notes->attachments.get()[0];
  run(notes->removeAttachmentById(first.id));
  EXPECT_FALSE(QFile::exists(first.imagePath));
  EXPECT_FALSE(QFile::exists(first.thumbnailPath));
  EXPECT_EQ(stagedFiles().size(), 2);

  // An edited image is staged (never the system temp folder) and its source dropped.
  const auto second = notes->attachments.get()[0];
  QFile edited(second.imagePath);
  ASSERT_TRUE(edited.open(QIODevice::ReadOnly));
  // The bytes of the staged picture itself serve as the edited image. The replacement is staged as
  // a new attachment with a new id, not written over the old file.
  const AttachmentImageModel replaced = run(notes->replaceAttachment(second.id, edited.readAll()));
  EXPECT_NE(replaced.id, second.id);
  EXPECT_FALSE(replaced.isConverting);
  EXPECT_TRUE(replaced.imagePath.startsWith(db::AppPaths::attachmentStaging()));
  // The old file may be removed only after the replacement has been returned, so its disappearance
  // is waited for.
  EXPECT_TRUE(waitUntil([&] { return !QFile::exists(second.imagePath); }));
  // Still one pair: the new picture and thumbnail have come in and the old two are gone.
  EXPECT_EQ(stagedFiles().size(), 2) << stagedFiles().join(QLatin1Char(' ')).toStdString();
  ASSERT_EQ(notes->attachments.get().size(), 1u);
  EXPECT_EQ(notes->attachments.get()[0], replaced);

  // A stored attachment leaves the list and keeps its files.
  const QString stored = tempFile(QStringLiteral("stored.jpg"));
  writeTestJpeg(stored, {10, 10});
  notes->setEditAttachments({{QStringLiteral("S1"), {}, stored, stored, false, false, false}});
  run(notes->removeAttachmentById(QStringLiteral("S1")));
  EXPECT_TRUE(QFile::exists(stored));
  // Removing a stored attachment from the list leaves its files alone, while asking directly for
  // their deletion is refused with an exception.
  EXPECT_THROW(run(notes->deleteAttachmentFiles({QStringLiteral("S1"), {}, stored, stored, false, false, false})),
               std::invalid_argument);
}

}  // namespace
}  // namespace veltrix::test
