// Deleting a lot over a real database and the stand-in service: a lot the
// service knows goes there first and then locally in one transaction; a lot
// that never reached it goes locally with its outbox items, unless a send
// of it is running; failures keep everything and show the one error text.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "controllers/attachment_service.h"
#include "core/service_locator.h"
#include "database/app_paths.h"
#include "model/job_site_create.h"
#include "modules/lot_detail/lot_delete_controller.h"
#include "modules/lot_detail/lot_detail_fixture.h"

namespace veltrix::test {
namespace {

// Extends the seeded lot "L1" with a lot "L2" that is still pending, so the same delete can be
// tried on both kinds. After SetUp, L2 owns four rows (the lot, two tasks, one queued buyer
// update) and L1 three (the lot, one task, one queued update). The tests compare rowsOf with these
// totals, so another seeded row changes the expected numbers below.
class LotDeleteTest : public LotDetailTest {
 protected:
  void SetUp() override {
    LotDetailTest::SetUp();
    OutboxTest::addLot(QStringLiteral("L2"), SyncStatus::pending);
    addTask(1, QStringLiteral("L1"), QStringLiteral("Frame walk"));
    addTask(2, QStringLiteral("L2"), QStringLiteral("Frame walk"));
    addTask(3, QStringLiteral("L2"), QStringLiteral("Tile"));
    queue(updateOf(QStringLiteral("L2")).hasBuyerName(true).buyerName(QStringLiteral("Kim")).build());
    queue(updateOf(QStringLiteral("L1")).hasBuyerName(true).buyerName(QStringLiteral("Lee")).build());
  }
  // Builds a fresh controller for each call and keeps it in the fixture, so a test can read the
  // flags and error text after the task has ended. The next call destroys the previous controller,
  // and with it whatever pointer was handed out through out.
  bool remove(const QString& lotId, LotDeleteDialogController** out = nullptr) {
    dialog = std::make_unique<LotDeleteDialogController>(lotId, *db, *api);
    if (out) *out = dialog.get();
    return runTask(dialog->deleteLot());
  }
  // Adds up the lot row, its tasks and its outbox items, so zero means that nothing of the lot is
  // left in these three tables. The outbox refers to the lot by entity_id, hence the separate
  // condition.
  std::int64_t rowsOf(const QString& lotId) {
    const QString where = QStringLiteral("job_site_id_external = '%1'").arg(lotId);
    return count(QStringLiteral("JobSite"), where) + count(QStringLiteral("JobSiteTask"), where) +
           count(QStringLiteral("OutgoingItem"), QStringLiteral("entity_id = '%1'").arg(lotId));
  }
  std::unique_ptr<LotDeleteDialogController> dialog;
};

const QString kFailed = QStringLiteral("Failed to delete lot. Please try again");

TEST_F(LotDeleteTest, ALotThatNeverReachedTheServiceIsDeletedLocallyWithItsOutboxItems) {
  ASSERT_EQ(rowsOf(QStringLiteral("L2")), 4);
  EXPECT_TRUE(remove(QStringLiteral("L2")));
  EXPECT_TRUE(dialog->isDeleted);
  EXPECT_FALSE(dialog->isDeleting.get());
  // L2 is pending, so the service has nothing to delete and must not be asked.
  EXPECT_TRUE(service.requestsTo(QStringLiteral("/jobsite/delete")).isEmpty());
  EXPECT_EQ(rowsOf(QStringLiteral("L2")), 0);
  // The other lot is untouched.
  EXPECT_EQ(rowsOf(QStringLiteral("L1")), 3);
}

// A lot never sent takes its photos' files with it, and its emptied
// "attach/<lot>" and "thumbs/<lot>" folders too; the other lot's stay.
TEST_F(LotDeleteTest, ALotNeverSentTakesItsPhotoFilesAndTheirFolders) {
  // Registered for this test alone and taken out again on its last line. The checks in between are
  // EXPECT, not ASSERT, so a failed one still lets the test reach that removal.
  locator().emplace<AttachmentService>();
  // Gives a lot one note and one attachment with ids derived from the lot, such as N-L2 and A-L2,
  // and writes a real file at both the image and the thumbnail path.
  const auto photoOf = [&](const QString& lot) {
    OutboxTest::addNote(QStringLiteral("N-") + lot, lot);
    addAttachment(attachment(QStringLiteral("A-") + lot, QStringLiteral("N-") + lot, lot));
    const QStringList paths{
        db::getImagePath(lot, QStringLiteral("N-") + lot, QStringLiteral("A-") + lot, QStringLiteral("jpg")),
        db::getThumbnailPath(lot, QStringLiteral("N-") + lot, QStringLiteral("A-") + lot)};
    for (const QString& path : paths) {
      // QFile does not create missing folders, so without this the open below would fail.
      QDir().mkpath(QFileInfo(path).absolutePath());
      QFile out(path);
      EXPECT_TRUE(out.open(QIODevice::WriteOnly));
      out.write("photo");
    }
    return paths;
  };
  const QStringList kept = photoOf(QStringLiteral("L1"));
  const QStringList gone = photoOf(QStringLiteral("L2"));
  EXPECT_TRUE(remove(QStringLiteral("L2")));
  // The files may still be there when the delete's task has finished, so this waits instead of
  // checking once.
  EXPECT_TRUE(waitUntil([&] {
    return std::ranges::none_of(gone, [](const QString& path) {
      return QFileInfo::exists(path) || QFileInfo::exists(QFileInfo(path).absolutePath());
    });
  })) << "its files and their folders go";
  for (const QString& path : kept) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
  locator().remove<AttachmentService>();
}

TEST_F(LotDeleteTest, ASyncedLotIsDeletedAtTheServiceThenLocally) {
  service.on("POST", QStringLiteral("/jobsite/delete"), FakeResponse::json("{}"));
  EXPECT_TRUE(remove(QStringLiteral("L1")));
  EXPECT_TRUE(dialog->isDeleted);
  const auto requests = service.requestsTo(QStringLiteral("/jobsite/delete"));
  // ASSERT, because the next line indexes the first request.
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].queryValue(QStringLiteral("job_site_id_external")), QStringLiteral("L1"));
  // L1 had an update waiting in the outbox as well; it goes with the lot and its task, taking the
  // count from 3 to 0.
  EXPECT_EQ(rowsOf(QStringLiteral("L1")), 0);
  EXPECT_EQ(rowsOf(QStringLiteral("L2")), 4);
}

TEST_F(LotDeleteTest, ASyncedLotStaysWhenTheServiceRefusesOrCannotBeReached) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // The cases run in turn on one database, which works because each failure must leave the three
  // rows of L1 in place. The unreachable case comes last, since it points the client at another
  // address and nothing here points it back. The 201 case shows that a success status other than
  // 200 still counts as a failure.
  const std::vector<Case> cases{
      {"refused", [this] { service.on("POST", QStringLiteral("/jobsite/delete"), FakeResponse::json("{}", 500)); }},
      {"created, not 200",
       [this] { service.on("POST", QStringLiteral("/jobsite/delete"), FakeResponse::json("{}", 201)); }},
      {"unreachable", [this] { useApiAt(QStringLiteral("http://127.0.0.1:9/v1")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_FALSE(remove(QStringLiteral("L1")));
    EXPECT_EQ(dialog->errorMessage.get(), kFailed);
    EXPECT_FALSE(dialog->isDeleting.get());
    EXPECT_FALSE(dialog->isDeleted);
    EXPECT_EQ(rowsOf(QStringLiteral("L1")), 3);
  }
}

TEST_F(LotDeleteTest, ALotWhoseCreationIsBeingSentIsNotDeletedMeanwhile) {
  JobSiteCreate::Builder create;
  create.jobSiteIdExternal(QStringLiteral("L2"));
  create.identifierMethod(IdentifierMethod::manual);
  create.identifier(QStringLiteral("L2"));
  create.accountId(100);
  create.communityId(10);
  run(dispatcher->insertOutgoingItem(create.build(), QStringLiteral("L2"), EntityType::jobSite,
                                     db::OutgoingType::jobSiteCreate, {.shouldExecute = false}));
  // The creation was inserted last, so this id picks it and not the buyer update queued for L2 in
  // SetUp. Only the creation gets the lock.
  const std::int64_t sending = lastItemId();
  // Claimed by a running send: its lock holds for a minute.
  exec(QStringLiteral("UPDATE OutgoingItem SET lock_time = CAST(strftime('%s','now') AS int), "
                      "lock_expires_time = CAST(strftime('%s','now') AS int) + 60 WHERE item_id = ?1"),
       {sending});
  EXPECT_FALSE(remove(QStringLiteral("L2")));
  EXPECT_EQ(dialog->errorMessage.get(), kFailed);
  // The four rows from SetUp plus the queued creation: a blocked delete removes none of them.
  EXPECT_EQ(rowsOf(QStringLiteral("L2")), 5);
  // Once the claim has expired (the send ended without an answer) the lot can go.
  exec(QStringLiteral("UPDATE OutgoingItem SET lock_expires_time = CAST(strftime('%s','now') AS int) - 1 "
                      "WHERE item_id = ?1"),
       {sending});
  EXPECT_TRUE(remove(QStringLiteral("L2")));
  EXPECT_EQ(rowsOf(QStringLiteral("L2")), 0);
}

TEST_F(LotDeleteTest, ALotAlreadyGoneClosesTheDialogWithoutARequest) {
  // The result is true so that the dialog can close, while isDeleted stays false because this call
  // deleted nothing.
  EXPECT_TRUE(remove(QStringLiteral("gone")));
  EXPECT_FALSE(dialog->isDeleted);
  EXPECT_TRUE(dialog->errorMessage.get().isEmpty());
  EXPECT_TRUE(service.requests().isEmpty());
}

}  // namespace
}  // namespace veltrix::test
