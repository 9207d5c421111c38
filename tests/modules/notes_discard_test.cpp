// The notes drawer over the sample world the stand-in keeps, offscreen: a
// change of a note that the service refuses is discarded by the user on the
// note's card, everything the change touched comes back as the service has
// it, and a newer change the service takes leaves the service holding what
// the user sees.

#include "controllers/attachment_service.h"
#include "core/service_locator.h"
#include "database/app_paths.h"
#include "fake_service/sample_data.h"
#include "fake_service/sample_store.h"
#include "modules/notes/new_note_controls.h"
#include "modules/notes/photo_grid.h"
#include "notes_fixture.h"
#include "support/photo_samples.h"
#include "support/sample_world.h"
#include "support/scripted_file_chooser.h"
#include "support/user_input.h"
#include "widgets/dialog_flow.h"
#include "widgets/keyboard.h"
#include "widgets/not_sent_bar.h"
#include "widgets/veltrix_dialog.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace veltrix::test {
namespace {

const QString kLot = QStringLiteral("sample-lot-02");

// The drawer of a lot of the sample world with no notes, signed in as the
// world's demo user, the outbox sending to the stand-in, which keeps what it
// takes as the service does and refuses a route on demand.
class NotesWorldTest : public NotesDrawerTest {
 protected:
  void SetUp() override {
    NotesDrawerTest::SetUp();
    if (HasFatalFailure()) return;
    demoId = serveSampleWorldAsDemo(service, *session->token, *db);
    store = &locator().emplace<AttachmentService>();
    store->onInit();
    NotesController::Services services{*db};
    services.notes = [this] { return NoteServices{*db, *dispatcher, demoId}; };
    services.currentUserId = [this] { return std::optional<std::int64_t>(demoId); };
    services.isUserExternal = [] { return false; };
    services.attachments = store;
    controller = std::make_unique<NotesController>(services);
    chooser = std::make_shared<ScriptedOpenChooser>();
    locator().add<OpenFileChooser>(chooser);
    installEnterPressesButtons();
    drawerLot = kLot;
    online.set(true);
  }
  void TearDown() override {
    drawer.reset();
    window.reset();
    sample::liftAllRefusals();
    EXPECT_TRUE(waitUntil([this] { return dispatcher->isIdle(); }));
    if (store) {
      store->onClose();
      locator().remove<AttachmentService>();
    }
    locator().remove<OpenFileChooser>();
    NotesDrawerTest::TearDown();
    leaveSampleWorld();
  }

  // The drawer shown and active, on the lot's category "Lot".
  CategoryNotesPage* openLotNotes() {
    openDrawer();
    if (!showActive(drawer.get())) return nullptr;
    run(drawer->openCategory(NoteCategory::lot, QStringLiteral("Lot")));
    return drawer->categoryPage();
  }

  // Pictures for the photo picker to answer with.
  QStringList pictures(const QString& stem, int count) {
    QStringList files;
    for (int i = 0; i < count; ++i) {
      files << tempFile(QStringLiteral("%1-%2.jpg").arg(stem).arg(i));
      writeTestJpeg(files.last(), {160, 120}, 0, QColor::fromHsv(40 * i, 200, 200), Qt::darkGray);
    }
    return files;
  }
  // Adds the pictures through the composer's "Add photos" and waits until
  // they are ready to send.
  void addPhotos(NoteEditController& editor, NewNoteControls* composer, const QStringList& files) {
    const std::size_t before = editor.attachments.get().size();
    chooser->files = files;
    clickOn(composer->addButton());
    ASSERT_TRUE(waitUntil([&] {
      const auto& all = editor.attachments.get();
      return all.size() == before + std::size_t(files.size()) &&
             std::none_of(all.begin(), all.end(), [](const auto& a) { return a.isConverting; });
    }));
  }
  // Enter in the note's text sends the note, or saves the edit.
  void send(NewNoteControls* composer) {
    clickOn(composer->textField());
    pressKey(Qt::Key_Return);
  }
  // Writes a note with photos through the composer, as the user does.
  QString writeNote(CategoryNotesPage* page, const QString& text, int photos) {
    NewNoteControls* composer = page->composer();
    if (!composer->isOpen()) clickOn(composer->invitation());
    clickOn(composer->textField());
    typeText(text);
    if (photos > 0) addPhotos(page->editor(), composer, pictures(text.left(8), photos));
    if (HasFatalFailure()) return {};
    send(composer);
    QString id;
    EXPECT_TRUE(waitUntil([&] {
      id = noteWithText(text);
      return !id.isEmpty() && cardOf(page, id);
    }));
    return id;
  }
  // The first column of each row the query gives.
  QStringList texts(const QString& sql) {
    return run(db->run<QStringList>([sql](db::DbContext& c) {
      QStringList values;
      c.forEachRow(sql, {}, [&values](const db::ResultRow& r) { values << r.textAt(0); });
      return values;
    }));
  }
  QString noteWithText(const QString& text) {
    return texts(QStringLiteral("SELECT job_site_note_id_external FROM JobSiteNote WHERE content = '%1'").arg(text))
        .value(0);
  }
  // Edit on the note's card, by the mouse; the composer holds the note.
  void startEdit(CategoryNotesPage* page, const QString& noteId) {
    NoteCard* card = cardOf(page, noteId);
    ASSERT_NE(card, nullptr);
    card->setHovered(true);
    clickOn(card->editButton());
    ASSERT_TRUE(waitUntil([&] { return page->editor().isEditingAnyNote(); }));
  }
  void retypeText(NewNoteControls* composer, const QString& text) {
    clickOn(composer->textField());
    pressKey(Qt::Key_A, Qt::ControlModifier);
    typeText(text);
  }
  // Tab to the strip, then the keys to its last photo and Delete.
  void deleteLastPhotoInTheStrip(NewNoteControls* composer) {
    AttachmentStrip* strip = composer->strip();
    ASSERT_TRUE(tabUntil([strip] { return QApplication::focusWidget() == strip; })) << describeFocus();
    pressKey(Qt::Key_End);
    // The last tile is the one that adds photos.
    pressKey(Qt::Key_Left);
    ASSERT_FALSE(strip->stripModel()->isAddTile(strip->currentIndex()));
    pressKey(Qt::Key_Delete);
  }
  // Passes, each to its end: what can go has reached the service, and what
  // waits for a change not sent stays.
  bool outboxSettled() {
    for (int pass = 0; pass < 2; ++pass) {
      if (!waitUntil([this] { return dispatcher->isIdle(); })) return false;
      runTask(dispatcher->executeOutgoingItems());
      if (!waitUntil([this] { return dispatcher->isIdle(); })) return false;
    }
    return true;
  }

  // The note as the service keeps it: its text and its photos' ids.
  std::optional<QString> serviceText(const QString& noteId) {
    const auto note = sample::SampleStore::world().find("job_site_notes", noteId.toStdString());
    if (!note) return std::nullopt;
    return QString::fromStdString(note->value("content", std::string()));
  }
  QStringList servicePhotos(const QString& noteId) {
    QStringList ids;
    for (const auto& photo : sample::SampleStore::world().records("job_site_note_attachments")) {
      if (photo.value("job_site_note_id_external", std::string()) == noteId.toStdString())
        ids << QString::fromStdString(photo.value("job_site_note_attachment_id_external", std::string()));
    }
    ids.sort();
    return ids;
  }
  // The note's photos shown here, by id.
  QStringList shownPhotos(const QString& noteId) {
    QStringList ids = texts(QStringLiteral("SELECT job_site_note_attachment_id_external FROM JobSiteNoteAttachment "
                                           "WHERE job_site_note_id_external = '%1' AND attachment_status <> 6")
                                .arg(noteId));
    ids.sort();
    return ids;
  }
  // The files of the photo (image and thumbnail) that are on this computer.
  int filesOf(const QString& noteId, const QString& photoId) {
    return int(QFile::exists(db::getImagePath(kLot, noteId, photoId, QStringLiteral("jpg")))) +
           int(QFile::exists(db::getThumbnailPath(kLot, noteId, photoId)));
  }

  std::int64_t demoId = 0;
  AttachmentService* store = nullptr;
  std::shared_ptr<ScriptedOpenChooser> chooser;
};

// What the user changes of a sent note with three photos.
struct NoteChange {
  const char* name;
  const char* route;  // the service refuses it
  bool text = false;
  bool removeThirdPhoto = false;
  bool addPhoto = false;
  bool deleteNote = false;
};

// Every change of a sent note with three photos, refused by the service, is
// discarded by the user on the card (by keys and by the mouse, in turn):
// the text, the photos removed and the photos added (with their files) are
// back as the service has them. A newer edit the service takes then leaves
// it holding the user's newer text and the note's three photos, and nothing
// of the discarded change.
TEST_F(NotesWorldTest, ADiscardedChangeOfANoteLeavesTheServiceHoldingWhatTheUserSees) {
  const NoteChange changes[] = {
      {"text", "/jobsite/note/update", true},
      {"photo removed", "/jobsite/note/update", false, true},
      {"photo added", "/jobsite/note/update", false, false, true},
      {"text, photo added and photo removed", "/jobsite/note/update", true, true, true},
      {"deletion", "/jobsite/note/delete", false, false, false, true},
      {"photo upload", "/jobsite/note/attachment/upload", false, false, true},
  };
  CategoryNotesPage* page = openLotNotes();
  ASSERT_NE(page, nullptr);
  NewNoteControls* composer = page->composer();
  int round = 0;
  for (const NoteChange& change : changes) {
    SCOPED_TRACE(change.name);
    ++round;
    const QString text = QStringLiteral("Forms set on lot 2, round %1.").arg(round);
    const QString note = writeNote(page, text, 3);
    ASSERT_FALSE(note.isEmpty());
    ASSERT_TRUE(outboxSettled());
    const QStringList photos = shownPhotos(note);
    ASSERT_EQ(photos.size(), 3);
    ASSERT_EQ(servicePhotos(note), photos) << "a sent note with three uploaded photos";
    ASSERT_EQ(count("JobSiteNoteAttachment",
                    QStringLiteral("job_site_note_id_external = '%1' AND upload_status = 1").arg(note)),
              3);
    ASSERT_EQ(serviceText(note), text);

    const QString reason = QStringLiteral("Refused in round %1.").arg(round);
    sample::refuseRoute(QString::fromLatin1(change.route), reason);
    if (change.deleteNote) {
      NoteCard* card = cardOf(page, note);
      card->setHovered(true);
      clickOn(card->deleteButton());
      ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
      ASSERT_TRUE(waitForFocusInside(openDialogPanels().last()));
      pressKey(Qt::Key_Return);
    } else {
      startEdit(page, note);
      if (HasFatalFailure()) return;
      if (change.text) retypeText(composer, QStringLiteral("Forms moved, round %1.").arg(round));
      if (change.removeThirdPhoto) deleteLastPhotoInTheStrip(composer);
      if (HasFatalFailure()) return;
      if (change.addPhoto) addPhotos(page->editor(), composer, pictures(QStringLiteral("added"), 1));
      if (HasFatalFailure()) return;
      send(composer);
    }
    ASSERT_TRUE(waitUntil([&] {
      NoteCard* card = cardOf(page, note);
      return card && card->isNotSent() && dispatcher->isIdle();
    }));
    ASSERT_TRUE(outboxSettled());
    const QStringList added = [&] {
      QStringList ids = texts(QStringLiteral("SELECT job_site_note_attachment_id_external FROM JobSiteNoteAttachment "
                                             "WHERE job_site_note_id_external = '%1'")
                                  .arg(note));
      ids.sort();
      for (const QString& id : photos) ids.removeAll(id);
      return ids;
    }();
    EXPECT_EQ(added.size(), change.addPhoto ? 1 : 0);
    for (const QString& id : added) EXPECT_EQ(filesOf(note, id), 2) << "the added photo's files are here";
    NoteCard* card = cardOf(page, note);
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("pendingClock")), nullptr) << "it waits for the user";

    // Discard, by keys and by the mouse in turn.
    QPushButton* discard = card->removeUnsentButton();
    ASSERT_NE(discard, nullptr);
    EXPECT_THAT(discard->accessibleName().toStdString(), ::testing::StartsWith("Discard the unsent "));
    if (round % 2 == 0) {
      discard->setFocus();
      pressKey(Qt::Key_Space);
    } else {
      clickOn(discard);
    }
    ASSERT_TRUE(waitUntil([&] {
      NoteCard* shown = cardOf(page, note);
      return shown && !shown->isNotSent();
    }));
    EXPECT_EQ(cardOf(page, note)->details().note.content, text) << "the service's text is back";
    EXPECT_EQ(shownPhotos(note), photos) << "the service's photos are back";
    EXPECT_EQ(cardOf(page, note)->details().photos.size(), 3u);
    for (const QString& id : added) {
      EXPECT_TRUE(waitUntil([&] { return filesOf(note, id) == 0; })) << "an added photo goes with its files";
    }
    for (const QString& id : photos) EXPECT_EQ(filesOf(note, id), 2) << "the service's photos keep theirs";

    // A newer change, taken.
    sample::liftRefusal(QString::fromLatin1(change.route));
    const QString newer = QStringLiteral("Forms checked, round %1.").arg(round);
    startEdit(page, note);
    if (HasFatalFailure()) return;
    retypeText(composer, newer);
    send(composer);
    ASSERT_TRUE(waitUntil([&] { return serviceText(note) == newer; }));
    ASSERT_TRUE(outboxSettled());
    EXPECT_EQ(servicePhotos(note), photos) << "the service holds the note's three photos, and only those";
    EXPECT_EQ(shownPhotos(note), photos);
    EXPECT_TRUE(run(db->getNotSentOutgoingItems().get()).empty());
    if (HasFailure()) return;
  }
}

// A note the service refuses to take exists nowhere else: "Delete the
// unsent note" asks first, Escape keeps it with the keys back on the button,
// and the note and its photo's files go only when the user confirms. A newer
// note goes out and is the one the service holds.
TEST_F(NotesWorldTest, ARefusedNoteIsDeletedOnlyWhenTheUserConfirms) {
  CategoryNotesPage* page = openLotNotes();
  ASSERT_NE(page, nullptr);
  const QString reason = QStringLiteral("This lot is closed to notes.");
  sample::refuseRoute(QStringLiteral("/jobsite/note/new"), reason);
  const QString note = writeNote(page, QStringLiteral("Refused note"), 1);
  ASSERT_FALSE(note.isEmpty());
  ASSERT_TRUE(waitUntil([&] {
    NoteCard* card = cardOf(page, note);
    return card && card->isUnsentNote() && card->photoGrid();
  }));
  ASSERT_TRUE(outboxSettled());
  NoteCard* card = cardOf(page, note);
  EXPECT_EQ(card->findChild<NotSentBar*>()->text(), QStringLiteral("Not sent: ") + reason);
  const QString photo = shownPhotos(note).value(0);
  ASSERT_EQ(filesOf(note, photo), 2);

  // Asked, and kept on Escape, the keys back on the button.
  QPushButton* remove = card->removeUnsentButton();
  EXPECT_EQ(remove->accessibleName(), QStringLiteral("Delete the unsent note"));
  remove->setFocus();
  pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
  QWidget* panel = openDialogPanels().last();
  ASSERT_TRUE(waitForFocusInside(panel)) << describeFocus();
  EXPECT_EQ(focusedName(), QStringLiteral("Delete")) << "Enter answers yes";
  pressKey(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
  ASSERT_NE(cardOf(page, note), nullptr) << "kept";
  EXPECT_TRUE(waitForFocus(cardOf(page, note)->removeUnsentButton())) << describeFocus();
  EXPECT_EQ(filesOf(note, photo), 2);

  // Asked again by the mouse, and deleted on Enter.
  clickOn(cardOf(page, note)->removeUnsentButton());
  ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
  ASSERT_TRUE(waitForFocusInside(openDialogPanels().last())) << describeFocus();
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return cardOf(page, note) == nullptr && openDialogPanels().isEmpty(); }));
  EXPECT_TRUE(waitUntil([&] { return filesOf(note, photo) == 0; })) << "its photo's files go with it";
  EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget()); }))
      << describeFocus();
  EXPECT_FALSE(focusedName().isEmpty()) << describeFocus();

  sample::liftRefusal(QStringLiteral("/jobsite/note/new"));
  const QString newer = writeNote(page, QStringLiteral("Newer note"), 1);
  ASSERT_FALSE(newer.isEmpty());
  ASSERT_TRUE(waitUntil([&] { return servicePhotos(newer).size() == 1; }));
  ASSERT_TRUE(outboxSettled());
  EXPECT_EQ(serviceText(newer), QStringLiteral("Newer note"));
  EXPECT_EQ(serviceText(note), std::nullopt) << "the service never had the discarded note";
  EXPECT_EQ(servicePhotos(note), QStringList());
}

}  // namespace
}  // namespace veltrix::test
