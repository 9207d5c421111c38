#pragma once
// The notes drawer's fixture: a real database file with a lot, two users and
// their notes, the outbox talking to the stand-in service on loopback, and
// the drawer shown offscreen.

#include "controllers/local_state.h"
#include "controllers/note_edit_controller.h"
#include "core/settings_store.h"
#include "modules/notes/category_notes_page.h"
#include "modules/notes/note_card.h"
#include "modules/notes/note_categories_page.h"
#include "modules/notes/notes_controller.h"
#include "modules/notes/notes_drawer.h"
#include "support/model_check.h"
#include "support/outbox_fixture.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>

namespace veltrix::test {

constexpr std::int64_t kAnn = 7;
constexpr std::int64_t kBob = 8;

class NotesDrawerTest : public OutboxTest {
 protected:
  std::unique_ptr<SettingsStore> stateStore;
  void SetUp() override {
    OutboxTest::SetUp();
    online.set(false);
    // The program always has its state; here it is offline, as the outbox is.
    stateStore = std::make_unique<SettingsStore>(QStringLiteral("veltrix"), tempPath());
    locator().emplace<LocalState>(AppInfo{QStringLiteral("Veltrix"), QStringLiteral("1.0")}, nullptr, *stateStore);
    addOrganisation();
    addUser(kAnn, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addUser(kBob, QStringLiteral("Bob"), QStringLiteral("Ray"));
    addLot(QStringLiteral("L1"), SyncStatus::synced, QStringLiteral("12"));
    note(QStringLiteral("N1"), kBob, NoteCategory::cabinet, QStringLiteral("Old cabinet note"), 1000);
    note(QStringLiteral("N2"), kAnn, NoteCategory::cabinet, QStringLiteral("Doors scratched"), 2000);
    note(QStringLiteral("N3"), kAnn, NoteCategory::lot, QStringLiteral("Gate code 1234"), 1500);
    note(QStringLiteral("N4"), 99, NoteCategory::undefined, QStringLiteral("Stray"), 1600);
    controller = std::make_unique<NotesController>(notesServices());
  }
  // The drawer's services: Ann signed in, the outbox on loopback.
  NotesController::Services notesServices() {
    NotesController::Services services{*db};
    services.notes = [this] { return NoteServices{*db, *dispatcher, kAnn}; };
    services.currentUserId = [] { return std::optional<std::int64_t>(kAnn); };
    services.isUserExternal = [] { return false; };
    return services;
  }
  void TearDown() override {
    drawer.reset();
    window.reset();
    controller.reset();
    locator().remove<LocalState>();
    OutboxTest::TearDown();
  }

  void note(const QString& id, std::int64_t author, NoteCategory category, const QString& content, std::int64_t at) {
    auto row = AppDbTest::note(id, QStringLiteral("L1"), category);
    row.createdBy = author;
    row.content = std::optional<QString>(content);
    row.createdAt = db::testing::utcAt(at);
    row.syncStatus = SyncStatus::synced;
    addNote(row);
  }

  // The drawer alone, or along the right edge of a window of that size (600
  // wide, or the window's width when narrower), as the page shows it.
  void openDrawer(std::optional<QSize> windowSize = std::nullopt) {
    drawer.reset();
    if (windowSize) {
      window = std::make_unique<QWidget>();
      window->resize(*windowSize);
      const int width = std::min(600, windowSize->width());
      drawer = std::make_unique<NotesDrawer>(*controller, drawerLot, window.get());
      drawer->setGeometry(windowSize->width() - width, 0, width, windowSize->height());
      checkModelsBelow(drawer.get());
      window->show();
    } else {
      drawer = std::make_unique<NotesDrawer>(*controller, drawerLot);
      drawer->resize(600, 800);
      checkModelsBelow(drawer.get());
      drawer->show();
    }
    ASSERT_TRUE(waitUntil([&] { return drawer->rootPage()->cardModel()->rowCount() == 9; }));
  }
  CategoryNotesPage* openCabinets() {
    run(drawer->openCategory(NoteCategory::cabinet, QStringLiteral("Cabinets")));
    auto* page = drawer->categoryPage();
    if (!page) {
      ADD_FAILURE() << "the category page did not open";
      return nullptr;
    }
    EXPECT_TRUE(waitUntil([&] { return page->cards().size() >= 2; }));
    return page;
  }
  NoteCard* cardOf(CategoryNotesPage* page, const QString& id) {
    for (auto* card : page->cards()) {
      if (card->details().note.jobSiteNoteIdExternal == id) return card;
    }
    return nullptr;
  }

  // The lot whose notes the drawer shows.
  QString drawerLot = QStringLiteral("L1");
  std::unique_ptr<NotesController> controller;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<NotesDrawer> drawer;
};

}  // namespace veltrix::test
