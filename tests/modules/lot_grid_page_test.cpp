// The lot grid page over a real database file, with the outbox talking to
// the stand-in service on loopback: grouping and order, overdue and pending
// marks, keyboard navigation and editing, an edit that reaches the service
// and whose mark disappears once the answer is stored, and the texts of an
// empty grid.

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <future>

#include "controllers/attachment_service.h"
#include "controllers/local_state.h"
#include "core/async.h"
#include "core/disk_full.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/outbox_refusal.h"
#include "database/sqlite.h"
#include "helpers/storage_extensions.h"
#include "model/user.h"
#include "modules/lotgrid/cell_painter.h"
#include "modules/lotgrid/lot_grid_controller.h"
#include "modules/lotgrid/lot_grid_drawer.h"
#include "modules/lotgrid/lot_grid_drawer_controller.h"
#include "modules/lotgrid/lot_grid_table.h"
#include "modules/lotgrid/lot_grid_view.h"
#include "modules/lotgrid/status_editor.h"
#include "support/held_thread_pool.h"
#include "support/model_check.h"
#include "support/outbox_fixture.h"
#include "support/shell_test_support.h"
#include "support/sync_fixture.h"
#include "support/user_input.h"
#include "widgets/popover.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

using test::waitUntil;

using Kind = GridLine::Kind;

class LotGridPageTest : public test::OutboxTest {
 protected:
  void SetUp() override {
    OutboxTest::SetUp();
    store = std::make_unique<SettingsStore>(QStringLiteral("veltrix"), tempPath());
    state = &locator().emplace<LocalState>(AppInfo{QStringLiteral("Veltrix"), QStringLiteral("1.0")}, nullptr, *store);
    addOrganisation();
    addCommunity(11, 1, QStringLiteral("Birch Bend"));
    addAccount(101, 1, QStringLiteral("Zephyr Homes"));
    addDivision(1, QStringLiteral("Central"), true, 14);
    auto overdue = lot(QStringLiteral("L10"), 10, 100, QStringLiteral("Lot 10"));
    overdue.maxStatusUpdatedAt = std::optional<Timestamp>(db::testing::daysAgo(20));
    addLot(overdue);
    auto recent = lot(QStringLiteral("L2"), 10, 100, QStringLiteral("Lot 2"));
    recent.maxStatusUpdatedAt = std::optional<Timestamp>(db::testing::daysAgo(2));
    recent.foundationStatus = FoundationStatus::none;
    addLot(recent);
    addLot(lot(QStringLiteral("B1"), 11, 100, QStringLiteral("Lot 1")));
    state->setAccountQuery(100, QStringLiteral("Acme"));
  }
  void TearDown() override {
    view.reset();
    controller.reset();
    locator().remove<LocalState>();
    store.reset();
    OutboxTest::TearDown();
  }

  // "Community 1".."Community n" (ids 21..), each with `lotsEach` lots of
  // the builder 100, "C<n>-<i>" named "Lot <i>", in one transaction.
  void addCommunitiesOfLots(int communities, int lotsEach) {
    run(db->transaction<int>([this, communities, lotsEach](db::DbContext& c) {
      for (int n = 1; n <= communities; ++n) {
        db->community().insertIn(
            c, stamped(db::testing::rows::community(20 + n, 1, QStringLiteral("Community %1").arg(n))));
        for (int i = 1; i <= lotsEach; ++i) {
          db->jobSite().insertIn(
              c, lot(QStringLiteral("C%1-%2").arg(n).arg(i), 20 + n, 100, QStringLiteral("Lot %1").arg(i)));
        }
      }
      return 0;
    }));
  }

  void open(OutgoingDispatcher* outbox) {
    controller = std::make_shared<LotGridController>(LotGridServices{*db, *store, *state, nullptr, outbox});
    view = std::make_unique<LotGridView>(controller);
    test::checkModelsBelow(view.get());
    view->resize(1400, 900);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return controller->status() == LotGridStatus::data; }));
  }
  void open() { open(dispatcher.get()); }
  // In the grid's current status cell: Return opens its list, Down walks to
  // `label`, Return chooses it, as a keyboard user does.
  void chooseByKeys(const QString& label) {
    key(Qt::Key_Return);
    ASSERT_NE(view->popover(), nullptr);
    auto* editor = view->popover()->findChild<StatusEditor*>();
    for (int i = 0; i < editor->count() && editor->currentItem()->text() != label; ++i)
      QTest::keyClick(editor, Qt::Key_Down);
    ASSERT_EQ(editor->currentItem()->text(), label);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return view->popover() == nullptr; }));
  }
  // Opens the page on the active lots in the active window with the
  // keyboard on a cell of the grid, which `current` gets.
  void openWithTheGridFocused(QModelIndex& current) {
    open();
    view->activateWindow();
    ASSERT_TRUE(test::waitForActive(view.get()));
    auto* table = view->table();
    table->setFocus(Qt::TabFocusReason);
    if (!table->currentIndex().isValid()) test::pressKey(Qt::Key_Down);
    current = table->currentIndex();
    ASSERT_TRUE(current.isValid());
  }

  LotGridModel& model() { return view->model(); }
  int rowOf(const QString& lotId) {
    for (int row = 0; row < model().rowCount(); ++row) {
      if (const auto* lot = model().lotAt(row); lot && lot->jobSiteIdExternal == lotId) return row;
    }
    return -1;
  }
  int columnOf(const char* key) {
    for (int c = 1; c < model().columnCount(); ++c) {
      if (model().column(c).key == QLatin1String(key)) return c;
    }
    return -1;
  }
  QString text(int row, int column) { return model().index(row, column).data(Qt::AccessibleTextRole).toString(); }
  void key(int key) { QTest::keyClick(view->table(), Qt::Key(key)); }

  std::unique_ptr<SettingsStore> store;
  LocalState* state = nullptr;
  std::shared_ptr<LotGridController> controller;
  std::unique_ptr<LotGridView> view;
};

TEST_F(LotGridPageTest, GroupsInNaturalOrderWithOverdueAndPendingMarks) {
  queueUpdate(QStringLiteral("L2"), 50, FramingStatus::roof);
  open();
  std::vector<std::pair<Kind, QString>> lines;
  for (int row = 0; row < model().rowCount(); ++row) {
    lines.emplace_back(model().line(row).kind, model().index(row, 0).data().toString());
  }
  const std::vector<std::pair<Kind, QString>> expected{
      {Kind::groupTitle, QStringLiteral("Birch Bend")},
      {Kind::columnHeader, QStringLiteral("Identifier")},
      {Kind::lot, QStringLiteral("Lot 1")},
      {Kind::groupTitle, QStringLiteral("Oak Hill")},
      {Kind::columnHeader, QStringLiteral("Identifier")},
      {Kind::lot, QStringLiteral("Lot 2")},
      {Kind::lot, QStringLiteral("Lot 10")},
      {Kind::spacer, QString()},
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(text(rowOf(QStringLiteral("L10")), 0), QStringLiteral("Lot 10, overdue"));
  EXPECT_EQ(text(rowOf(QStringLiteral("L2")), 0), QStringLiteral("Lot 2"));
  const int framing = columnOf("framing");
  ASSERT_GT(framing, 0);
  EXPECT_EQ(text(rowOf(QStringLiteral("L2")), framing), QStringLiteral("Roof, change not sent yet"));
  EXPECT_TRUE(model().index(rowOf(QStringLiteral("L2")), framing).data(LotGridModel::PendingRole).toBool());
  EXPECT_FALSE(model().index(rowOf(QStringLiteral("L10")), framing).data(LotGridModel::PendingRole).toBool());
  // The visible default columns, in order.
  QStringList titles;
  for (int c = 0; c < model().columnCount(); ++c)
    titles << model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  EXPECT_EQ(titles, (QStringList{"Identifier", "Foundation", "Framing", "Mechanical", "Drywall", "Lot Complete"}));
}

// A lot's notes are counted in the words a screen reader reads for its identifier.
TEST_F(LotGridPageTest, TheIdentifierTellsHowManyNotesTheLotHasInWords) {
  addNote(note(QStringLiteral("N1"), QStringLiteral("L2")));
  for (const char* id : {"N2", "N3"}) addNote(note(QString::fromLatin1(id), QStringLiteral("L10")));
  open();
  EXPECT_EQ(text(rowOf(QStringLiteral("L2")), 0), QStringLiteral("Lot 2, 1 note"));
  EXPECT_EQ(text(rowOf(QStringLiteral("L10")), 0), QStringLiteral("Lot 10, overdue, 2 notes"));
  EXPECT_EQ(text(rowOf(QStringLiteral("B1")), 0), QStringLiteral("Lot 1"));
}

// A new lot moves the lines below it down: the rows that were a group's
// title and column header now hold lots and take a lot's height.
// Leaving the page lets go of its lots on the thread pool: the window does
// not wait while a long list is freed.
TEST_F(LotGridPageTest, LeavingThePageFreesItsLotsOffTheUiThread) {
  open();
  ASSERT_TRUE(waitUntil([&] { return controller->isComplete() && model().isWhole(); }));
  const std::weak_ptr<const LotGridGroups> groups = controller->sharedGroups();
  ASSERT_FALSE(groups.lock()->rows->empty());
  {
    test::HeldThreadPool held;
    view.reset();
    controller.reset();
    EXPECT_FALSE(groups.expired()) << "the lots were freed on the UI thread";
  }
  EXPECT_TRUE(waitUntil([&] { return groups.expired(); }));
}

TEST_F(LotGridPageTest, RowsKeepTheHeightOfWhatTheyNowHoldAfterTheLinesMove) {
  open();
  const int oldTitleRow = 3;
  ASSERT_EQ(model().line(oldTitleRow).kind, Kind::groupTitle);
  addLot(lot(QStringLiteral("B2"), 11, 100, QStringLiteral("Lot 2")));
  addLot(lot(QStringLiteral("B3"), 11, 100, QStringLiteral("Lot 3")));
  ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("B3")) >= 0; }));
  QApplication::processEvents();
  for (QTableView* table : {static_cast<QTableView*>(view->table()), view->table()->identifierView()}) {
    for (int row = 0; row < model().rowCount(); ++row) {
      EXPECT_EQ(table->rowHeight(row), int(lineHeight(model().line(row).kind))) << "row " << row;
    }
  }
}

// A lot whose creation was given up says so in its row: a "Not sent" chip,
// white on red in both looks, and in the name the screen reader reads.
TEST_F(LotGridPageTest, ALotWhoseCreationWasGivenUpIsMarkedNotSentInItsRow) {
  auto given = lot(QStringLiteral("L3"), 10, 100, QStringLiteral("Lot 3"));
  given.syncStatus = SyncStatus::failed;
  addLot(given);
  auto waiting = lot(QStringLiteral("L4"), 10, 100, QStringLiteral("Lot 4"));
  waiting.syncStatus = SyncStatus::pending;
  addLot(waiting);
  auto refused = lot(QStringLiteral("L5"), 10, 100, QStringLiteral("Lot 5"));
  refused.syncStatus = SyncStatus::failed;
  addLot(refused);
  run(db->transaction<void>([this](db::DbContext& c) {
    db::OutgoingItemCompanion creation;
    creation.type = QStringLiteral("JobSiteCreate");
    creation.outgoingType = db::OutgoingType::jobSiteCreate;
    creation.entityType = EntityType::jobSite;
    creation.entityId = QStringLiteral("L5");
    creation.status = db::OutgoingItemStatus::failed;
    creation.data = QStringLiteral("{}");
    db->outgoingItem().insertIn(c, creation);
    std::int64_t id = 0;
    c.forEachRow(QStringLiteral("SELECT max(item_id) FROM OutgoingItem"), {},
                 [&id](const db::ResultRow& r) { id = r.intAt(0); });
    db::writeOutboxRefusal(c, id, QStringLiteral("A lot with this identifier already exists."));
  }));
  open();
  EXPECT_EQ(text(rowOf(QStringLiteral("L3")), 0), QStringLiteral("Lot 3, not sent"));
  EXPECT_EQ(text(rowOf(QStringLiteral("L5")), 0),
            QStringLiteral("Lot 5, not sent: A lot with this identifier already exists."));
  EXPECT_EQ(text(rowOf(QStringLiteral("L4")), 0), QStringLiteral("Lot 4"));
  EXPECT_EQ(text(rowOf(QStringLiteral("L2")), 0), QStringLiteral("Lot 2"));

  auto* ids = view->table()->identifierView();
  // Pixels of the chip's red in a lot's cell, and light pixels of its text
  // inside the chip.
  const auto chipPixels = [&](const QImage& drawn, const QString& lotId) {
    const QRect cell = ids->visualRect(model().index(rowOf(lotId), 0));
    int red = 0;
    QRect chip;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
      for (int x = cell.left(); x <= cell.right(); ++x) {
        if (drawn.pixelColor(x, y) != kNotSentMarkColor) continue;
        ++red;
        chip |= QRect(x, y, 1, 1);
      }
    }
    int light = 0;
    for (int y = chip.top(); y <= chip.bottom(); ++y) {
      for (int x = chip.left(); x <= chip.right(); ++x) light += drawn.pixelColor(x, y).lightness() > 200 ? 1 : 0;
    }
    return std::pair<int, int>{red, light};
  };
  const ThemeMode before = GlobalTheme::lightSlotsSelected() ? ThemeMode::light : ThemeMode::dark;
  for (const ThemeMode look : {ThemeMode::light, ThemeMode::dark}) {
    SCOPED_TRACE(int(look));
    GlobalTheme::setThemeMode(look);
    ids->viewport()->update();
    const QImage drawn = ids->viewport()->grab().toImage();
    const auto [red, text] = chipPixels(drawn, QStringLiteral("L3"));
    EXPECT_GT(red, 200);
    EXPECT_GT(text, 20);
    EXPECT_EQ(chipPixels(drawn, QStringLiteral("L4")).first, 0);
    EXPECT_EQ(chipPixels(drawn, QStringLiteral("L2")).first, 0);
  }
  GlobalTheme::setThemeMode(before);
}

TEST_F(LotGridPageTest, KeyboardMovesBetweenLotCellsAndEndReachesTheLastRow) {
  open();
  auto* table = view->table();
  table->setFocus();
  // Focus puts the cursor on the first lot, or the first arrow does.
  if (!table->currentIndex().isValid()) key(Qt::Key_Down);
  EXPECT_EQ(table->currentIndex().row(), rowOf(QStringLiteral("B1")));
  key(Qt::Key_Down);  // over the next group's name strip and header row
  EXPECT_EQ(table->currentIndex().row(), rowOf(QStringLiteral("L2")));
  key(Qt::Key_Right);
  EXPECT_EQ(table->currentIndex().column(), 1);
  key(Qt::Key_Up);
  EXPECT_EQ(table->currentIndex().row(), rowOf(QStringLiteral("B1")));
  key(Qt::Key_End);
  EXPECT_EQ(table->currentIndex().row(), rowOf(QStringLiteral("L10")));
  EXPECT_EQ(table->verticalScrollBar()->value(), table->verticalScrollBar()->maximum());
  key(Qt::Key_Home);
  EXPECT_EQ(table->currentIndex().row(), rowOf(QStringLiteral("B1")));
  EXPECT_EQ(table->verticalScrollBar()->value(), 0);
}

// The identifier column stands over the grid's first column and never takes
// the keyboard itself: the cursor on an identifier shows its ring there, in
// the ring's colour, while the grid has the keyboard, and no longer once Tab
// has left the grid.
TEST_F(LotGridPageTest, TheCursorOnAnIdentifierShowsItsRingWhileTheGridHasTheKeyboard) {
  open();
  ASSERT_TRUE(test::showActive(view.get()));
  auto* table = view->table();
  table->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(table)) << test::describeFocus();
  if (!table->currentIndex().isValid()) test::pressKey(Qt::Key_Down);
  const QModelIndex cursor = table->currentIndex();
  ASSERT_EQ(cursor.column(), 0);
  const QRgb ring = GlobalTheme::theme().focusRingColor.rgb();
  const auto ringPixels = [&] {
    QTableView* identifiers = table->identifierView();
    const QImage drawn = identifiers->viewport()->grab(identifiers->visualRect(cursor)).toImage();
    int count = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      // Left of the gap stands the panel's strip, in the same colour.
      for (int x = LotGridTable::kIdentifierGap; x < drawn.width(); ++x) count += drawn.pixel(x, y) == ring ? 1 : 0;
    }
    return count;
  };
  EXPECT_GT(ringPixels(), 0) << "the cursor's ring shows on the identifier";
  test::pressKey(Qt::Key_Tab);
  ASSERT_TRUE(waitUntil([&] { return !table->hasFocus(); })) << test::describeFocus();
  EXPECT_EQ(ringPixels(), 0) << "no ring once the grid has lost the keyboard";
}

TEST_F(LotGridPageTest, EditThroughTheOutboxReachesTheServiceAndTheMarkGoesWhenStored) {
  service.on("POST", QStringLiteral("/jobsite/update"),
             lotResult(serviceLot(QStringLiteral("L2"), FramingStatus::none, QStringLiteral("Lot 2"))));
  open();
  auto* table = view->table();
  const int foundation = columnOf("foundation");
  table->setFocus();
  table->setCurrentIndex(model().index(rowOf(QStringLiteral("L2")), foundation));
  key(Qt::Key_F2);
  ASSERT_NE(view->popover(), nullptr);
  auto* editor = view->popover()->findChild<StatusEditor*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->count(), 3);  // Blank, Complete, In Progress
  // All three show without scrolling.
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_GE(editor->viewport()->height(), editor->count() * editor->sizeHintForRow(0));
  EXPECT_EQ(editor->currentItem()->text(), QStringLiteral("Blank"));
  // Escape closes without an edit.
  QTest::keyClick(editor, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return view->popover() == nullptr; }));
  EXPECT_TRUE(items().empty());

  key(Qt::Key_Return);
  editor = view->popover()->findChild<StatusEditor*>();
  QTest::keyClick(editor, Qt::Key_Down);
  QTest::keyClick(editor, Qt::Key_Return);
  const QModelIndex cell = model().index(rowOf(QStringLiteral("L2")), foundation);
  EXPECT_EQ(cell.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Complete, change not sent yet"));
  ASSERT_TRUE(waitUntil([&] { return !items().empty(); }));
  const auto queued = items().front();
  EXPECT_EQ(queued.outgoingType, db::OutgoingType::jobSiteUpdate);
  EXPECT_EQ(queued.entityId, QStringLiteral("L2"));
  ASSERT_TRUE(waitUntil([&] { return item(1).status == db::OutgoingItemStatus::success; }));
  ASSERT_TRUE(waitUntil([&] {
    const int row = rowOf(QStringLiteral("L2"));
    return row >= 0 && !model().index(row, foundation).data(LotGridModel::PendingRole).toBool() &&
           model().index(row, foundation).data(Qt::AccessibleTextRole).toString() == QStringLiteral("Complete");
  }));
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/update")).size(), 1);
}

// A status edit the service refuses stays in its cell, marked not sent with
// the service's reason in its tooltip and accessible name, also in a grid
// opened afresh; it is sent once, never retried on its own. A newer choice
// in the cell takes its place and goes out.
TEST_F(LotGridPageTest, ARefusedEditStaysInItsCellWithTheServicesReasonUntilANewerOneGoes) {
  const QString reason = QStringLiteral("Drywall cannot be set before framing is complete.");
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt, false, reason));
  open();
  auto* table = view->table();
  const int foundation = columnOf("foundation");
  table->setFocus();
  table->setCurrentIndex(model().index(rowOf(QStringLiteral("L2")), foundation));
  auto choose = [&](const QString& label) { chooseByKeys(label); };
  choose(QStringLiteral("Complete"));
  ASSERT_TRUE(waitUntil([&] { return !items().empty() && item(1).status == db::OutgoingItemStatus::failed; }));
  const QString notSent = QStringLiteral("Complete, not sent: ") + reason;
  auto cell = [&] { return model().index(rowOf(QStringLiteral("L2")), foundation); };
  ASSERT_TRUE(waitUntil([&] { return cell().data(Qt::AccessibleTextRole).toString() == notSent; }));
  EXPECT_EQ(cell().data(Qt::ToolTipRole).toString(), notSent);
  EXPECT_TRUE(cell().data(LotGridModel::NotSentRole).toBool());
  EXPECT_FALSE(cell().data(LotGridModel::PendingRole).toBool());
  run(dispatcher->executeOutgoingItems());
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/update")).size(), 1) << "not retried on its own";

  open();
  ASSERT_TRUE(waitUntil([&] { return cell().data(Qt::AccessibleTextRole).toString() == notSent; }));

  service.on("POST", QStringLiteral("/jobsite/update"),
             lotResult(serviceLot(QStringLiteral("L2"), FramingStatus::none, QStringLiteral("Lot 2"))));
  view->table()->setFocus();
  view->table()->setCurrentIndex(cell());
  choose(QStringLiteral("In Progress"));
  ASSERT_TRUE(waitUntil([&] { return service.requestsTo(QStringLiteral("/jobsite/update")).size() == 2; }));
  ASSERT_TRUE(waitUntil([&] { return !cell().data(LotGridModel::NotSentRole).toBool(); }));
  EXPECT_EQ(item(1).status, db::OutgoingItemStatus::canceled) << "the newer choice took its place";
  EXPECT_TRUE(run(db->getNotSentOutgoingItems().get()).empty());
}

TEST_F(LotGridPageTest, AnEditThatCannotBeQueuedIsDroppedAndReported) {
  open(nullptr);
  const int foundation = columnOf("foundation");
  const int row = rowOf(QStringLiteral("L2"));
  EXPECT_TRUE(
      controller->submitEdit(model().line(row).lot, model().column(foundation), int(FoundationStatus::complete)));
  ASSERT_TRUE(waitUntil([&] { return view->messageLine()->isVisible(); }));
  EXPECT_EQ(view->messageLine()->text(), QString::fromUtf8(kEditNotSavedMessage));
  EXPECT_FALSE(model().index(row, foundation).data(LotGridModel::PendingRole).toBool());
  EXPECT_EQ(model().index(row, foundation).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Blank"));
}

// An edit that finds the disk full says so above the grid as long as the
// disk counts as full, as the rail does: once the disk is measured with room
// again, the line ends together with the rail's warning.
TEST_F(LotGridPageTest, TheDiskFullLineEndsWhenTheDiskHasRoomAgain) {
  DiskFullNotices::instance().forgetFailures();
  auto freeSpace = std::make_shared<test::TestFreeSpace>();
  freeSpace->bytes = 0;
  AttachmentService attachments(freeSpace);
  open();
  // The file may grow no more, and the outbox's pages are filled with
  // settled items until one more finds no room.
  run(db->run<void>([](db::DbContext& context) {
    db::Statement pages = context.connection().prepare(QStringLiteral("PRAGMA page_count"));
    ASSERT_TRUE(pages.step());
    context.connection().exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.columnInt(0)));
  }));
  bool full = false;
  for (int i = 0; i < 100000 && !full; ++i) {
    try {
      run(db->run<void>([](db::DbContext& context) {
        context.connection().exec(
            QStringLiteral("INSERT INTO OutgoingItem (type, outgoing_type, entity_type, entity_id, status, data) "
                           "VALUES ('JobSiteUpdate', 1, 1, 'filler', 1, '{}')"));
      }));
    } catch (const std::exception&) {
      full = true;
    }
  }
  ASSERT_TRUE(full);
  view->table()->setFocus();
  view->table()->setCurrentIndex(model().index(rowOf(QStringLiteral("L2")), columnOf("foundation")));
  chooseByKeys(QStringLiteral("Complete"));
  ASSERT_TRUE(waitUntil([&] { return view->messageLine()->isVisible(); }));
  EXPECT_EQ(view->messageLine()->text(), QString::fromUtf8(kDiskFullMessage));
  EXPECT_TRUE(DiskFullNotices::instance().isFull()) << "the rail says so too";
  ASSERT_TRUE(waitUntil([&] { return freeSpace->calls > 0 && !attachments.aboveCriticalDiskSpace.get(); }))
      << "measured as it turned full";

  run(db->run<void>(
      [](db::DbContext& context) { context.connection().exec(QStringLiteral("PRAGMA max_page_count = 1073741823")); }));
  freeSpace->bytes = std::int64_t(2) * 1024 * 1024 * 1024;
  // What the measuring timer does while the disk counts as full.
  run(attachments.checkDiskSpace());
  EXPECT_TRUE(waitUntil([&] { return !view->messageLine()->isVisible(); }));
  EXPECT_FALSE(DiskFullNotices::instance().isFull());
  DiskFullNotices::instance().forgetFailures();
}

TEST_F(LotGridPageTest, CompletedLotsAreCutByInstantWhateverTheirStoredForm) {
  // Completed a day ago, written with an offset instead of "Z"; and ten days ago.
  exec(QStringLiteral("UPDATE JobSite SET job_site_completed_at = ?1 WHERE job_site_id_external = 'L2'"),
       {QString::fromStdString(db::testing::daysAgo(1).toIso8601())
            .replace(QLatin1Char('Z'), QStringLiteral("+00:00"))});
  exec(QStringLiteral("UPDATE JobSite SET job_site_completed_at = ?1 WHERE job_site_id_external = 'L10'"),
       {QString::fromStdString(db::testing::daysAgo(10).toIso8601())});
  open();
  EXPECT_GE(rowOf(QStringLiteral("L2")), 0);
  EXPECT_EQ(rowOf(QStringLiteral("L10")), -1);
  state->showCompleted.set(true);
  ASSERT_TRUE(
      waitUntil([&] { return controller->status() == LotGridStatus::data && rowOf(QStringLiteral("L10")) >= 0; }));
}

// More lots than the first read takes: the first communities show at once,
// with a sign that more is coming, the whole result follows with the same
// start and without the sign, and a lot added between the two is in the
// whole result; the focused lot and the scroll position stay.
// The controller reads the first lots from the moment it is made, before
// its page is built; a page built while that read is under way keeps it when
// it asks for the same lots, and reads its own when the query changed.
TEST_F(LotGridPageTest, TheFirstLotsAreReadAsTheControllerIsMadeAndThePageKeepsOrReplacesThatRead) {
  // More lots than the first read takes, so it reads some communities first.
  constexpr int kCommunities = 8;
  constexpr int kLotsEach = 20;
  addCommunitiesOfLots(kCommunities, kLotsEach);
  const auto make = [this] {
    controller = std::make_shared<LotGridController>(LotGridServices{*db, *store, *state, nullptr, dispatcher.get()});
  };
  // Every lot a result handed to the page held.
  QSet<QString> everShown;
  const auto note = [&] {
    QObject::connect(controller.get(), &LotGridController::groupsChanged, [&] {
      if (controller->status() != LotGridStatus::data) return;
      for (const auto& row : *controller->groups().rows) everShown.insert(row.jobSiteIdExternal);
    });
  };

  make();
  std::vector<bool> completeness;
  QObject::connect(controller.get(), &LotGridController::groupsChanged,
                   [&] { completeness.push_back(controller->isComplete()); });
  ASSERT_TRUE(waitUntil([&] { return controller->status() == LotGridStatus::data; }));
  // No page asked: the first lots came of themselves, before the whole result.
  ASSERT_FALSE(completeness.empty());
  EXPECT_EQ(completeness.front(), false);

  make();
  ASSERT_EQ(controller->status(), LotGridStatus::loading);
  view = std::make_unique<LotGridView>(controller);
  ASSERT_TRUE(waitUntil([&] { return controller->status() == LotGridStatus::data && controller->isComplete(); }));
  EXPECT_EQ(controller->groups().rows->size(), std::size_t(kCommunities * kLotsEach + 3));

  view.reset();
  make();
  state->setCommunityQuery(21, QStringLiteral("Community 1"));
  note();
  view = std::make_unique<LotGridView>(controller);
  ASSERT_TRUE(waitUntil([&] { return controller->status() == LotGridStatus::data && controller->isComplete(); }));
  EXPECT_EQ(everShown.size(), kLotsEach);  // never the lots of the query before
  EXPECT_TRUE(everShown.contains(QStringLiteral("C1-1")));
}

// Everything the first lots are shown with is asked for with them, and a
// small result is mapped at once: once the database has answered, a single
// pass over the waiting events shows them. Start-up has one such turn
// before the window first draws its page made ahead.
TEST_F(LotGridPageTest, OnceTheDatabaseAnsweredOneTurnShowsTheFirstLots) {
  addCommunitiesOfLots(8, 20);
  controller = std::make_shared<LotGridController>(LotGridServices{*db, *store, *state, nullptr, dispatcher.get()});
  // A job sent now runs after every read the controller sent, each of whose
  // answers is then waiting for the UI thread.
  // Waited for without turning the event loop, which would map the answers.
  std::promise<void> answered;
  std::future<void> answering = answered.get_future();
  db->submit(
      false, [&answered](db::DbContext&) { answered.set_value(); }, [](std::exception_ptr) {});
  ASSERT_EQ(answering.wait_for(test::kWaitLimit), std::future_status::ready);
  ASSERT_EQ(controller->status(), LotGridStatus::loading);
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(controller->status(), LotGridStatus::data);
  EXPECT_FALSE(controller->isComplete());
  EXPECT_FALSE(controller->groups().rows->empty());
  ASSERT_TRUE(waitUntil([&] { return controller->isComplete(); }));
}

TEST_F(LotGridPageTest, FirstCommunitiesShowFirstAndTheWholeResultFollows) {
  constexpr int kCommunities = 12;
  constexpr int kLotsEach = 20;
  run(db->transaction<int>([this](db::DbContext& c) {
    for (int n = 1; n <= kCommunities; ++n) {
      db->community().insertIn(c,
                               stamped(db::testing::rows::community(20 + n, 1, QStringLiteral("Community %1").arg(n))));
      for (int i = 1; i <= kLotsEach; ++i) {
        db->jobSite().insertIn(
            c, lot(QStringLiteral("C%1-%2").arg(n).arg(i), 20 + n, 100, QStringLiteral("Lot %1").arg(i)));
      }
    }
    return 0;
  }));
  controller = std::make_shared<LotGridController>(LotGridServices{*db, *store, *state, nullptr, dispatcher.get()});
  view = std::make_unique<LotGridView>(controller);
  test::checkModelsBelow(view.get());
  view->resize(1400, 900);
  struct Shown {
    bool complete;
    QStringList lots;
    QString current;
    int offset;
    bool sign;
  };
  std::vector<Shown> shown;
  const QString added = QStringLiteral("C%1-added").arg(kCommunities);
  QObject::connect(controller.get(), &LotGridController::groupsChanged, view.get(), [&] {
    if (controller->status() != LotGridStatus::data) return;
    Shown now{controller->isComplete(),
              {},
              {},
              view->table()->verticalScrollBar()->value(),
              view->loadingMoreSign()->isVisible()};
    for (int row = 0; row < model().rowCount(); ++row) {
      if (const auto* lot = model().lotAt(row)) now.lots << lot->jobSiteIdExternal;
    }
    if (const auto* lot = model().lotAt(view->table()->currentIndex().row())) now.current = lot->jobSiteIdExternal;
    shown.push_back(now);
    if (shown.size() != 1) return;
    // While the whole result is on its way: a lot is added, a lot focused, the grid scrolled.
    spawn([](db::AppDb& db, db::JobSiteCompanion row) -> QCoro::Task<> {
      auto inserting = db.jobSite().insert(row);
      co_await std::move(inserting);
    }(*db, lot(added, 20 + kCommunities, 100, QStringLiteral("Lot 99"))));
    view->table()->setCurrentIndex(model().index(rowOf(QStringLiteral("C1-3")), 1));
    view->table()->verticalScrollBar()->setValue(120);
  });
  view->show();
  ASSERT_TRUE(waitUntil([&] { return !shown.empty() && shown.back().complete && shown.back().lots.contains(added); }));

  ASSERT_FALSE(shown.front().complete);
  EXPECT_TRUE(shown.front().sign);
  EXPECT_EQ(view->loadingMoreSign()->accessibleName(), QStringLiteral("Loading more lots..."));
  const QStringList& first = shown.front().lots;
  const QStringList& whole = shown.back().lots;
  EXPECT_GE(first.size(), 100);
  EXPECT_LT(first.size(), whole.size());
  EXPECT_EQ(whole.mid(0, first.size()), first);           // the same start: nothing moved, doubled or missing
  EXPECT_EQ(whole.size(), kCommunities * kLotsEach + 4);  // and the three of the fixture, and the one added
  EXPECT_EQ(QSet<QString>(whole.begin(), whole.end()).size(), whole.size());
  // Natural order of communities: "Community 2" before "Community 10".
  EXPECT_LT(whole.indexOf(QStringLiteral("C2-1")), whole.indexOf(QStringLiteral("C10-1")));
  // Once whole, never the first lots alone again.
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_TRUE(shown[i].complete && !shown[i].sign) << i;
  EXPECT_EQ(shown.back().current, QStringLiteral("C1-3"));
  EXPECT_EQ(shown.back().offset, 120);
}

// A whole result longer than the table takes in one turn goes in over
// several: the sign that more is coming stays until the last line is in, and
// every line, the late ones too, has the height of what it holds.
TEST_F(LotGridPageTest, ALongResultGoesInOverSeveralTurnsWithTheSignUntilTheLastLine) {
  constexpr int kCommunities = 250;
  constexpr int kLotsEach = 41;
  static_assert(kCommunities * kLotsEach > LotGridModel::kLinesPerStep);
  addCommunitiesOfLots(kCommunities, kLotsEach);
  controller = std::make_shared<LotGridController>(LotGridServices{*db, *store, *state, nullptr, dispatcher.get()});
  view = std::make_unique<LotGridView>(controller);
  test::checkModelsBelow(view.get());
  view->resize(1400, 900);
  // Seen as the whole result is handed to the page.
  std::optional<std::pair<int, bool>> atWhole;
  QObject::connect(controller.get(), &LotGridController::groupsChanged, view.get(), [&] {
    if (controller->isComplete() && !atWhole) atWhole = {model().rowCount(), view->loadingMoreSign()->isVisible()};
  });
  view->show();
  ASSERT_TRUE(waitUntil([&] { return atWhole && model().isWhole(); }));

  const LotGridGroups& groups = controller->groups();
  EXPECT_LT(atWhole->first, int(groups.lines.size()));
  EXPECT_TRUE(atWhole->second);
  EXPECT_FALSE(view->loadingMoreSign()->isVisible());
  ASSERT_EQ(model().rowCount(), int(groups.lines.size()));
  for (QTableView* table : {static_cast<QTableView*>(view->table()), view->table()->identifierView()}) {
    int wrong = 0;
    for (int row = 0; row < model().rowCount(); ++row)
      wrong += table->rowHeight(row) != int(lineHeight(model().line(row).kind));
    EXPECT_EQ(wrong, 0) << table->objectName().toStdString();
    EXPECT_EQ(table->verticalHeader()->length(), int(groups.totalHeight)) << table->objectName().toStdString();
  }
  // End reaches the very last lot, the fixture's own last community's.
  view->table()->setFocus();
  key(Qt::Key_End);
  EXPECT_GT(view->table()->currentIndex().row(), LotGridModel::kLinesPerStep);
  EXPECT_EQ(view->table()->currentIndex().row(), rowOf(QStringLiteral("L10")));
}

TEST_F(LotGridPageTest, EmptyAndCommunityQueries) {
  open();
  // A tap on a community's name shows that community alone.
  state->setCommunityQuery(11, QStringLiteral("Birch Bend"));
  ASSERT_TRUE(
      waitUntil([&] { return controller->status() == LotGridStatus::data && rowOf(QStringLiteral("L2")) < 0; }));
  EXPECT_GE(rowOf(QStringLiteral("B1")), 0);
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lotGridHeaderLabel"))->text(), QStringLiteral("Lots in"));
  // A builder without lots or communities: the empty text.
  state->setAccountQuery(999, QStringLiteral("Nobody"));
  ASSERT_TRUE(waitUntil([&] { return controller->status() == LotGridStatus::data && controller->groups().isEmpty; }));
  const auto* message = view->findChild<QLabel*>(QStringLiteral("sectionEmptyMessage"));
  ASSERT_NE(message, nullptr);
  bool shown = false;
  for (auto* label : view->findChildren<QLabel*>(QStringLiteral("sectionEmptyMessage"))) {
    if (label->isVisible()) shown = label->text() == QStringLiteral("No data is available, please try again later.");
  }
  EXPECT_TRUE(shown);
}

// While the work that fills the grid finds the disk full, an empty grid says
// so instead of asking to try again later, for as long as it lasts.
TEST_F(LotGridPageTest, AnEmptyGridSaysTheDiskIsFullWhileItIs) {
  open();
  const auto shownMessage = [&] {
    for (auto* label : view->findChildren<QLabel*>(QStringLiteral("sectionEmptyMessage"))) {
      if (label->isVisible()) return label->text();
    }
    return QString();
  };
  const QString noData = QStringLiteral("No data is available, please try again later.");
  const QString full = QString::fromUtf8(kDiskFullMessage);
  auto& notices = DiskFullNotices::instance();
  notices.post(QStringLiteral("Sync"), std::make_exception_ptr(DiskFullError("no room")));
  state->setAccountQuery(999, QStringLiteral("Nobody"));
  ASSERT_TRUE(waitUntil([&] { return controller->status() == LotGridStatus::data && controller->groups().isEmpty; }));
  EXPECT_EQ(shownMessage(), full);
  notices.post(QStringLiteral("Sync"), std::make_exception_ptr(DiskFullError("no room")));
  EXPECT_EQ(shownMessage(), full);
  notices.recovered(QStringLiteral("Sync"));
  EXPECT_EQ(shownMessage(), noData);
  notices.post(QStringLiteral("Outbox"), std::make_exception_ptr(DiskFullError("no room")));
  EXPECT_EQ(shownMessage(), full);
  notices.recovered(QStringLiteral("Outbox"));
}

TEST_F(LotGridPageTest, HeaderNamesTheQueryAndItsFilter) {
  StorageExtensions::writeUser(*store, SettingsKeys::kUser, test::sampleUser(7));
  open();
  auto* label = view->findChild<QLabel*>(QStringLiteral("lotGridHeaderLabel"));
  EXPECT_EQ(label->text(), QStringLiteral("Lots for"));
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lotQueryName"))->text(), QStringLiteral("Acme"));
  auto* chip = view->findChild<QPushButton*>(QStringLiteral("hideCompletedChip"));
  EXPECT_TRUE(chip->isChecked());  // completed lots hidden by default
  QTest::mouseClick(view->findChild<QToolButton*>(QStringLiteral("clearLotQuery")), Qt::LeftButton);
  EXPECT_EQ(state->lotGridQuery.get(), LotGridQuery(UserLotGridQuery{7}));
  ASSERT_TRUE(waitUntil([&] { return label->text() == QStringLiteral("Lots assigned to"); }));
  EXPECT_NE(view->findChild<QComboBox*>(QStringLiteral("lotUserFilter")), nullptr);
  chip->click();
  EXPECT_TRUE(state->showCompleted.get());
}

TEST_F(LotGridPageTest, NotesButtonOpensTheDrawerAndTheShadeClosesIt) {
  open();
  auto* drawer = view->drawer();
  const int row = rowOf(QStringLiteral("L2"));
  auto* ids = view->table()->identifierView();
  const QRect cell = ids->visualRect(model().index(row, 0));
  QTest::mouseClick(ids->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 10, cell.center().y()));
  EXPECT_TRUE(drawer->isOpen());
  EXPECT_EQ(drawer->selectedLot(), QStringLiteral("L2"));
  EXPECT_EQ(drawer->panel()->width(), LotGridDrawer::kNotesWidth);
  QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(drawer->isOpen());
  ASSERT_TRUE(waitUntil([&] { return !drawer->selectedLot(); }));
}

// The shade over the page while the notes are open: the page behind shows
// tinted and softly blurred, so a hard edge on the page turns into a ramp.
TEST(LotGridDrawerShade, TintsAndBlursThePageBehind) {
  GlobalTheme::setThemeMode(ThemeMode::dark);
  GlobalTheme::applyToApplication();
  QWidget page;
  page.setAutoFillBackground(true);
  page.setPalette(QPalette(Qt::white));
  auto* dark = new QWidget(&page);
  dark->setAutoFillBackground(true);
  dark->setPalette(QPalette(Qt::black));
  constexpr int kEdge = 300;
  dark->setGeometry(0, 0, kEdge, 600);
  // The shade alone: no notes.
  LotGridDrawer drawer(std::make_shared<LotGridDrawerController>(), &page);
  page.resize(1400, 600);
  page.show();
  ASSERT_TRUE(test::waitForExposed(&page));
  drawer.open(QStringLiteral("L1"), QStringLiteral("Lot 1"));
  // Fully shown: the fade's effect is gone.
  ASSERT_TRUE(waitUntil([&] { return drawer.isVisible() && drawer.graphicsEffect() == nullptr; }));
  const QImage shown = page.grab().toImage();
  const auto grey = [&](int x) { return qGray(shown.pixel(x, 300)); };
  const int darkSide = grey(kEdge - 20);
  const int lightSide = grey(kEdge + 20);
  // Tinted: neither side shows as it is.
  EXPECT_GT(darkSide, 0);
  EXPECT_LT(lightSide, 255);
  ASSERT_LT(darkSide, lightSide);
  // Blurred: the edge passes through shades between the two sides.
  int between = 0;
  for (int x = kEdge - 4; x < kEdge + 4; ++x) {
    if (grey(x) > darkSide && grey(x) < lightSide) ++between;
  }
  EXPECT_GE(between, 2) << "dark " << darkSide << ", light " << lightSide << ", at the edge " << grey(kEdge - 1) << " "
                        << grey(kEdge);
}

// Page Down and Page Up scroll the grid by 500 px and leave the cell cursor
// where it was; Shift+Enter on a lot opens its notes, and Esc closes them and
// gives the keyboard back to the grid.
TEST_F(LotGridPageTest, PageKeysScrollAndShiftEnterOpensTheNotesThatEscCloses) {
  for (int n = 100; n < 160; ++n) addLot(lot(QStringLiteral("M%1").arg(n), 10, 100, QStringLiteral("Lot %1").arg(n)));
  QModelIndex current;
  ASSERT_NO_FATAL_FAILURE(openWithTheGridFocused(current));
  auto* table = view->table();
  ASSERT_GT(table->verticalScrollBar()->maximum(), 1000);

  test::pressKey(Qt::Key_PageDown);
  ASSERT_TRUE(waitUntil([&] { return table->verticalScrollBar()->value() == 500; }));
  test::pressKey(Qt::Key_PageDown);
  ASSERT_TRUE(waitUntil([&] { return table->verticalScrollBar()->value() == 1000; }));
  test::pressKey(Qt::Key_PageUp);
  ASSERT_TRUE(waitUntil([&] { return table->verticalScrollBar()->value() == 500; }));
  EXPECT_EQ(table->currentIndex(), current);

  test::pressKey(Qt::Key_Return, Qt::ShiftModifier);
  auto* drawer = view->drawer();
  ASSERT_TRUE(drawer->isOpen());
  EXPECT_EQ(drawer->selectedLot(), model().lotAt(current.row())->jobSiteIdExternal);
  ASSERT_TRUE(waitUntil([&] { return drawer->panel()->isAncestorOf(QApplication::focusWidget()); }));
  test::pressKey(Qt::Key_Escape);
  EXPECT_FALSE(drawer->isOpen());
  EXPECT_EQ(QApplication::focusWidget(), table);
  ASSERT_TRUE(waitUntil([&] { return !drawer->selectedLot(); }));
}

// The notes open over the page from the keyboard: Tab and Shift+Tab go
// round the drawer, never to the page under its shade, and Esc closes it
// and gives the keyboard back to the grid's cell it was opened from.
TEST_F(LotGridPageTest, TabAndShiftTabGoRoundTheOpenNotesUntilEscGivesTheKeyboardBack) {
  QModelIndex current;
  ASSERT_NO_FATAL_FAILURE(openWithTheGridFocused(current));
  auto* table = view->table();
  test::pressKey(Qt::Key_Return, Qt::ShiftModifier);
  auto* drawer = view->drawer();
  ASSERT_TRUE(drawer->isOpen());
  ASSERT_TRUE(waitUntil([&] { return drawer->panel()->isAncestorOf(QApplication::focusWidget()); }));
  for (const int key : {Qt::Key_Tab, Qt::Key_Backtab}) {
    QSet<QWidget*> reached;
    for (int press = 0; press < 12; ++press) {
      test::pressKey(key);
      QWidget* focus = QApplication::focusWidget();
      ASSERT_TRUE(focus && drawer->panel()->isAncestorOf(focus))
          << key << " press " << press << ": on " << (focus ? focus->metaObject()->className() : "nothing");
      reached.insert(focus);
    }
    EXPECT_GE(reached.size(), 3) << key << ": the drawer's close button, tabs and cards";
  }
  test::pressKey(Qt::Key_Escape);
  EXPECT_FALSE(drawer->isOpen());
  EXPECT_EQ(QApplication::focusWidget(), table);
  EXPECT_EQ(table->currentIndex(), current);
}

// The status editor from the keyboard alone: Return on a cell opens it on
// the cell's status, Tab and Shift+Tab keep the keyboard in it (never on
// the page behind the open editor), Escape closes it and gives the keyboard
// back to the grid.
TEST_F(LotGridPageTest, TheStatusEditorKeepsTheKeyboardUntilEscapeGivesItBack) {
  open();
  view->activateWindow();
  ASSERT_TRUE(test::waitForActive(view.get()));
  auto* table = view->table();
  table->setFocus(Qt::TabFocusReason);
  table->setCurrentIndex(model().index(rowOf(QStringLiteral("L2")), columnOf("foundation")));
  test::pressKey(Qt::Key_Return);
  ASSERT_NE(view->popover(), nullptr);
  auto* editor = view->popover()->findChild<StatusEditor*>();
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == editor; }));
  for (const int key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Tab}) {
    test::pressKey(key);
    EXPECT_EQ(QApplication::focusWidget(), editor) << key;
    ASSERT_NE(view->popover(), nullptr) << key;
  }
  test::pressKey(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return view->popover() == nullptr; }));
  EXPECT_EQ(QApplication::focusWidget(), table);
  EXPECT_TRUE(items().empty());
}

}  // namespace
}  // namespace veltrix
