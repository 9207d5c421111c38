// The notes drawer over a real database file, with the outbox talking to the
// stand-in service on loopback, shown offscreen: the category cards follow
// the notes, a category's cards offer Edit and Delete to their author only,
// the composer writes and edits notes with Enter, a given-up note offers
// Retry, and the gallery moves, counts, deletes and names saved copies.

#include "modules/notes/notes_drawer.h"
#include "controllers/attachment_gallery_controller.h"
#include "controllers/attachment_service.h"
#include "controllers/note_edit_controller.h"
#include "controllers/note_submitter.h"
#include "controllers/theme_mode.h"
#include "core/service_locator.h"
#include "model/job_site_update.h"
#include "modules/notes/attachment_gallery.h"
#include "modules/notes/category_notes_page.h"
#include "modules/notes/new_note_controls.h"
#include "modules/notes/note_card.h"
#include "modules/notes/note_categories_page.h"
#include "modules/notes/notes_controller.h"
#include "modules/notes/photo_grid.h"
#include "navigation/upload_popover.h"
#include "navigation/upload_status_indicator.h"
#include "notes_fixture.h"
#include "support/accessibility_check.h"
#include "support/outbox_fixture.h"
#include "support/photo_samples.h"
#include "support/user_input.h"
#include "widgets/animations.h"
#include "widgets/not_sent_bar.h"
#include "widgets/theme.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace veltrix::test {
namespace {

// Drives the notes drawer and the photo gallery as real widgets and checks both what they show and
// which rows the database ends up with. The drawer tests open it with openDrawer(), most go on to
// the Cabinets page with openCabinets(), act by mouse, key or direct call, and then wait with
// waitUntil, since a database change reaches the cards later. Rows a card must show from the start
// are written before the drawer opens. The gallery tests build their own widget from a controller
// and must delete it. The upload indicator test registers its own service and removes it at the
// end.
TEST_F(NotesDrawerTest, CategoryCardsShowTheNewestNoteOfEachCategory) {
  openDrawer();
  const auto& cards = drawer->rootPage()->cardModel()->cards();
  // Asserted, not just expected: the lines below index up to cards[5], which a shorter list would
  // not have.
  ASSERT_EQ(cards.size(), 9u);
  EXPECT_EQ(cards[0].label, QStringLiteral("Lot"));
  EXPECT_EQ(cards[1].label, QStringLiteral("Cabinets"));
  EXPECT_EQ(cards[5].label, QStringLiteral("LVT/Laminate"));
  ASSERT_TRUE(cards[1].latestNote);
  EXPECT_EQ(cards[1].latestNote->jobSiteNoteIdExternal, QStringLiteral("N2"));
  // Compared character for character, including the two spaces after the author. The empty
  // category further down has another form, with a comma and no sentence for a note.
  EXPECT_EQ(CategoryCardModel::accessibleText(cards[1]), QStringLiteral("Cabinets. Ann:  Doors scratched"));
  EXPECT_FALSE(cards[2].latestNote);
  EXPECT_EQ(CategoryCardModel::accessibleText(cards[2]), QStringLiteral("Tile, no notes"));

  // Deleting the newest makes the one before it the preview, at once.
  run(controller->deleteNote(QStringLiteral("N2")));
  // Each attempt asks the model for its cards again and checks the size before indexing, so a list
  // caught in the middle of an update counts as "not yet" instead of being read past its end.
  ASSERT_TRUE(waitUntil([&] {
    const auto& c = drawer->rootPage()->cardModel()->cards();
    return c.size() == 9 && c[1].latestNote && c[1].latestNote->jobSiteNoteIdExternal == QStringLiteral("N1");
  }));
  // The helper returns the offenders, so an empty result is the pass. It runs after the deletion
  // and so covers the cards as they are once updated.
  EXPECT_THAT(controlsWithoutAccessibleName(drawer.get()), ::testing::IsEmpty());
}

// The drawer names its lot as the grid does: by the identifier of an edit
// still queued, and again by the stored one once the edit is gone.
TEST_F(NotesDrawerTest, TheTitleFollowsAQueuedIdentifier) {
  openDrawer();
  // Reads the title afresh on each call, so that the waits see it change.
  const auto titleName = [&] { return drawer->rootPage()->title()->accessibleName(); };
  // The stored identifier has to be seen first. Otherwise the final wait could not tell a title
  // that changed from one that showed 12A from the beginning.
  ASSERT_TRUE(waitUntil([&] { return titleName() == QStringLiteral("Notes of 12"); }));
  const JobSiteUpdate update = JobSiteUpdateBuilder()
                                   .jobSiteIdExternal(QStringLiteral("L1"))
                                   .hasIdentifier(true)
                                   .identifier(QStringLiteral("12A"))
                                   .build();
  // Queued under L1, the lot the drawer is open on. The test itself does not touch the lot's
  // stored identifier, so 12A can reach the title only by way of this edit.
  run(dispatcher->insertOutgoingItem(update, QStringLiteral("L1"), EntityType::jobSite, db::OutgoingType::jobSiteUpdate,
                                     {.shouldExecute = false}));
  EXPECT_TRUE(waitUntil([&] { return titleName() == QStringLiteral("Notes of 12A"); }));
}

TEST_F(NotesDrawerTest, OnlyTheAuthorGetsEditAndDeleteAndNeverWhileEditing) {
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  auto* own = cardOf(page, QStringLiteral("N2"));
  auto* other = cardOf(page, QStringLiteral("N1"));
  // Both pointers are dereferenced in the cases below, so the test stops here if either card is
  // missing.
  ASSERT_TRUE(own && other);
  EXPECT_EQ(page->cards().last(), own) << "newest at the bottom";
  // One state of a card and whether its menu is expected: it takes the user's own note, the mouse
  // over the card and no edit in progress, all three together.
  struct Case {
    NoteCard* card;
    bool hovered;
    bool editing;
    bool menu;
  };
  // The card of N2 serves three of the four rows, so each row sets both the hover and the editing
  // state and inherits nothing from the row before. In the last row the note being edited is N1
  // while the card is N2's: an edit of another note hides the menu too.
  for (const Case& c : {Case{own, false, false, false}, Case{own, true, false, true}, Case{other, true, false, false},
                        Case{own, true, true, false}}) {
    c.card->setHovered(c.hovered);
    c.card->setEditingNoteId(c.editing ? std::optional<QString>(QStringLiteral("N1")) : std::nullopt);
    EXPECT_EQ(c.card->isMenuShown(), c.menu);
    // isVisibleTo() asks whether the button would show if the card did, so the answer does not
    // depend on whether the card itself is on the screen.
    EXPECT_EQ(c.card->editButton()->isVisibleTo(c.card), c.menu);
  }
  EXPECT_THAT(controlsWithoutAccessibleName(page), ::testing::IsEmpty());
}

TEST_F(NotesDrawerTest, TheComposerWritesAndEditsNotesWithEnter) {
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  auto* composer = page->composer();
  EXPECT_FALSE(composer->isOpen());
  // The text field is reached by way of the invitation: the composer starts closed, and this click
  // opens it.
  QTest::mouseClick(composer->invitation(), Qt::LeftButton);
  ASSERT_TRUE(composer->isOpen());

  // Enter with nothing to send does nothing, not even a line break.
  QTest::keyClick(composer->textField(), Qt::Key_Return);
  EXPECT_TRUE(composer->textField()->toPlainText().isEmpty());
  QTest::keyClicks(composer->textField(), QStringLiteral("Hinges loose"));
  // With Shift, Enter breaks the line instead of sending, which is why the stored content below
  // has a newline between its two parts.
  QTest::keyClick(composer->textField(), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(composer->textField(), QStringLiteral("left side"));
  QTest::keyClick(composer->textField(), Qt::Key_Return);
  // The newline stands inside the SQL literal, so the row must match the typed text exactly. A
  // count of exactly one also rules out a note sent twice.
  ASSERT_TRUE(waitUntil([&] { return count("JobSiteNote", "content = 'Hinges loose\nleft side'") == 1; }));
  EXPECT_TRUE(waitUntil([&] { return composer->textField()->toPlainText().isEmpty(); }));
  EXPECT_TRUE(composer->isOpen()) << "stays open after a new note";
  // The two notes of the sample and the new one. The card for the next step is looked up only once
  // the list has taken in the new note.
  ASSERT_TRUE(waitUntil([&] { return page->cards().size() == 3; }));

  // Editing the sent note: the card's Edit fills the composer, Enter saves.
  auto* own = cardOf(page, QStringLiteral("N2"));
  // Edit is shown only on a hovered card, so the hover must come before the click.
  own->setHovered(true);
  QTest::mouseClick(own->editButton(), Qt::LeftButton);
  EXPECT_EQ(composer->textField()->toPlainText(), QStringLiteral("Doors scratched"));
  EXPECT_TRUE(composer->cancelButton()->isVisible());
  // The field already holds the old text. Without selecting it, the typed words would be added to
  // it instead of replacing it.
  composer->textField()->selectAll();
  QTest::keyClicks(composer->textField(), QStringLiteral("Doors fixed"));
  QTest::keyClick(composer->textField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil(
      [&] { return count("JobSiteNote", "job_site_note_id_external = 'N2' AND content = 'Doors fixed'") == 1; }));
  // The changed text alone is not enough: the edit must also wait in the outbox, as a single row
  // grouped under the note's id.
  EXPECT_EQ(count("OutgoingItem", "outgoing_type = 3 AND group_key = 'N2' AND status = 0"), 1);
  // The edit ends some time after the row is written, so the check of the Cancel button has to
  // follow this wait.
  EXPECT_TRUE(waitUntil([&] { return !page->editor().isEditingAnyNote(); }));
  EXPECT_FALSE(composer->cancelButton()->isVisible());
}

TEST_F(NotesDrawerTest, TheLengthLimitAndTheEmailChoice) {
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  auto* composer = page->composer();
  // Opens the composer through the editor's state instead of a click. It must be open before the
  // cases run, because isVisible() on the warning is true only if its parents are shown as well.
  page->editor().hasUserOpenedEdit.set(true);
  struct Case {
    int length;
    bool enabled;
    bool warning;
  };
  // The two sides of the limit: 1000 characters may still be sent and show no warning, 1001
  // disable Send and show it.
  for (const Case& c : {Case{1000, true, false}, Case{1001, false, true}}) {
    composer->textField()->setPlainText(QString(c.length, QLatin1Char('x')));
    EXPECT_EQ(composer->sendButton()->isEnabled(), c.enabled) << c.length;
    EXPECT_EQ(composer->lengthWarning()->isVisible(), c.warning) << c.length;
  }
  // Reads the text left by the last case, so the row with 1001 characters has to stay last.
  EXPECT_EQ(composer->lengthWarning()->text(), QStringLiteral("Note limit exceeded: 1001/1000"));
  // The builder of the sample has no recipients: no e-mail choice.
  EXPECT_FALSE(composer->isEmailOffered());
}

TEST_F(NotesDrawerTest, AGivenUpNoteOffersRetry) {
  // Written before the drawer opens, so that its first load already finds the note given up.
  exec(
      QStringLiteral("UPDATE JobSiteNote SET send_status = 2, sync_status = 0 WHERE job_site_note_id_external = 'N2'"));
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  auto* lost = cardOf(page, QStringLiteral("N2"));
  ASSERT_TRUE(lost && lost->isNotSent());
  ASSERT_TRUE(lost->retryButton());
  EXPECT_FALSE(cardOf(page, QStringLiteral("N1"))->isNotSent());
  QTest::mouseClick(lost->retryButton(), Qt::LeftButton);
  // The click must leave exactly one queued row for the note, not one for each attempt.
  ASSERT_TRUE(
      waitUntil([&] { return count("OutgoingItem", "outgoing_type = 2 AND group_key = 'N2' AND status = 0") == 1; }));
  // The card is looked up again in each attempt and checked for null, since the pointer taken
  // before the retry need not survive the update of the list.
  EXPECT_TRUE(waitUntil([&] {
    auto* card = cardOf(page, QStringLiteral("N2"));
    return card && !card->isNotSent();
  }));
}

// A note edit the service refuses stays on its card: the user's text, the
// bar with the service's reason (also in the card's accessible name), Retry
// and Discard. Retry by keys sends it once more; a refused one discarded by
// the mouse brings the service's text back at once.
TEST_F(NotesDrawerTest, ARefusedNoteEditStaysOnItsCardWithTheReasonUntilSentAgainOrDiscarded) {
  const QString reason = QStringLiteral("Notes older than a week are locked.");
  // Registered before anything is sent, so that the very first edit meets the refusal. The same
  // reason string is later expected on the card.
  service.on("POST", QStringLiteral("/jobsite/note/update"),
             noteResult(QStringLiteral("N2"), QStringLiteral("L1"), QString(), false, reason));
  online.set(true);
  // Submits an edit of N2 as Ann without the composer and runs one outbox pass, so the edit has
  // been offered to the service when this returns.
  const auto edit = [&](const QString& text) {
    NoteSubmitter submitter{QStringLiteral("L1"), NoteCategory::cabinet, QStringLiteral("N2"), text, {}};
    run(submitter.submitUpdate({*db, *dispatcher, kAnn}));
    runPass();
  };
  // Sent before the drawer exists: the card has to show the refusal from what is stored, not from
  // having seen it happen.
  edit(QStringLiteral("Doors scratched, both"));
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  // Null both when N2 has no card and when its card shows nothing unsent, so one check covers both
  // and a result that is not null can be used at once.
  const auto refusedCard = [&]() -> NoteCard* {
    auto* card = cardOf(page, QStringLiteral("N2"));
    return card && card->isNotSent() ? card : nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return refusedCard() != nullptr; }));
  NoteCard* card = refusedCard();
  EXPECT_EQ(card->details().note.content, QStringLiteral("Doors scratched, both")) << "the user's text stays";
  auto* bar = card->findChild<NotSentBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->text(), QStringLiteral("Not sent: ") + reason);
  // Only the ending is compared; what the name says before it is left open here.
  EXPECT_THAT(card->accessibleName().toStdString(), ::testing::EndsWith(", not sent: " + reason.toStdString()));
  EXPECT_EQ(card->retryButton()->accessibleName(), QStringLiteral("Retry sending the edit"));
  EXPECT_EQ(card->removeUnsentButton()->accessibleName(), QStringLiteral("Discard the unsent edit"));
  EXPECT_THAT(controlsWithoutAccessibleName(drawer.get()), ::testing::IsEmpty());
  // A further pass with the refused edit still there must not send it: the count of requests stays
  // at 1.
  runPass();
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/note/update")).size(), 1) << "not retried on its own";

  // The retry starts a pass of its own: the answer waits until the test has
  // seen the edit queued again.
  Gate taken;
  // From here the service accepts the edit and answers with "Doors scratched, both". That makes it
  // the service's text, the one the discard at the end has to bring back.
  service.on("POST", QStringLiteral("/jobsite/note/update"),
             noteResult(QStringLiteral("N2"), QStringLiteral("L1"), QStringLiteral("Doors scratched, both"), true, {},
                        NoteCategory::cabinet)
                 .when([&taken] { return taken.isOpen(); }));
  // Focus and then Space, the key that presses a focused button, so the retry is shown to work
  // without a mouse.
  card->retryButton()->setFocus();
  QTest::keyClick(card->retryButton(), Qt::Key_Space);
  // Must come before the gate opens: once the service answers, the row may leave the queued state
  // before the count is read.
  ASSERT_TRUE(waitUntil([&] { return count("OutgoingItem", "outgoing_type = 3 AND status = 0") == 1; }));
  taken.open();
  runPass();
  // One refused request and one retry. The pass started by the button and the one run here must
  // not both send the edit.
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/note/update")).size(), 2) << "sent again once";
  ASSERT_TRUE(waitUntil([&] {
    auto* shown = cardOf(page, QStringLiteral("N2"));
    return shown && !shown->isNotSent();
  }));

  service.on("POST", QStringLiteral("/jobsite/note/update"),
             noteResult(QStringLiteral("N2"), QStringLiteral("L1"), QString(), false, reason));
  // Refused twice: the newer edit takes the older one's place.
  edit(QStringLiteral("Doors replaced"));
  edit(QStringLiteral("Doors replaced, both"));
  // Waiting for a refused card alone would not do, as the first of the two edits already produces
  // one. The text tells which edit the card shows.
  ASSERT_TRUE(waitUntil([&] {
    auto* shown = refusedCard();
    return shown && shown->details().note.content == QStringLiteral("Doors replaced, both");
  }));
  QTest::mouseClick(refusedCard()->removeUnsentButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    auto* shown = cardOf(page, QStringLiteral("N2"));
    return shown && !shown->isNotSent() && shown->details().note.content == QStringLiteral("Doors scratched, both");
  })) << "the service's text is back";
  // The first refusal, the accepted retry and the two refused edits make 4, so discarding sends
  // nothing to the service.
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/note/update")).size(), 4);
}

// A note the service refuses to take says so on its card at once, with the
// service's own reason, in the bar and in the card's accessible name. The
// card waits for the user, not for the outbox: no waiting clock, and its
// photo says it waits for the unsent note.
TEST_F(NotesDrawerTest, ARefusedNoteShowsTheServicesReasonAtOnce) {
  const QString reason = QStringLiteral("This lot is closed to notes.");
  service.on("POST", QStringLiteral("/jobsite/note/new"),
             noteResult(QStringLiteral("N9"), QStringLiteral("L1"), QString(), false, reason));
  online.set(true);
  // A new note with one photo, whose path is built from the lot, the note, the photo id and the
  // extension. No picture is written here: the test looks only at the queued upload and at what
  // the tile says.
  NoteSubmitter submitter{QStringLiteral("L1"),
                          NoteCategory::cabinet,
                          QStringLiteral("N9"),
                          QStringLiteral("Hinge"),
                          {{QStringLiteral("P9"), attachmentUploadPath(QStringLiteral("L1"), QStringLiteral("N9"),
                                                                       QStringLiteral("P9"), QStringLiteral("jpg"))}}};
  run(submitter.submitCreate({*db, *dispatcher, kAnn}));
  runPass();
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/note/new")).size(), 1);
  // After a single pass the note's row is already given up instead of being kept for another try.
  EXPECT_EQ(count("OutgoingItem", "outgoing_type = 2 AND status = 2"), 1) << "given up at once";
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  ASSERT_TRUE(waitUntil([&] {
    auto* card = cardOf(page, QStringLiteral("N9"));
    return card && card->isUnsentNote();
  }));
  NoteCard* card = cardOf(page, QStringLiteral("N9"));
  EXPECT_EQ(card->findChild<NotSentBar*>()->text(), QStringLiteral("Not sent: ") + reason);
  EXPECT_THAT(card->accessibleName().toStdString(), ::testing::EndsWith(", not sent: " + reason.toStdString()));
  EXPECT_EQ(card->retryButton()->accessibleName(), QStringLiteral("Retry sending the note"));
  // The clock is searched for by object name, and null means there is none. The name here has to
  // be kept in step with the one the card gives its clock.
  EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("pendingClock")), nullptr) << "it waits for the user";
  ASSERT_NE(card->photoGrid(), nullptr);
  // The note has one photo, so its tile is the first row. Its texts are read from the model's
  // roles and do not depend on painting.
  const QModelIndex tile = card->photoGrid()->model()->index(0, 0);
  EXPECT_EQ(tile.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Photo 1, waiting for the unsent note"));
  EXPECT_EQ(tile.data(Qt::ToolTipRole).toString(), QStringLiteral("Photo 1, waiting for the unsent note"));
  // The note's own row is given up but the upload's row is still queued, so the photo is not lost
  // if the user retries the note.
  EXPECT_EQ(count("OutgoingItem", "outgoing_type = 5 AND status = 0"), 1) << "the photo's upload waits";
}

TEST_F(NotesDrawerTest, DroppedFilesTakePdfPagesAndPicturesUpToTwenty) {
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  QStringList files;
  // The extensions are in upper case here and for the pictures below, so the type has to be
  // recognised whatever the case.
  const QString pdf = tempFile(QStringLiteral("plan.PDF"));
  // Seven pages, two more than are taken from one PDF, so that the cut to five shows.
  writeTestPdf(pdf, std::vector<QSizeF>(7, kLetterPoints));
  files << pdf;
  // With the five pages these 18 would make 23, which the limit of 20 cuts to 15 pictures.
  for (int i = 0; i < 18; ++i) {
    files << tempFile(QStringLiteral("p%1.JPEG").arg(i));
    writeTestJpeg(files.back(), {64, 48});
  }
  files << tempFile(QStringLiteral("skip.gif"));
  run(page->addDroppedFiles(files));
  // 5 pages of the PDF, then 15 of the 18 pictures.
  EXPECT_EQ(page->editor().attachments.get().size(), 20u);
  EXPECT_TRUE(page->composer()->isOpen());
  EXPECT_FALSE(page->composer()->addButton()->isEnabled());
  // files[0] is the PDF, so this offers a single picture to a full list, which must stay at 20.
  run(page->addDroppedFiles({files[1]}));
  EXPECT_EQ(page->editor().attachments.get().size(), 20u);
  // Leaving the page removes the staged files.
  run(drawer->back());
  // back() has been run to its end, so the folder can be read without waiting.
  EXPECT_TRUE(QDir(tempFile(QStringLiteral(".staging")))
                  .entryList({QStringLiteral("*.jpg"), QStringLiteral("*.webp")}, QDir::Files)
                  .isEmpty());
}

// Adds sample photos and a gallery window to the drawer's fixture. One gallery is tracked at a
// time: a test that calls show() again must have deleted the one before, as TearDown() frees only
// the last.
class GalleryTest : public NotesDrawerTest {
 protected:
  // Writes the pictures and returns entries for them. Files count from 0 and ids from 1, so
  // photos(3) gives g0.jpg to g2.jpg with the ids P1 to P3. Another call writes the same file
  // names again.
  std::vector<api::PreviewImageModel> photos(int count) {
    std::vector<api::PreviewImageModel> list;
    for (int i = 0; i < count; ++i) {
      const QString path = tempFile(QStringLiteral("g%1.jpg").arg(i));
      writeTestJpeg(path, {80, 60});
      api::PreviewImageModel p;
      p.id = QStringLiteral("P%1").arg(i + 1);
      p.imagePath = path;
      p.thumbnailPath = path;
      p.isLocalFile = true;
      p.note = QStringLiteral("Note text");
      list.push_back(p);
    }
    return list;
  }
  // Hands the controller over to a new gallery that has no parent, so nothing but the test or
  // TearDown() deletes it. The fixed size gives the layout checks a known window.
  AttachmentGallery* show(std::unique_ptr<AttachmentGalleryController> c, std::optional<db::JobSiteGridData> lot = {}) {
    gallery = new AttachmentGallery(std::move(c), lot, nullptr);
    gallery->resize(1000, 700);
    gallery->show();
    return gallery;
  }
  // The gallery goes first because its controller may be watching the fixture's database. If the
  // test has already deleted it, the pointer is null and the delete does nothing.
  void TearDown() override {
    delete gallery.data();
    NotesDrawerTest::TearDown();
  }
  // Turns null by itself when the gallery is destroyed, whether by a test or by its own closing.
  // Tests also use this to see that it closed.
  QPointer<AttachmentGallery> gallery;
};

TEST_F(GalleryTest, ArrowsMoveWithinTheListAndTheCounterFollows) {
  auto* g = show(AttachmentGalleryController::forAttaching(photos(5), QStringLiteral("P3")));
  EXPECT_EQ(g->counter()->text(), QStringLiteral("3 / 5"));
  QTest::keyClick(g, Qt::Key_Left);
  EXPECT_EQ(g->counter()->text(), QStringLiteral("2 / 5"));
  // From 2 the first key reaches 1 and the second has nowhere to go.
  QTest::keyClick(g, Qt::Key_Left);
  QTest::keyClick(g, Qt::Key_Left);
  EXPECT_EQ(g->counter()->text(), QStringLiteral("1 / 5")) << "nothing before the first";
  // Four of the six keys lead from 1 to 5; the other two must leave the counter there and not wrap
  // round to the first.
  for (int i = 0; i < 6; ++i) QTest::keyClick(g, Qt::Key_Right);
  EXPECT_EQ(g->counter()->text(), QStringLiteral("5 / 5")) << "nothing after the last";
  // An unknown id selects the first photo.
  g->controller().setSelectedId(QStringLiteral("nope"));
  // The gallery stood at 5, so a selection that had simply been left alone would show here.
  EXPECT_EQ(g->counter()->text(), QStringLiteral("1 / 5"));
  // A tap slides both bars away; another brings them back.
  EXPECT_TRUE(g->notePanel()->isVisible());
  g->controller().toggleControls();
  // The bars slide, so their visibility and position are checked only when the animation has
  // reached its end.
  finishAnimations(g);
  EXPECT_FALSE(g->topBar()->isVisible());
  EXPECT_FALSE(g->notePanel()->isVisible());
  g->controller().toggleControls();
  finishAnimations(g);
  EXPECT_TRUE(g->topBar()->isVisible());
  // Visible is not enough: the bar must have slid all the way back to the top corner.
  EXPECT_EQ(g->topBar()->pos(), QPoint(0, 0));
  EXPECT_TRUE(g->notePanel()->isVisible());
  EXPECT_EQ(g->notePanel()->geometry().bottom(), g->rect().bottom()) << "along the bottom";
  EXPECT_THAT(controlsWithoutAccessibleName(g), ::testing::IsEmpty());
}

TEST_F(GalleryTest, DeletingKeepsThePositionWithinTheList) {
  // An empty counterAfter means that no photo is left and the gallery is expected to close.
  struct Case {
    const char* name;
    int count;
    QString shown;
    QString counterAfter;
    QString currentAfter;
  };
  // With P3 of three deleted there is nothing after it, so the selection steps back to P2, now 2
  // of 2. With P2 deleted, P3 moves into its place and is 2 of 2 as well.
  const std::vector<Case> cases{
      {"last of three", 3, QStringLiteral("P3"), QStringLiteral("2 / 2"), QStringLiteral("P2")},
      {"middle of three", 3, QStringLiteral("P2"), QStringLiteral("2 / 2"), QStringLiteral("P3")},
      {"the only one", 1, QStringLiteral("P1"), QString(), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* g = show(AttachmentGalleryController::forAttaching(photos(c.count), c.shown));
    // Makes closing destroy the gallery, which the case with a single photo detects by the pointer
    // turning null.
    g->setAttribute(Qt::WA_DeleteOnClose);
    g->deleteCurrent();
    if (c.counterAfter.isEmpty()) {
      EXPECT_TRUE(waitUntil([&] { return gallery.isNull(); })) << "closes";
      // The gallery is gone by now and g dangles, so the rest of the loop must not run.
      continue;
    }
    EXPECT_EQ(g->counter()->text(), c.counterAfter);
    EXPECT_EQ(g->controller().currentImage()->id, c.currentAfter);
    delete g;
  }
}

TEST_F(GalleryTest, WatchedPhotosFollowTheDatabase) {
  auto a = attachment(QStringLiteral("A1"), QStringLiteral("N2"), QStringLiteral("L1"));
  // A photo still to be downloaded has no picture to show, hence the "not available" name expected
  // below, although it does count in "1 / 1".
  a.attachmentStatus = db::AttachmentStatus::downloadPending;
  addAttachment(a);
  auto* g = show(AttachmentGalleryController::forNote(*db, QStringLiteral("N2"), QStringLiteral("A1")));
  ASSERT_TRUE(waitUntil([&] { return g->counter()->text() == QStringLiteral("1 / 1"); }));
  EXPECT_EQ(g->image()->accessibleName(), QStringLiteral("Photo not available"));
  // The note goes: its photos go with it.
  run(controller->deleteNote(QStringLiteral("N2")));
  // The gallery gets no call of its own about the deletion: it has to learn of it from the
  // database it watches.
  ASSERT_TRUE(waitUntil([&] { return g->emptyMessage()->isVisible(); }));
  EXPECT_EQ(g->emptyMessage()->text(),
            QStringLiteral("There was an issue displaying attachments.\nNote or attachments may have been deleted."));
}

// A photo opens shown whole across the gallery's pages, as large as they
// let it be, also when it is far taller than wide; a zoom the user chose
// is kept as the gallery changes size.
TEST_F(GalleryTest, APhotoOpensShownWholeAcrossThePages) {
  // The first photo is smaller than the window and has to be enlarged; the second is 180 times as
  // tall as it is wide and has to be shrunk by its height.
  for (const QSize size : {QSize(80, 60), QSize(12, 2160)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    auto list = photos(1);
    // Replaces the 80x60 sample under the same path. This must happen before show(), so that the
    // gallery loads the new size.
    writeTestJpeg(list[0].imagePath, size);
    auto* g = show(AttachmentGalleryController::forAttaching(list, QStringLiteral("P1")));
    ASSERT_TRUE(waitUntil([&] { return g->pages()->isVisible() && !g->image()->pixmap().isNull(); }));
    const QSize room = g->pages()->viewport()->size();
    const QSize shown = g->image()->pixmap().size();
    EXPECT_TRUE(shown.width() <= room.width() && shown.height() <= room.height())
        << shown.width() << "x" << shown.height() << " in " << room.width() << "x" << room.height();
    // Together with the check above: the photo fits on both sides and fills at least one of them,
    // give or take a pixel for rounding. In a room 600 high, for example, the 12x2160 photo would
    // come out 600 high and about 3 wide.
    EXPECT_TRUE(shown.width() >= room.width() - 1 || shown.height() >= room.height() - 1)
        << shown.width() << "x" << shown.height() << " in " << room.width() << "x" << room.height();
    delete g;
  }
  auto* g = show(AttachmentGalleryController::forAttaching(photos(1), QStringLiteral("P1")));
  ASSERT_TRUE(waitUntil([&] { return g->pages()->isVisible() && !g->image()->pixmap().isNull(); }));
  QTest::keyClick(g->pages(), Qt::Key_Plus);
  const double zoomed = g->zoom();
  // Resizes the viewport itself, enough to refit a photo that follows the room. The zoom is then
  // compared exactly, so it has to be kept and not worked out anew.
  g->pages()->viewport()->resize(g->pages()->viewport()->size() - QSize(10, 10));
  EXPECT_EQ(g->zoom(), zoomed);
}

TEST_F(GalleryTest, SavedCopiesGetASafeSuggestedName) {
  struct Case {
    QString community;
    QString identifier;
    QString label;
    QString expected;
  };
  // Slashes, backslashes and colons turn into underscores, so "a/b\c:d" gives "a_b_c_d". A part
  // that is only ".." becomes "__", while dots within a longer part stay. In "<1>|?*"" six
  // characters are replaced around the 1, giving "_1_____". Empty parts keep their separators.
  const std::vector<Case> cases{
      {QStringLiteral("Oak Ridge"), QStringLiteral("12"), QStringLiteral("Cabinets"),
       QStringLiteral("Oak Ridge - 12 - Cabinets.jpg")},
      {{}, {}, QStringLiteral("Cabinets"), QStringLiteral(" -  - Cabinets.jpg")},
      {QStringLiteral("../../etc"), QStringLiteral("a/b\\c:d"), QStringLiteral("LVT/Laminate"),
       QStringLiteral(".._.._etc - a_b_c_d - LVT_Laminate.jpg")},
      {QStringLiteral(".."), QStringLiteral("<1>|?*\""), QStringLiteral("Tile"),
       QStringLiteral("__ - _1_____ - Tile.jpg")},
  };
  for (const auto& c : cases) {
    const QString name = suggestedSaveName(c.community, c.identifier, c.label);
    EXPECT_EQ(name, c.expected);
    // States the rule apart from the table: whatever the expected names say, the result is a
    // single file name and never a path.
    EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')));
  }
}

TEST_F(NotesDrawerTest, TheUploadIndicatorFollowsTheOutboxCounts) {
  // The indicator is given no service in its constructor, so the store is registered and started
  // before it is created.
  auto& store = locator().emplace<AttachmentService>();
  store.onInit();
  UploadStatusIndicator indicator;
  EXPECT_FALSE(indicator.isVisible()) << "nothing pending";
  // Queues a note with the given number of photos. The photo ids are the note id with an index
  // added, so U1 with three photos has U10, U11 and U12, which the SQL below relies on.
  auto submit = [&](const QString& noteId, int photos) {
    NoteSubmitter s{QStringLiteral("L1"), NoteCategory::tile, noteId, QStringLiteral("x"), {}, NoteType::text, false};
    for (int i = 0; i < photos; ++i) {
      const QString id = noteId + QString::number(i);
      s.uploads.push_back({id, attachmentUploadPath(QStringLiteral("L1"), noteId, id, QStringLiteral("jpg"))});
    }
    run(s.submitCreate({*db, *dispatcher, kAnn}));
  };
  submit(QStringLiteral("U1"), 3);
  ASSERT_TRUE(waitUntil([&] { return store.uploadQueuedCount.get() == 3; }));
  EXPECT_TRUE(indicator.isVisibleTo(nullptr) || indicator.isEnabled());
  auto* popover = indicator.openPopover();
  ASSERT_TRUE(popover);
  EXPECT_EQ(popover->title(), QStringLiteral("Uploading..."));
  EXPECT_EQ(popover->countLine(), QStringLiteral("Transferring 3 attachments"));
  EXPECT_TRUE(popover->retryLine().isEmpty());
  EXPECT_TRUE(popover->isBarMoving());
  EXPECT_FALSE(popover->isRetryable());
  popover->close();

  // Two wait for their retry time and none is queued.
  exec(QStringLiteral("UPDATE OutgoingItem SET status = 3 WHERE outgoing_type = 5 AND entity_id = 'U10'"));
  // U10 has just been given another status, so this reaches only U11 and U12. They stay at status
  // 0 but get a retry time ten minutes ahead, which moves them from the queued count to the retry
  // count.
  exec(
      QStringLiteral("UPDATE OutgoingItem SET expires_retry_cutoff = CAST(strftime('%s','now') AS INT) + 600 "
                     "WHERE outgoing_type = 5 AND status = 0"));
  // The rows were changed by plain SQL, so the watchers of the table are told by name that it
  // changed.
  db->notifyUpdates({{QStringLiteral("OutgoingItem")}});
  ASSERT_TRUE(waitUntil([&] { return store.uploadRetryCount.get() == 2 && store.uploadQueuedCount.get() == 0; }));
  popover = indicator.openPopover();
  EXPECT_EQ(popover->title(), QStringLiteral("Waiting..."));
  EXPECT_EQ(popover->countLine(), QStringLiteral("Attachments are pending"));
  EXPECT_EQ(popover->retryLine(), QStringLiteral("Waiting to retry 2 attachments. Tap to retry now."));
  ASSERT_TRUE(popover->isRetryable());
  // Stands in for the user's tap on the retry line.
  Q_EMIT popover->retryRequested();
  ASSERT_TRUE(waitUntil([&] { return store.uploadRetryCount.get() == 0 && store.uploadQueuedCount.get() == 2; }));
  // The popover is the one opened before the retry: it has to change its text while open.
  EXPECT_EQ(popover->countLine(), QStringLiteral("Transferring 2 attachments"));

  // The last one leaves: "Complete", and the store closes the popover.
  QPointer<UploadPopover> open(popover);
  // Sets every upload row, U10 included, so that nothing is left pending.
  exec(QStringLiteral("UPDATE OutgoingItem SET status = 1 WHERE outgoing_type = 5"));
  db->notifyUpdates({{QStringLiteral("OutgoingItem")}});
  ASSERT_TRUE(waitUntil([&] { return !store.uploadsPending.get(); }));
  // Read straight after the wait, while the popover still exists: the store closes it soon after,
  // and the raw pointer is not used once that has been seen.
  EXPECT_EQ(popover->title(), QStringLiteral("Complete"));
  EXPECT_EQ(popover->countLine(), QStringLiteral("All attachments uploaded"));
  EXPECT_FALSE(popover->isBarMoving());
  EXPECT_TRUE(waitUntil([&] { return open.isNull(); }));
  // The singular form, asked of the static function because the popover is gone by now.
  EXPECT_EQ(UploadPopover::countLineFor(1, true), QStringLiteral("Transferring 1 attachment"));
  // Closed before it is removed, so that the service stops its work first and later tests do not
  // find it in the locator.
  store.onClose();
  locator().remove<AttachmentService>();
}

}  // namespace
}  // namespace veltrix::test
