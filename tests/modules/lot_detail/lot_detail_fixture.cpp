/*
 * Seeds the database for the lot page tests and gives them short ways to open a page, queue
 * updates and read them back. Updates travel through the dispatcher into the outbox table and are
 * turned back into JobSiteUpdate objects from there, so tests compare what was really stored. The
 * controller works on the database, settings store and dispatcher of the fixture, so it has to be
 * closed before they go.
 */
#include "modules/lot_detail/lot_detail_fixture.h"

#include "core/service_locator.h"
#include "modules/lotgrid/lot_grid_rows.h"

namespace veltrix::test {

void LotDetailTest::SetUp() {
  OutboxTest::SetUp();
  // Queued items stay queued unless a test goes online.
  online.set(false);
  store = std::make_unique<SettingsStore>(QStringLiteral("veltrix"), tempPath());
  addOrganisation();
  addCommunity(11, 1, QStringLiteral("Cedar Park"));
  addAccount(101, 1, QStringLiteral("Birch Homes"));
  auto l1 = lot(QStringLiteral("L1"), 10, 100, QStringLiteral("Lot 1"));
  l1.lot = std::optional<QString>(QStringLiteral("1"));
  l1.block = std::optional<QString>(QStringLiteral("A"));
  l1.jobAddress = std::optional<QString>(QStringLiteral("101 Oak Ridge Dr"));
  l1.jobCity = std::optional<QString>(QStringLiteral("Austin"));
  l1.buyerName = std::optional<QString>(QStringLiteral("Garcia"));
  // A synced lot is one the service knows, which is what sends its deletion there first.
  l1.syncStatus = SyncStatus::synced;
  AppDbTest::addLot(l1);
}

void LotDetailTest::TearDown() {
  // Tests that do not open a page have no controller, hence the check. Closing and releasing it
  // comes before the base class and the store are torn down, since it was built on both.
  if (controller) controller->onClose();
  controller.reset();
  OutboxTest::TearDown();
  store.reset();
}

std::shared_ptr<LotDetailController> LotDetailTest::open(const QString& lotId) {
  controller = std::make_shared<LotDetailController>(lotId, LotDetailServices{*db, *store, dispatcher.get()});
  controller->onInit();
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(waitUntil([&] { return controller->jobSite.get().has_value(); }));
  return controller;
}

void LotDetailTest::queue(const JobSiteUpdate& update) {
  // The entity id is taken from the update itself, so the outbox row and its content name the same
  // lot.
  run(dispatcher->insertOutgoingItem(update, update.jobSiteIdExternal(), EntityType::jobSite,
                                     db::OutgoingType::jobSiteUpdate, {.shouldExecute = false}));
}

std::vector<JobSiteUpdate> LotDetailTest::queuedUpdates() {
  std::vector<JobSiteUpdate> updates;
  for (const auto& item : run(db->getPendingOutgoingItems().get())) {
    // Each item is merged on its own, so two updates of one lot stay two entries; passing the
    // whole list would fold them together.
    for (const auto& [lotId, update] : mergePendingItems({item})) updates.push_back(update);
  }
  return updates;
}

void LotDetailTest::addTask(std::int64_t id, const QString& lotId, const QString& name,
                            std::optional<Timestamp> completedAt, std::optional<std::int64_t> completedBy) {
  db::JobSiteTaskCompanion c;
  c.jobSiteTaskId = id;
  c.divisionId = 1;
  c.jobSiteIdExternal = lotId;
  c.stageType = StageType::framing;
  c.taskName = name;
  c.taskCompletedAt = completedAt;
  c.taskCompletedBy = completedBy;
  c.createdAt = db::testing::utcAt(0);
  c.createdBy = 1;
  c.updatedAt = db::testing::utcAt(0);
  c.updatedBy = 1;
  // A repeated task id overwrites the earlier row, so tests need distinct ids.
  run(db->jobSiteTask().insertOnConflictUpdate(c));
}

db::AccountData LotDetailTest::account(std::int64_t id) {
  return run(db->account().select(QStringLiteral("account_id = ?1"), {id}).getSingle());
}

JobSiteUpdateBuilder LotDetailTest::updateOf(const QString& lotId) {
  JobSiteUpdateBuilder b;
  b.jobSiteIdExternal(lotId);
  return b;
}

}  // namespace veltrix::test
