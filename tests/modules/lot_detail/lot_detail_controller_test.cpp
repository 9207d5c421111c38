// The lot page's state over a real database and the outbox: queued updates
// laid over the stored lot, the information card's edits saved as one lot
// update with the flags of the changed fields, cancel, background changes
// while editing, and a save that the outbox cannot take.

#include <gtest/gtest.h>

#include <functional>

#include "modules/lot_detail/lot_detail_fixture.h"
#include "modules/lotgrid/lot_grid_controller.h"

namespace veltrix::test {
namespace {

using Field = LotTextField;

// Fields from several queued updates add up, and for the same field the later update wins: Kim is
// replaced by Lee, while the job number J-9 from an earlier item stays.
TEST_F(LotDetailTest, QueuedUpdatesAreLaidOverTheStoredLotInQueueOrder) {
  queue(updateOf().hasBuyerName(true).buyerName(QStringLiteral("Kim")).build());
  queue(updateOf().hasJobNumber(true).jobNumber(QStringLiteral("J-9")).build());
  // Another lot's update does not touch this one.
  queue(updateOf(QStringLiteral("L2")).hasBuyerName(true).buyerName(QStringLiteral("Other")).build());
  open();
  EXPECT_EQ(controller->text(Field::buyerName), QStringLiteral("Kim"));
  EXPECT_EQ(controller->text(Field::jobNumber), QStringLiteral("J-9"));
  // text() gives the value with the queued updates applied, whereas buyerName on the lot itself is
  // still what the table holds.
  EXPECT_EQ(controller->jobSite.get()->buyerName, QStringLiteral("Garcia"));  // the stored row stays

  queue(updateOf().hasBuyerName(true).buyerName(QStringLiteral("Lee")).build());
  // The lot query does not read the outbox: it runs again when the lot table is said to have changed.
  db->notifyUpdates({{QStringLiteral("JobSite"), db::UpdateKind::Update}});
  ASSERT_TRUE(waitUntil([&] { return controller->text(Field::buyerName) == QStringLiteral("Lee"); }));
  EXPECT_EQ(controller->text(Field::jobNumber), QStringLiteral("J-9"));
}

// Unlike the buyer name, a queued builder replaces accountId and account on the shown lot itself,
// and the builder selection follows it. The market name is not recomputed from the new builder.
TEST_F(LotDetailTest, AQueuedBuilderChangeShowsTheNewBuilderAndKeepsTheStoredMarket) {
  queue(updateOf().hasAccountId(true).accountId(101).build());
  open();
  const auto& lot = *controller->jobSite.get();
  EXPECT_EQ(lot.accountId, 101);
  ASSERT_TRUE(lot.account);
  EXPECT_EQ(lot.account->accountName, QStringLiteral("Birch Homes"));
  EXPECT_EQ(lot.marketName, QStringLiteral("Austin"));
  ASSERT_TRUE(controller->selectedBuilder.get());
  EXPECT_EQ(controller->selectedBuilder.get()->accountId, 101);
}

TEST_F(LotDetailTest, TheOverdueFlagFollowsTheAssignedDivisions) {
  auto late = lot(QStringLiteral("L3"), 10, 100, QStringLiteral("Lot 3"));
  // Twenty days without a status change is past the 14 days of the division added below, so the
  // lot turns overdue once that division exists.
  late.maxStatusUpdatedAt = std::optional<Timestamp>(db::testing::daysAgo(20));
  AppDbTest::addLot(late);
  open(QStringLiteral("L3"));
  // No assigned division with a day count: never overdue.
  EXPECT_FALSE(controller->jobSite.get()->isOverdue);
  addDivision(1, QStringLiteral("Central"), true, 14);
  // Adding a division does not count as a change of the lot table here, so the test announces one
  // to make the lot query run again.
  db->notifyUpdates({{QStringLiteral("JobSite"), db::UpdateKind::Update}});
  EXPECT_TRUE(waitUntil([&] { return controller->jobSite.get()->isOverdue; }));
}

// One round of editing: edit acts on the controller as the card would, and expected builds the
// complete update that must end up in the outbox. The two are compared as whole updates, so a flag
// too many fails just like a missing one.
struct SaveCase {
  const char* name;
  std::function<void(LotDetailController&)> edit;
  std::function<JobSiteUpdate()> expected;
};

TEST_F(LotDetailTest, SaveQueuesOneUpdateWithTheFlagsOfTheChangedFields) {
  const std::vector<SaveCase> cases{
      {"city only", [](LotDetailController& c) { c.onTextChanged(Field::city, QStringLiteral("Round Rock")); },
       [] { return updateOf().hasJobCity(true).jobCity(QStringLiteral("Round Rock")).build(); }},
      {"manual identifier",
       [](LotDetailController& c) { c.onTextChanged(Field::identifier, QStringLiteral("Lot 1A")); },
       [] {
         // Only the text was typed, yet the method goes along with it, so the service receives the
         // identifier together with how it was made.
         return updateOf()
             .hasIdentifier(true)
             .identifier(QStringLiteral("Lot 1A"))
             .hasIdentifierMethod(true)
             .identifierMethod(IdentifierMethod::manual)
             .build();
       }},
      {"lot and block with an empty block",
       [](LotDetailController& c) {
         // The method is switched first, then the parts are typed. The identifier itself is not
         // typed in this case; it is put together from lot and block.
         c.onIdentifierMethodChanged(IdentifierMethod::lotBlock);
         c.onTextChanged(Field::lot, QStringLiteral("12"));
         c.onTextChanged(Field::block, QString());
       },
       [] {
         // The block went from "A" to empty, which is a change, so it is sent with its flag and an
         // empty text. The identifier is then just "12", without a trailing dash.
         return updateOf()
             .hasLot(true)
             .lot(QStringLiteral("12"))
             .hasBlock(true)
             .block(QString())
             .hasIdentifierMethod(true)
             .identifierMethod(IdentifierMethod::lotBlock)
             .hasIdentifier(true)
             .identifier(QStringLiteral("12"))
             .build();
       }},
      {"lot and block",
       [](LotDetailController& c) {
         c.onIdentifierMethodChanged(IdentifierMethod::lotBlock);
         c.onTextChanged(Field::lot, QStringLiteral("12"));
         c.onTextChanged(Field::block, QStringLiteral("B"));
       },
       [] {
         // With both parts filled the identifier joins them with a dash: 12 and B give "12-B".
         return updateOf()
             .hasLot(true)
             .lot(QStringLiteral("12"))
             .hasBlock(true)
             .block(QStringLiteral("B"))
             .hasIdentifierMethod(true)
             .identifierMethod(IdentifierMethod::lotBlock)
             .hasIdentifier(true)
             .identifier(QStringLiteral("12-B"))
             .build();
       }},
      {"manual to address without editing the address",
       [](LotDetailController& c) { c.onIdentifierMethodChanged(IdentifierMethod::address); },
       [] {
         // The address is sent although nobody edited it, because it now supplies the identifier.
         // Both carry the stored "101 Oak Ridge Dr".
         return updateOf()
             .hasJobAddress(true)
             .jobAddress(QStringLiteral("101 Oak Ridge Dr"))
             .hasIdentifierMethod(true)
             .identifierMethod(IdentifierMethod::address)
             .hasIdentifier(true)
             .identifier(QStringLiteral("101 Oak Ridge Dr"))
             .build();
       }},
      {"builder", [this](LotDetailController& c) { c.onSelectedAccountChanged(account(101)); },
       [] { return updateOf().hasAccountId(true).accountId(101).build(); }},
      {"emptied buyer, sent untrimmed",
       [](LotDetailController& c) {
         // Clearing a field must reach the outbox as a set flag with an empty text; without the
         // flag it would look like a field left alone.
         c.onTextChanged(Field::buyerName, QString());
         c.onTextChanged(Field::jobNumber, QStringLiteral(" J 7 "));
       },
       [] {
         return updateOf()
             .hasJobNumber(true)
             .jobNumber(QStringLiteral(" J 7 "))
             .hasBuyerName(true)
             .buyerName(QString())
             .build();
       }},
      {"nothing changed (Enter)", [](LotDetailController&) {}, [] { return updateOf().build(); }},
  };
  // One controller serves all cases, so each save has to leave it ready for the next round of
  // editing.
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the item saved by the previous case, so that exactly one row can be expected after
    // each save.
    exec(QStringLiteral("DELETE FROM OutgoingItem"));
    controller->toggleEditing();
    ASSERT_TRUE(controller->isEditing.get());
    c.edit(*controller);
    runTask(controller->saveJobSite());
    const auto all = items();
    // ASSERT, because the checks below index the first item. It also covers the last case, where a
    // save without changes still queues an update that carries no field flags.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].type, QStringLiteral("JobSiteUpdate"));
    EXPECT_EQ(all[0].entityType, EntityType::jobSite);
    EXPECT_EQ(all[0].entityId, QStringLiteral("L1"));
    EXPECT_EQ(all[0].outgoingType, db::OutgoingType::jobSiteUpdate);
    EXPECT_EQ(all[0].priority, 50);
    EXPECT_FALSE(all[0].groupKey.has_value());
    const auto queued = queuedUpdates();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0], c.expected());
    // The save leaves editing mode with every mark cleared.
    EXPECT_FALSE(controller->isEditing.get());
    // Walks the LotChange values by number, so a mark added to the enum is checked too as long as
    // kLotChangeCount grows with it.
    for (int i = 0; i < kLotChangeCount; ++i) EXPECT_FALSE(controller->isChanged(LotChange(i))) << i;
    EXPECT_TRUE(controller->saveError.get().isEmpty());
  }
}

TEST_F(LotDetailTest, TheSavedValuesShowAtOnceAndStayShownFromTheOutbox) {
  open();
  controller->toggleEditing();
  controller->onTextChanged(Field::buyerName, QStringLiteral("Kim"));
  runTask(controller->saveJobSite());
  // Checked without waiting: the new value has to be visible as soon as the save's task ends,
  // before the lot query is known to have run again.
  EXPECT_EQ(controller->text(Field::buyerName), QStringLiteral("Kim"));
  // The lot query ran again and found the queued item.
  ASSERT_TRUE(waitUntil([&] {
    // Both optionals are tested before the name is read, since the lot may be shown for a while
    // without its pending update.
    const auto& lot = controller->jobSite.get();
    return lot && lot->pendingUpdate && lot->pendingUpdate->buyerName() == QStringLiteral("Kim");
  }));
  // The save went to the outbox only; the stored row still says Garcia.
  EXPECT_EQ(count(QStringLiteral("JobSite"), QStringLiteral("buyer_name = 'Garcia'")), 1);
}

TEST_F(LotDetailTest, TypingTheStoredValueBackLeavesAQueuedFieldOutOfTheNextSave) {
  queue(updateOf().hasJobCity(true).jobCity(QStringLiteral("Round Rock")).build());
  open();
  EXPECT_EQ(controller->text(Field::city), QStringLiteral("Round Rock"));
  controller->toggleEditing();
  // "Austin" is the value in the lot table, while the field was showing the queued "Round Rock".
  // The mark is decided against the stored value, so it stays off and the save below carries the
  // buyer alone.
  controller->onTextChanged(Field::city, QStringLiteral("Austin"));
  EXPECT_FALSE(controller->isChanged(LotChange::city));
  controller->onTextChanged(Field::buyerName, QStringLiteral("Kim"));
  runTask(controller->saveJobSite());
  const auto queued = queuedUpdates();
  ASSERT_EQ(queued.size(), 2u);
  // Index 0 is the city update queued at the start; the new save comes after it as an item of its
  // own.
  EXPECT_EQ(queued[1], updateOf().hasBuyerName(true).buyerName(QStringLiteral("Kim")).build());
}

TEST_F(LotDetailTest, CancelShowsTheLotAgainAndRenewsTheFields) {
  open();
  controller->toggleEditing();
  // The key is read before typing so that it can be compared after the cancel: a different key
  // shows that the field was renewed, not just given its old text.
  const int buyerKey = controller->fieldKey(Field::buyerName);
  controller->onTextChanged(Field::buyerName, QStringLiteral("Kim"));
  // Removing the builder as well makes the cancel restore a selection and not only texts.
  controller->onSelectedAccountChanged(std::nullopt);
  EXPECT_FALSE(controller->canSave.get());
  controller->endEditing();
  EXPECT_FALSE(controller->isEditing.get());
  EXPECT_EQ(controller->text(Field::buyerName), QStringLiteral("Garcia"));
  EXPECT_NE(controller->fieldKey(Field::buyerName), buyerKey);
  ASSERT_TRUE(controller->selectedBuilder.get());
  EXPECT_EQ(controller->selectedBuilder.get()->accountId, 100);
  for (int i = 0; i < kLotChangeCount; ++i) EXPECT_FALSE(controller->isChanged(LotChange(i))) << i;
  // Cancelling must not leave anything in the outbox.
  EXPECT_TRUE(items().empty());
}

TEST_F(LotDetailTest, ABackgroundChangeWhileEditingKeepsTheUserFieldsAndRefreshesTheOthers) {
  open();
  controller->toggleEditing();
  controller->onTextChanged(Field::buyerName, QStringLiteral("Kim"));
  const int jobNumberKey = controller->fieldKey(Field::jobNumber);
  // Changes two columns at once: the job number, which the user has not touched, and the buyer
  // name, which carries an unsaved edit. The notification after it makes the page read the row
  // again.
  exec(QStringLiteral("UPDATE JobSite SET job_number = 'J-2', buyer_name = 'Smith' WHERE job_site_id_external = 'L1'"));
  db->notifyUpdates({{QStringLiteral("JobSite"), db::UpdateKind::Update}});
  // Waiting for the job number proves that the refresh has arrived; only then does it mean
  // something that the buyer name is still Kim.
  ASSERT_TRUE(waitUntil([&] { return controller->text(Field::jobNumber) == QStringLiteral("J-2"); }));
  EXPECT_NE(controller->fieldKey(Field::jobNumber), jobNumberKey);
  EXPECT_EQ(controller->text(Field::buyerName), QStringLiteral("Kim"));
  EXPECT_TRUE(controller->isChanged(LotChange::buyerName));
  EXPECT_TRUE(controller->isEditing.get());
}

TEST_F(LotDetailTest, WithoutABuilderSaveIsDisabledAndEnterQueuesNothing) {
  open();
  controller->toggleEditing();
  controller->onTextChanged(Field::jobNumber, QStringLiteral("J-1"));
  EXPECT_TRUE(controller->canSave.get());
  controller->onSelectedAccountChanged(std::nullopt);
  EXPECT_TRUE(controller->isChanged(LotChange::builder));
  EXPECT_FALSE(controller->canSave.get());
  // Called directly, as Enter does, without going through the disabled button. The save itself
  // therefore has to refuse a lot without a builder, and it leaves the user in editing mode with
  // nothing queued.
  runTask(controller->saveJobSite());
  EXPECT_TRUE(items().empty());
  EXPECT_TRUE(controller->isEditing.get());
  // An empty identifying text blocks the save button too.
  controller->onSelectedAccountChanged(account(100));
  EXPECT_TRUE(controller->canSave.get());
  // Spaces alone count as empty for this check, although texts such as the job number are saved
  // untrimmed.
  controller->onTextChanged(Field::identifier, QStringLiteral("   "));
  EXPECT_FALSE(controller->canSave.get());
}

// The seeded lot already uses the manual method, so choosing manual again is no change and must
// not open editing. Address differs and starts it, and saving is possible at once because the lot
// has a stored address.
TEST_F(LotDetailTest, ChoosingAnotherIdentifierMethodStartsEditing) {
  open();
  controller->onIdentifierMethodChanged(IdentifierMethod::manual);
  EXPECT_FALSE(controller->isEditing.get());
  EXPECT_FALSE(controller->isChanged(LotChange::identifierMethod));
  controller->onIdentifierMethodChanged(IdentifierMethod::address);
  EXPECT_TRUE(controller->isEditing.get());
  EXPECT_TRUE(controller->isChanged(LotChange::identifierMethod));
  EXPECT_TRUE(controller->canSave.get());
}

TEST_F(LotDetailTest, ASaveTheOutboxCannotStoreBringsTheEditsBackWithAMessage) {
  open();
  // The disk refuses every new outbox row.
  exec(
      QStringLiteral("CREATE TRIGGER refuse_outbox BEFORE INSERT ON OutgoingItem "
                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  controller->toggleEditing();
  controller->onTextChanged(Field::buyerName, QStringLiteral("Kim"));
  // The failed insert does not escape from the task; it ends up as saveError, with the edit and
  // its mark restored so that the user can try again.
  runTask(controller->saveJobSite());
  EXPECT_EQ(controller->saveError.get(), QString::fromUtf8(kEditNotSavedMessage));
  EXPECT_TRUE(controller->isEditing.get());
  EXPECT_EQ(controller->text(Field::buyerName), QStringLiteral("Kim"));
  EXPECT_TRUE(controller->isChanged(LotChange::buyerName));
  EXPECT_TRUE(controller->canSave.get());
  EXPECT_TRUE(items().empty());
  // The shown lot drops the update that was never stored.
  EXPECT_TRUE(waitUntil([&] { return !controller->jobSite.get()->pendingUpdate; }));
  // A later save that the outbox takes clears the message.
  exec(QStringLiteral("DROP TRIGGER refuse_outbox"));
  // Nothing is typed again before this second save: the restored "Kim" alone has to be enough to
  // queue the one item.
  runTask(controller->saveJobSite());
  EXPECT_TRUE(controller->saveError.get().isEmpty());
  EXPECT_EQ(items().size(), 1u);
}

TEST_F(LotDetailTest, TextsBeforeTheLotIsRead) {
  // Built without open(), so onInit does not run and no lot is read. TearDown still calls onClose
  // on it, which means closing has to work on a controller that was not initialised.
  controller =
      std::make_shared<LotDetailController>(QStringLiteral("nope"), LotDetailServices{*db, *store, dispatcher.get()});
  EXPECT_FALSE(controller->jobSite.get());
  EXPECT_EQ(controller->displayDateUpdated(), QStringLiteral("Last updated: N/A"));
  // A task with just a name and no completion, which must read "Pending" instead of a date.
  db::GetJobSiteTasksForJobSiteResult open{QStringLiteral("Frame walk"), std::nullopt, std::nullopt};
  EXPECT_EQ(LotDetailController::displayTaskCompletedDate(open), QStringLiteral("Pending"));
}

}  // namespace
}  // namespace veltrix::test
