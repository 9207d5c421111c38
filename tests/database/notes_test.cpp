// Note and attachment queries: status bookkeeping, cache expiry, the lists of
// a lot's notes and images and how they follow writes, and e-mail settings.

#include "support/app_db_fixture.h"

#include "database/sqlite.h"

#include <gmock/gmock.h>

namespace veltrix::db {
namespace {

using testing::AppDbTest;
using testing::utcAt;
using testing::Watcher;

// Checks the note and attachment queries of the database object on an SQLite file. The tests start
// from one organisation with two lots, L1 and L2, and store their notes and attachments through
// the fixture's helpers. Raw SQL is used where a test needs a state such as a chosen expiry time
// or a status number outside its enumeration. Results come back either from one-shot reads or
// through a Watcher, which gathers what a live query delivers after later writes. Number and order
// of deliveries matter in the watching tests, so a first result is awaited before the data is
// changed.
class NotesTest : public AppDbTest {
 protected:
  void SetUp() override {
    AppDbTest::SetUp();
    addOrganisation();
    addLot(lot(QStringLiteral("L1")));
    addLot(lot(QStringLiteral("L2")));
  }
  // Reads the row afresh at each call, so a test that keeps the result in a variable must call
  // again after a write. The id has to be stored, since getSingle does not accept an empty result.
  JobSiteNoteAttachmentData attachmentRow(const QString& id) {
    return run(db->jobSiteNoteAttachment()
                   .select(QStringLiteral("job_site_note_attachment_id_external = ?"), {id})
                   .getSingle());
  }
  // sqlSeconds is an SQL expression, not a value: it is pasted in for %1, so that SQLite's own
  // clock gives the time, while the id is bound as ?1. The status is written along with the expiry
  // because the expiry query looks at both.
  void setCacheExpiry(const QString& id, const QString& sqlSeconds) {
    exec(QStringLiteral("UPDATE JobSiteNoteAttachment SET attachment_status = 4, cache_expires_at = %1 WHERE "
                        "job_site_note_attachment_id_external = ?1")
             .arg(sqlSeconds),
         {id});
  }
};

// Sorts the ids so that a comparison does not depend on the order of the query. A test of the
// order itself must collect the ids by hand, as the thumbnail walk does.
QStringList attachmentIds(const std::vector<JobSiteNoteAttachmentData>& rows) {
  QStringList out;
  for (const auto& r : rows) out << r.jobSiteNoteAttachmentIdExternal;
  out.sort();
  return out;
}

// The inserts leave the states out, so the values read back are the tables' defaults. These differ
// by column: an attachment starts with uploadStatus undefined but syncStatus pending.
TEST_F(NotesTest, RowsInsertedWithoutStatesReadBackTheirDefaults) {
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1")));
  addAttachment(attachment(QStringLiteral("A1"), QStringLiteral("N1"), QStringLiteral("L1")));
  const auto n = run(db->jobSiteNote().select().getSingle());
  EXPECT_EQ(n.noteType, NoteType::text);
  EXPECT_FALSE(n.isEmailNote);
  EXPECT_EQ(n.sendStatus, NoteSendStatus::pending);
  EXPECT_EQ(n.syncStatus, SyncStatus::pending);
  EXPECT_EQ(n.isPendingDelete, false);
  const auto a = attachmentRow(QStringLiteral("A1"));
  EXPECT_EQ(a.attachmentStatus, AttachmentStatus::unknown);
  EXPECT_EQ(a.thumbnailStatus, AttachmentStatus::unknown);
  EXPECT_EQ(a.uploadStatus, SyncStatus::undefined);
  EXPECT_EQ(a.syncStatus, SyncStatus::pending);
  EXPECT_FALSE(a.cacheExpiresAt.has_value());
}

TEST_F(NotesTest, ChangeSetOfANoteCanBeCopiedWithASendStatus) {
  auto c = note(QStringLiteral("N1"), QStringLiteral("L1"));
  c.sendStatus = NoteSendStatus::success;
  EXPECT_TRUE(c.toString().startsWith(QStringLiteral("JobSiteNoteCompanion(jobSiteNoteIdExternal: Value(N1), ")));
  EXPECT_TRUE(c.toString().contains(QStringLiteral("sendStatus: Value(NoteSendStatus.success)")));
  EXPECT_TRUE(c.toString().endsWith(QStringLiteral("rowid: Value.absent())")));
  // An empty change set prints one Value.absent() for each printed field, rowid among them, so
  // adding a field to the text changes the 15.
  EXPECT_EQ(JobSiteNoteCompanion{}.toString().count(QStringLiteral("Value.absent()")), 15);
}

TEST_F(NotesTest, DownloadCompleteSetsASevenDayExpiryAndOtherStatusesClearIt) {
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1")));
  addAttachment(attachment(QStringLiteral("A1"), QStringLiteral("N1"), QStringLiteral("L1")));
  run(db->setAttachmentStatus(QStringLiteral("A1"), AttachmentStatus::downloadComplete).run());
  auto a = attachmentRow(QStringLiteral("A1"));
  ASSERT_TRUE(a.cacheExpiresAt.has_value());
  // Seven days are 7 * 24 * 3600 = 604800 seconds. The expiry was computed a moment before the
  // clock is read here, hence the margin of five seconds.
  EXPECT_NEAR(double(a.cacheExpiresAt->unixSeconds() - QDateTime::currentSecsSinceEpoch()), 604800.0, 5.0);
  // The row holds an expiry at this point, so a status write that left that column alone would
  // fail the last check.
  run(db->setAttachmentStatus(QStringLiteral("A1"), AttachmentStatus::failed).run());
  a = attachmentRow(QStringLiteral("A1"));
  EXPECT_EQ(a.attachmentStatus, AttachmentStatus::failed);
  EXPECT_FALSE(a.cacheExpiresAt.has_value());
}

TEST_F(NotesTest, ExpiredAttachmentsAreThoseStrictlyPastTheirExpiry) {
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1")));
  for (const char* id : {"past", "now", "future", "pending"}) {
    addAttachment(attachment(QString::fromLatin1(id), QStringLiteral("N1"), QStringLiteral("L1")));
  }
  // With a clock at 1000 the three expiries would be 990, 1002 and 2000, so one of them has been
  // passed.
  setCacheExpiry(QStringLiteral("past"), QStringLiteral("CAST(strftime('%s', 'now') AS int) - 10"));
  // Two seconds ahead leaves the query time to run before this row counts as expired too.
  setCacheExpiry(QStringLiteral("now"), QStringLiteral("CAST(strftime('%s', 'now') AS int) + 2"));
  setCacheExpiry(QStringLiteral("future"), QStringLiteral("CAST(strftime('%s', 'now') AS int) + 1000"));
  // An expiry of 1 is one second into 1970, long past, yet the row must stay out of the list: its
  // status is not the one that setCacheExpiry writes.
  exec(
      QStringLiteral("UPDATE JobSiteNoteAttachment SET attachment_status = 2, cache_expires_at = 1 WHERE "
                     "job_site_note_attachment_id_external = 'pending'"));
  EXPECT_EQ(attachmentIds(run(db->getExpiredCacheAttachments().get())), QStringList{"past"});

  // Taking a file out of the cache also drops the expiry, so the row does not turn up as expired
  // again.
  run(db->setAttachmentsCacheRemoved({QStringLiteral("past")}).run());
  const auto a = attachmentRow(QStringLiteral("past"));
  EXPECT_EQ(a.attachmentStatus, AttachmentStatus::doNotSync);
  EXPECT_FALSE(a.cacheExpiresAt.has_value());
  // An empty list is accepted and changes no row.
  EXPECT_EQ(run(db->setAttachmentsCacheRemoved({}).run()), 0);
}

TEST_F(NotesTest, AWalkAlongTheIdsReadsEachWaitingThumbnailOnceInIdOrder) {
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1")));
  // Stored out of order, so the order of the walk has to come from the query.
  for (const char* id : {"T5", "T1", "T4", "T2", "T3", "T0"}) {
    addAttachment(attachment(QString::fromLatin1(id), QStringLiteral("N1"), QStringLiteral("L1")));
  }
  // Written already: passed over by the walk.
  run(db->setMultipleThumbnailStatus({QStringLiteral("T2")}, AttachmentStatus::downloadComplete).run());
  const std::vector<AttachmentStatus> waiting{AttachmentStatus::unknown};

  QStringList walked;
  // Holds the last id of the page before, and nothing for the first page. With pages of two the
  // walk reads T0 T1, then T3 T4, then T5; the fourth read is empty, ends the loop and is not
  // counted.
  QString after;
  int pages = 0;
  while (true) {
    const auto rows = run(db->getAttachmentByThumbnailStatus(2, waiting, after).get());
    if (rows.empty()) break;
    ++pages;
    for (const auto& row : rows) walked << row.jobSiteNoteAttachmentIdExternal;
    // Going on from an id and not from an offset keeps the walk right when rows already read
    // change their status meanwhile: with an offset, later rows would move up and be skipped.
    after = rows.back().jobSiteNoteAttachmentIdExternal;
  }
  EXPECT_EQ(walked, (QStringList{"T0", "T1", "T3", "T4", "T5"}));
  EXPECT_EQ(pages, 3);
}

TEST_F(NotesTest, StatusListsSelectAndLongIdListsAreSliced) {
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1")));
  addNote(note(QStringLiteral("N2"), QStringLiteral("L2")));
  addAttachment(attachment(QStringLiteral("A1"), QStringLiteral("N1"), QStringLiteral("L1")));
  addAttachment(attachment(QStringLiteral("A2"), QStringLiteral("N1"), QStringLiteral("L1")));
  addAttachment(attachment(QStringLiteral("A3"), QStringLiteral("N2"), QStringLiteral("L2")));

  // All three rows still have the default status unknown, so all three change. Run after the next
  // line, it would find one fewer.
  EXPECT_EQ(run(db->setUnknownAttachmentStatusDesktop().run()), 3);
  run(db->setAttachmentStatus(QStringLiteral("A1"), AttachmentStatus::downloadPending).run());
  EXPECT_EQ(attachmentIds(run(db->getAttachmentsByStatus({AttachmentStatus::downloadPending}).get())),
            QStringList{"A1"});

  // Far more ids than one statement may bind.
  std::vector<QString> many;
  // 40000 ids exceed SQLite's usual limit of 32766 bound values. The two stored ids are appended
  // last, so they fall into the last slice, and the 2 expected from both writes has to be the sum
  // over the slices.
  for (int i = 0; i < 40000; ++i) many.push_back(QStringLiteral("missing-%1").arg(i));
  many.push_back(QStringLiteral("A2"));
  many.push_back(QStringLiteral("A3"));
  EXPECT_EQ(run(db->setMultipleThumbnailStatus(many, AttachmentStatus::downloadComplete).run()), 2);
  EXPECT_EQ(run(db->setMultipleAttachmentStatus(many, AttachmentStatus::downloadComplete).run()), 2);
  // The bulk write must set the expiry just as the single write does.
  EXPECT_TRUE(attachmentRow(QStringLiteral("A3")).cacheExpiresAt.has_value());

  const std::vector<AttachmentStatus> waiting{AttachmentStatus::unknown, AttachmentStatus::downloadPending,
                                              AttachmentStatus::downloadInProgress};
  // Thumbnail and attachment states are kept apart: A1 has a pending download and a thumbnail
  // still unknown, while the thumbnails of A2 and A3 were completed above.
  EXPECT_EQ(run(db->getThumbnailCountByStatus(waiting).getSingle()), 1);
  EXPECT_EQ(attachmentIds(run(db->getAttachmentByThumbnailStatus(50, waiting).get())), QStringList{"A1"});
  // A limit of 0 means no rows, not an unlimited read.
  EXPECT_TRUE(run(db->getAttachmentByThumbnailStatus(0, waiting).get()).empty());

  // A lot's pending images: either state counts.
  run(db->setMultipleThumbnailStatus({QStringLiteral("A2")}, AttachmentStatus::failed).run());
  // A1 qualifies by both its states. A2 has a complete attachment and comes in through its failed
  // thumbnail alone. A3 belongs to L2 and stays out.
  const std::vector<AttachmentStatus> open{AttachmentStatus::unknown, AttachmentStatus::doNotSync,
                                           AttachmentStatus::downloadPending, AttachmentStatus::failed};
  EXPECT_EQ(attachmentIds(run(db->getPendingAttachmentsForJobSite(QStringLiteral("L1"), open).get())),
            (QStringList{"A1", "A2"}));
}

TEST_F(NotesTest, AStatusPositionOutsideTheEnumerationFailsTheRead) {
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1")));
  addAttachment(attachment(QStringLiteral("A1"), QStringLiteral("N1"), QStringLiteral("L1")));
  // Raw SQL stores a number that has no member in the enumeration. The read must throw and not
  // hand an invalid value on.
  exec(QStringLiteral("UPDATE JobSiteNoteAttachment SET attachment_status = 7"));
  EXPECT_THROW(run(db->jobSiteNoteAttachment().select().get()), MappingError);
  exec(QStringLiteral("UPDATE JobSiteNote SET send_status = 3"));
  EXPECT_THROW(run(db->jobSiteNote().select().get()), MappingError);
}

TEST_F(NotesTest, NoteListsHideNotesPendingDeletionAndNameTheirAuthors) {
  addUser(1, QStringLiteral("Ann"), QStringLiteral("Lee"));
  auto older = note(QStringLiteral("N1"), QStringLiteral("L1"), NoteCategory::tile);
  older.content = std::optional<QString>(QStringLiteral("first"));
  addNote(older);
  auto newer = note(QStringLiteral("N2"), QStringLiteral("L1"));
  newer.createdAt = utcAt(5000);
  // The note must stay in the list with no author name; an inner join to the users would drop it.
  newer.createdBy = 99;  // not stored
  addNote(newer);
  addAttachment(attachment(QStringLiteral("A1"), QStringLiteral("N1"), QStringLiteral("L1")));

  Watcher<JobSiteNoteRow> notes;
  Watcher<JobSiteNoteRow> tileNotes;
  Watcher<JobSiteNoteAttachmentNote> images;
  notes.watch(db->getJobSiteNotes(QStringLiteral("L1")));
  tileNotes.watch(db->getJobSiteNotesForCategory(NoteCategory::tile, QStringLiteral("L1")));
  images.watch(db->getAllJobSiteAttachments(QStringLiteral("L1")));
  // The first results have to be in before anything is written, or a late one could pass for a
  // re-run.
  ASSERT_TRUE(notes.waitFor(1) && tileNotes.waitFor(1) && images.waitFor(1));
  ASSERT_EQ(notes.rows.size(), 2u);
  EXPECT_EQ(notes.rows[0].jobSiteNoteIdExternal, QStringLiteral("N1"));
  EXPECT_EQ(notes.rows[0].createdByName, QStringLiteral("Ann Lee"));
  EXPECT_FALSE(notes.rows[1].createdByName.has_value());
  ASSERT_EQ(tileNotes.rows.size(), 1u);
  ASSERT_EQ(images.rows.size(), 1u);
  EXPECT_EQ(images.rows[0].noteContent, QStringLiteral("first"));
  EXPECT_EQ(images.rows[0].noteCategory, NoteCategory::tile);

  // An attachment write re-runs the category's notes but not the plain note list.
  const int plainBefore = notes.deliveries;
  addAttachment(attachment(QStringLiteral("A2"), QStringLiteral("N1"), QStringLiteral("L1")));
  ASSERT_TRUE(tileNotes.waitFor(2));
  ASSERT_TRUE(images.waitFor(2));
  // A delivery that must not come cannot be waited for. Once the two other lists have been served
  // and the database has caught up, an unwanted re-run would show in the counter.
  letDatabaseCatchUp();
  EXPECT_EQ(notes.deliveries, plainBefore);

  // The flag hides N1 and both its images but deletes nothing: once it is taken back, the two
  // attachments are found again.
  run(db->setJobsiteNotePendingDelete(true, QStringLiteral("N1")).run());
  ASSERT_TRUE(test::waitUntil([&] { return notes.rows.size() == 1 && images.rows.empty(); }));
  EXPECT_EQ(run(db->getJobSiteNoteAttachments(QStringLiteral("N1")).get()).size(), 0u);
  run(db->setJobsiteNotePendingDelete(false, QStringLiteral("N1")).run());
  EXPECT_EQ(run(db->getJobSiteNoteAttachments(QStringLiteral("N1")).get()).size(), 2u);
  // The status deleted hides one attachment of a note that is still shown, which leaves A1.
  run(db->setAttachmentStatus(QStringLiteral("A2"), AttachmentStatus::deleted).run());
  EXPECT_EQ(run(db->getJobSiteNoteAttachmentsForCategory(NoteCategory::tile, QStringLiteral("L1")).get()).size(), 1u);
}

TEST_F(NotesTest, CategoryNotesAreFoundWithAnEmptyAttachmentTable) {
  // The category query depends on the attachment table, as its re-run on an attachment write
  // shows. A join that demanded an attachment would lose this note.
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1"), NoteCategory::wood));
  EXPECT_EQ(run(db->getJobSiteNotesForCategory(NoteCategory::wood, QStringLiteral("L1")).get()).size(), 1u);
  EXPECT_TRUE(run(db->getJobSiteNotesForCategory(NoteCategory::tile, QStringLiteral("L1")).get()).empty());
}

TEST_F(NotesTest, DeletingANoteRemovesItsAttachmentsAndLogsThem) {
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1")));
  addAttachment(attachment(QStringLiteral("A1"), QStringLiteral("N1"), QStringLiteral("L1")));
  Watcher<JobSiteNoteAttachmentData> attachments;
  attachments.watch(db->jobSiteNoteAttachment().select());
  ASSERT_TRUE(attachments.waitFor(1));
  // The 1 counts the note alone. The loss of its attachment shows in the second delivery and in
  // the log table.
  EXPECT_EQ(run(db->deleteJobsiteNote(QStringLiteral("N1")).run()), 1);
  ASSERT_TRUE(attachments.waitFor(2));
  EXPECT_TRUE(attachments.rows.empty());
  EXPECT_EQ(count(QStringLiteral("RemovedAttachment")), 1);

  // The attachment store deletes the log rows it handled, by id, however many.
  std::vector<SqlValue> handled;
  // The one logged id comes after 40000 that match nothing, so the delete has to go through every
  // slice and return the total.
  for (int i = 0; i < 40000; ++i) handled.emplace_back(QStringLiteral("other-%1").arg(i));
  handled.emplace_back(QStringLiteral("A1"));
  EXPECT_EQ(
      run(db->removedAttachment().deleteWhereIn(QStringLiteral("job_site_note_attachment_id_external"), handled).run()),
      1);
  EXPECT_EQ(count(QStringLiteral("RemovedAttachment")), 0);
}

// The worker finishes the jobs sent to it before the database object goes,
// and they use its tables; the tables went first, so a note saved as the
// program closed was written through freed memory.
TEST_F(NotesTest, AnEditSentJustBeforeTheDatabaseGoesIsWrittenWhole) {
  addNote(note(QStringLiteral("N1"), QStringLiteral("L1")));
  // The worker is busy while the object goes, so the edit still waits.
  db->submit(
      false, [](DbContext&) { test::holdThisThreadAMoment(); }, [](std::exception_ptr) {});
  JobSiteNoteCompanion edit;
  edit.content = QStringLiteral("Edited");
  db->submit(
      true,
      [tables = db.get(), edit](DbContext& c) {
        // The job uses a plain pointer to the object that is being destroyed around it, so the
        // tables must outlive the worker. The pointer is taken before the reset, while db still
        // holds the object.
        tables->jobSiteNote().updateIn(c, edit, QStringLiteral("job_site_note_id_external = ?"),
                                       {QStringLiteral("N1")});
      },
      [](std::exception_ptr) {});
  db.reset();
  // The database object is gone, so the file is read through a connection of its own, which sees
  // what was really written.
  const Connection file = Connection::open(path);
  Statement read = file.prepare(QStringLiteral("SELECT content FROM JobSiteNote"));
  ASSERT_TRUE(read.step());
  EXPECT_EQ(read.columnText(0), QStringLiteral("Edited"));
}

TEST_F(NotesTest, NoteEmailDataTakesAnyLinkedDivisionsSelfCopy) {
  auto link = [&](std::int64_t id, std::int64_t division) {
    DivisionAccountConfigCompanion c;
    c.divisionAccountConfigId = id;
    c.divisionId = division;
    c.accountId = 100;
    c.divisionAccountName = QStringLiteral("Acme");
    c.createdAt = utcAt(0);
    c.updatedAt = utcAt(0);
    run(db->divisionAccountConfig().insert(c));
  };
  // Before the divisions and links below are stored there is no row at all, so callers need
  // getSingleOrNull.
  EXPECT_FALSE(run(db->getNoteEmailDataForJobSite(QStringLiteral("L1")).getSingleOrNull()).has_value());
  EXPECT_FALSE(AccountNoteEmailData::empty().hasAnyNoteRecipients());

  addDivision(1, QStringLiteral("D1"), true);
  addDivision(2, QStringLiteral("D2"), false);
  // The flag goes to the division that is not assigned to the user: for this query the link
  // counts, not the assignment.
  exec(QStringLiteral("UPDATE Division SET enable_email_note_self = 1 WHERE division_id = 2"));
  exec(QStringLiteral("UPDATE Account SET note_email_recipients = '[\"a@x\",\"b@x\"]'"));
  link(1, 1);
  link(2, 2);
  // Two links must still give one row, with the stored JSON array turned into a string list.
  const auto data = run(db->getNoteEmailDataForJobSite(QStringLiteral("L1")).getSingle());
  EXPECT_EQ(data.accountId, 100);
  EXPECT_EQ(data.noteEmailRecipients, (QStringList{"a@x", "b@x"}));
  EXPECT_TRUE(data.enableEmailNoteSelf);
}

}  // namespace
}  // namespace veltrix::db
