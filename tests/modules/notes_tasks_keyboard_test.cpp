// The notes drawer's and the tasks pages' dialogs used from the keyboard
// alone: the composer written from its invitation, a note deleted or kept
// from its card's menu, the e-mail recipients field, the photo editor, and a
// trigger edited and deleted from the triggers table, its drop-downs heard
// by name. Every key goes to the focused widget through the application, as
// a user's keys do.

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "community_fixture.h"
#include "modules/common/email_text_field.h"
#include "modules/notes/attachment_gallery.h"
#include "modules/notes/new_note_controls.h"
#include "modules/notes/photo_grid.h"
#include "modules/tasks/tasks_pages.h"
#include "navigation/navigator_host.h"
#include "navigation/route_table.h"
#include "notes_fixture.h"
#include "support/accessibility_check.h"
#include "support/focus_recorder.h"
#include "support/photo_samples.h"
#include "support/user_input.h"
#include "widgets/dialog_flow.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

using test::FakeResponse;
using test::focusedName;
using test::focusNamed;
using test::tabUntil;
using test::waitUntil;

// --- notes

class NotesKeyboardTest : public test::NotesDrawerTest {
 protected:
  void SetUp() override {
    NotesDrawerTest::SetUp();
    // As the application does: Enter presses the focused button.
    installEnterPressesButtons();
  }
  // The drawer shown and active, and the Cabinets category (Bob's older
  // note, then Ann's) opened with Down and Enter on the category cards.
  CategoryNotesPage* openCabinetsByKeys() {
    openDrawer();
    if (!test::showActive(drawer.get())) return nullptr;
    auto* cards = drawer->rootPage()->cardList();
    if (!tabUntil([cards] { return QApplication::focusWidget() == cards; })) return nullptr;
    while (cards->currentIndex().row() < 1) test::pressKey(Qt::Key_Down);
    test::pressKey(Qt::Key_Return);
    if (!waitUntil([&] { return drawer->categoryPage() != nullptr; })) return nullptr;
    CategoryNotesPage* page = drawer->categoryPage();
    if (!waitUntil([&] { return page->cards().size() == 2; })) return nullptr;
    return page;
  }
};

// A note typed at once on the invitation keeps every key: the first one
// opens the field and is its first letter.
TEST_F(NotesKeyboardTest, TypingOnTheInvitationKeepsEveryKeyAndEnterSends) {
  CategoryNotesPage* page = openCabinetsByKeys();
  ASSERT_NE(page, nullptr) << test::describeFocus();
  NewNoteControls* composer = page->composer();
  ASSERT_TRUE(test::waitForFocus(composer->invitation())) << test::describeFocus();
  test::typeText(QStringLiteral("Hinge loose"));
  ASSERT_TRUE(composer->isOpen());
  EXPECT_EQ(composer->textField()->toPlainText(), QStringLiteral("Hinge loose"));
  EXPECT_EQ(QApplication::focusWidget(), composer->textField());
  test::pressKey(Qt::Key_Return);
  EXPECT_TRUE(waitUntil([&] {
    const auto all = page->cards();
    return std::any_of(all.begin(), all.end(), [](NoteCard* card) {
      return card->details().note.content == std::optional<QString>(QStringLiteral("Hinge loose"));
    });
  }));
}

// Where the keys land on a category's page, a screen reader hears the text
// field they type into, empty and editable, not a read-only line; what it
// puts there is the note's text, and the field takes the keys.
TEST_F(NotesKeyboardTest, TheInvitationIsHeardAsTheNotesTextField) {
  CategoryNotesPage* page = openCabinetsByKeys();
  ASSERT_NE(page, nullptr) << test::describeFocus();
  NewNoteControls* composer = page->composer();
  ASSERT_TRUE(test::waitForFocus(composer->invitation())) << test::describeFocus();
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::EditableText);
  EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Type a new note"));
  EXPECT_TRUE(face->state().focused);
  EXPECT_TRUE(face->state().editable);
  EXPECT_FALSE(face->state().readOnly);
  ASSERT_NE(face->textInterface(), nullptr);
  EXPECT_EQ(face->textInterface()->characterCount(), 0);
  ASSERT_NE(face->editableTextInterface(), nullptr);
  face->editableTextInterface()->insertText(0, QStringLiteral("Hinge loose"));
  ASSERT_TRUE(waitUntil([&] { return composer->isOpen(); }));
  EXPECT_EQ(composer->textField()->toPlainText(), QStringLiteral("Hinge loose"));
  EXPECT_TRUE(test::waitForFocus(composer->textField())) << test::describeFocus();
}

// Each note of the list is a list item named by its card, and the current
// one is told as focused while the list has the keys, not an unnamed filler.
TEST_F(NotesKeyboardTest, AScreenReaderHearsTheNotesAsItemsAndTheCurrentOne) {
  CategoryNotesPage* page = openCabinetsByKeys();
  ASSERT_NE(page, nullptr) << test::describeFocus();
  QAbstractItemView* list = page->noteList();
  ASSERT_TRUE(test::backtabUntil([list] { return QApplication::focusWidget() == list; })) << test::describeFocus();
  test::pressKey(Qt::Key_End);
  const QList<NoteCard*> cards = page->cards();
  ASSERT_EQ(cards.size(), 2);
  for (NoteCard* card : cards) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::ListItem);
    EXPECT_EQ(face->text(QAccessible::Name).toStdString(), card->accessibleText().toStdString());
    EXPECT_EQ(face->state().focused, card == cards.last()) << card->accessibleText().toStdString();
  }
}

// From the list, End reaches Ann's own note, Tab its menu's Delete, Enter
// opens the question. Escape keeps the note and gives the focus back to
// Delete, also to a card built again while the question was open (a note
// came in); Enter deletes it.
TEST_F(NotesKeyboardTest, ANoteIsDeletedOrKeptFromItsCardsMenuWithTheKeyboard) {
  struct Case {
    const char* name;
    int answer;
    bool deleted;
    // A note of another user comes in while the question is open.
    const char* arriving = nullptr;
  };
  const Case cases[] = {{"Escape keeps it", Qt::Key_Escape, false},
                        {"Escape keeps it, the cards built again meanwhile", Qt::Key_Escape, false, "N5"},
                        {"Enter deletes it", Qt::Key_Return, true}};
  CategoryNotesPage* page = openCabinetsByKeys();
  ASSERT_NE(page, nullptr) << test::describeFocus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QListView* list = page->noteList();
    ASSERT_TRUE(test::backtabUntil([list] { return QApplication::focusWidget() == list; })) << test::describeFocus();
    test::pressKey(Qt::Key_End);
    NoteCard* own = cardOf(page, QStringLiteral("N2"));
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->isMenuShown());
    ASSERT_TRUE(tabUntil([] { return focusNamed(QStringLiteral("Delete note")); })) << test::describeFocus();
    test::pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
    QWidget* panel = openDialogPanels().last();
    ASSERT_TRUE(test::waitForFocusInside(panel)) << test::describeFocus();
    EXPECT_EQ(focusedName(), QStringLiteral("Delete")) << "Enter answers yes";
    EXPECT_TRUE(tabUntil([] { return focusNamed(QStringLiteral("Cancel")); })) << "Tab reaches Cancel";
    EXPECT_TRUE(tabUntil([] { return focusNamed(QStringLiteral("Delete")); })) << "and comes round, inside";
    if (c.arriving) {
      const qsizetype before = page->cards().size();
      note(QString::fromUtf8(c.arriving), test::kBob, NoteCategory::cabinet, QStringLiteral("Arrived"), 500);
      ASSERT_TRUE(waitUntil([&] { return page->cards().size() == before + 1; }));
    }
    test::FocusRecorder moves;
    test::pressKey(c.answer);
    ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); })) << test::describeFocus();
    if (c.deleted) {
      EXPECT_TRUE(waitUntil([&] { return cardOf(page, QStringLiteral("N2")) == nullptr; }));
      EXPECT_TRUE(waitUntil([&] {
        return QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget());
      })) << test::describeFocus();
      // Wherever the keys rest on the way, a screen reader names it.
      test::passAQuietSpell();
      EXPECT_THAT(moves.faults(), ::testing::IsEmpty());
    } else {
      ASSERT_NE(cardOf(page, QStringLiteral("N2")), nullptr);
      EXPECT_TRUE(test::waitForFocus(cardOf(page, QStringLiteral("N2"))->deleteButton()))
          << "back on the Delete of that note; " << test::describeFocus();
    }
  }
}

// The lot's photos from the keyboard: Tab to the tabs, Right to Photos, Tab
// to the photos, Enter opens the gallery on the current one, the arrows
// move, Escape closes it and the keys are back on the photos.
TEST_F(NotesKeyboardTest, TheGalleryOpensFromThePhotosTabAndGivesTheKeysBack) {
  QDir().mkpath(tempFile(QStringLiteral("attach/L1")));
  QDir().mkpath(tempFile(QStringLiteral("thumbs/L1")));
  for (const QString& id : {QStringLiteral("A1"), QStringLiteral("A2")}) {
    const QString photo = tempFile(id + QStringLiteral(".src.jpg"));
    test::writeTestJpeg(photo, {160, 120});
    auto a = attachment(id, QStringLiteral("N2"), QStringLiteral("L1"));
    a.attachmentStatus = db::AttachmentStatus::downloadComplete;
    a.uploadStatus = SyncStatus::synced;
    addAttachment(a);
    QFile::copy(photo, tempFile(QStringLiteral("attach/L1/N2.%1.jpg").arg(id)));
    QFile::copy(photo, tempFile(QStringLiteral("thumbs/L1/N2.%1.webp").arg(id)));
  }
  openDrawer();
  ASSERT_TRUE(test::showActive(drawer.get()));
  auto* root = drawer->rootPage();
  ASSERT_TRUE(tabUntil([root] { return QApplication::focusWidget() == root->tabs(); })) << test::describeFocus();
  test::pressKey(Qt::Key_Right);
  PhotoGrid* photos = root->photoGrid();
  ASSERT_TRUE(waitUntil([photos] { return photos->isVisible() && photos->model()->rowCount() == 2; }));
  ASSERT_TRUE(tabUntil([photos] { return QApplication::focusWidget() == photos; })) << test::describeFocus();
  if (!photos->currentIndex().isValid()) test::pressKey(Qt::Key_Right);
  test::pressKey(Qt::Key_Return);
  AttachmentGallery* gallery = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    gallery = qobject_cast<AttachmentGallery*>(QApplication::activeModalWidget());
    return gallery && gallery->isVisible();
  }));
  QPointer<AttachmentGallery> open(gallery);
  ASSERT_TRUE(test::waitForFocus(gallery->pages())) << test::describeFocus();
  const QString first = gallery->counter()->text();
  test::pressKey(first == QStringLiteral("1 / 2") ? Qt::Key_Right : Qt::Key_Left);
  EXPECT_NE(gallery->counter()->text(), first) << "the arrows move between the photos";
  test::pressKey(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return open.isNull(); }));
  EXPECT_TRUE(test::waitForFocus(photos)) << test::describeFocus();
}

// The recipients field: Enter and a comma make chips, Backspace in the
// empty typing area takes the last chip back to edit it.
TEST(EmailRecipientsKeyboardTest, EnterAndCommaMakeChipsAndBackspaceTakesTheLastBack) {
  struct Step {
    const char* typed;
    int key;
    QStringList chips;
    QString typingArea;
  };
  const Step steps[] = {
      {"ann@example.com", Qt::Key_Return, {QStringLiteral("ann@example.com")}, {}},
      {"bob@example.com,", 0, {QStringLiteral("ann@example.com"), QStringLiteral("bob@example.com")}, {}},
      {"not-an-address",
       Qt::Key_Return,
       {QStringLiteral("ann@example.com"), QStringLiteral("bob@example.com")},
       QStringLiteral("not-an-address")},
  };
  QWidget window;
  EmailTextEditingController controller;
  auto* field = new EmailTextField(controller, &validateEmailAddress, true, &window);
  field->resize(500, 40);
  ASSERT_TRUE(test::showActive(&window));
  field->typingArea()->setFocus();
  ASSERT_TRUE(test::waitForFocus(field->typingArea()));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.typed);
    test::typeText(QString::fromUtf8(s.typed));
    if (s.key) test::pressKey(s.key);
    EXPECT_TRUE(waitUntil([&] { return field->chipTexts() == s.chips; }))
        << field->chipTexts().join(u',').toStdString();
    EXPECT_EQ(controller.text().remove(kTypingLead).trimmed(), s.typingArea);
    EXPECT_EQ(QApplication::focusWidget(), field->typingArea());
  }
  // What stayed typed is cleared key by key; one more Backspace takes bob back.
  for (qsizetype i = 0; i <= QStringLiteral("not-an-address").size(); ++i) test::pressKey(Qt::Key_Backspace);
  EXPECT_TRUE(waitUntil([&] { return field->chipTexts() == QStringList{QStringLiteral("ann@example.com")}; }))
      << field->chipTexts().join(u',').toStdString();
  EXPECT_EQ(controller.text().remove(kTypingLead), QStringLiteral("bob@example.com"));
}

// The chips' remove buttons stand in Tab order before the typing area, as
// they stand on screen; one removed with Space leaves the keys in the
// typing area.
TEST(EmailRecipientsKeyboardTest, TabReachesEachChipsRemoveInPlaceAndSpaceRemovesIt) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* before = new QLineEdit(&window);
  before->setAccessibleName(QStringLiteral("Before"));
  EmailTextEditingController controller;
  auto* field = new EmailTextField(controller, &validateEmailAddress, true, &window);
  auto* after = new QLineEdit(&window);
  after->setAccessibleName(QStringLiteral("After"));
  for (QWidget* widget : {static_cast<QWidget*>(before), static_cast<QWidget*>(field), static_cast<QWidget*>(after)}) {
    column->addWidget(widget);
  }
  window.resize(500, 160);
  ASSERT_TRUE(test::showActive(&window));
  field->typingArea()->setFocus();
  ASSERT_TRUE(test::waitForFocus(field->typingArea()));
  test::typeText(QStringLiteral("ann@example.com,bob@example.com,"));
  ASSERT_TRUE(waitUntil([&] { return field->chipTexts().size() == 2; }));

  ASSERT_TRUE(tabUntil([] { return focusNamed(QStringLiteral("Before")); }));
  EXPECT_EQ(test::tabWalk(4),
            (QStringList{QStringLiteral("Remove ann@example.com"), QStringLiteral("Remove bob@example.com"),
                         QStringLiteral("Note Email Recipients"), QStringLiteral("After")}));
  ASSERT_TRUE(test::backtabUntil([] { return focusNamed(QStringLiteral("Remove ann@example.com")); }));
  test::pressKey(Qt::Key_Space);
  EXPECT_TRUE(waitUntil([&] { return field->chipTexts() == QStringList{QStringLiteral("bob@example.com")}; }));
  EXPECT_TRUE(test::waitForFocus(field->typingArea())) << test::describeFocus();
  test::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focusedName(), QStringLiteral("Remove bob@example.com")) << "the chip built again stands in place";
}

// The photo editor: it opens on Done, so Enter confirms; Tab goes along its
// buttons as they stand, Cancel before Done, then the photo under them, and
// comes round; Escape closes it without an edit.
TEST(PhotoEditorKeyboardTest, TabFollowsTheButtonsAsTheyStandAndEscapeCancels) {
  QImage image(120, 80, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ImageEditorDialog editor(image);
  ASSERT_TRUE(test::showActive(&editor));
  // Done, the default, has the focus: Enter confirms.
  ASSERT_TRUE(waitUntil([&] { return editor.isAncestorOf(QApplication::focusWidget()); })) << test::describeFocus();
  const QStringList order = QStringList{focusedName()} + test::tabWalk(6);
  EXPECT_EQ(order,
            (QStringList{QStringLiteral("Done"), QStringLiteral("Photo being edited"), QStringLiteral("Rotate left"),
                         QStringLiteral("Rotate right"), QStringLiteral("Crop to selection"), QStringLiteral("Cancel"),
                         QStringLiteral("Done")}));
  test::pressKey(Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return !editor.isVisible(); }));
  EXPECT_EQ(editor.result(), QDialog::Rejected);
}

// A photo is cropped without a mouse: the first arrow on the photo selects
// most of it, arrows move the selection, Shift with an arrow sizes it, and a
// screen reader hears what is selected; "Crop to selection" keeps that part.
TEST(PhotoEditorKeyboardTest, ArrowsSelectThePartToKeepAndCropKeepsIt) {
  // Each pixel tells where it stood, so the kept part can be checked.
  QImage image(120, 80, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x, y, 0));
  }
  ImageEditorDialog editor(image);
  ASSERT_TRUE(test::showActive(&editor));
  ASSERT_TRUE(tabUntil([] { return focusNamed(QStringLiteral("Photo being edited")); })) << test::describeFocus();
  QWidget* photo = QApplication::focusWidget();
  const QString before = photo->accessibleDescription();

  auto* shown = qobject_cast<QLabel*>(photo);
  ASSERT_NE(shown, nullptr);
  test::pressKey(Qt::Key_Right);  // selects 96 by 64 at 12, 8
  const QImage firstDrawn = shown->pixmap().toImage();
  test::pressKey(Qt::Key_Right);  // moves it to 22
  EXPECT_NE(shown->pixmap().toImage(), firstDrawn) << "the moved selection is drawn where it now stands";
  test::pressKey(Qt::Key_Left, Qt::ShiftModifier);
  test::pressKey(Qt::Key_Left, Qt::ShiftModifier);  // 76 wide
  test::pressKey(Qt::Key_Up);
  test::pressKey(Qt::Key_Up);  // stops at the photo's top edge
  EXPECT_EQ(photo->accessibleDescription(),
            QStringLiteral("Selected 76 by 64 pixels, 22 from the left and 0 from the top of 120 by 80"));
  EXPECT_NE(photo->accessibleDescription(), before);

  ASSERT_TRUE(tabUntil([] { return focusNamed(QStringLiteral("Crop to selection")); })) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  EXPECT_EQ(editor.edited().size(), QSize(76, 64));
  EXPECT_EQ(editor.edited().pixel(0, 0), qRgb(22, 0, 0));
  EXPECT_EQ(photo->accessibleDescription(), before) << "nothing is selected once cropped";

  ASSERT_TRUE(tabUntil([] { return focusNamed(QStringLiteral("Done")); })) << test::describeFocus();
  test::pressKey(Qt::Key_Return);
  EXPECT_TRUE(waitUntil([&] { return !editor.isVisible(); }));
  EXPECT_EQ(editor.result(), QDialog::Accepted);
}

// --- triggers

class TriggerKeyboardTest : public test::HostedPagesTest {
 protected:
  std::vector<LeRoute> routes() override {
    return makeRouteTable([] { return RailAudience{true, true, false, false}; }, taskRoutePages());
  }
  // The division's triggers opened on the route stack, Tab to their table
  // and Down to the trigger's row.
  void openTriggerRowByKeys(QTableView*& table) {
    navigation->push(QStringLiteral("/job-site-trigger"), QVariant::fromValue<qlonglong>(1));
    ASSERT_TRUE(waitUntil([&] {
      table =
          host->currentPage() ? host->currentPage()->findChild<QTableView*>(QStringLiteral("triggerTable")) : nullptr;
      return table && table->isVisible() && table->model()->rowCount() == 3;
    }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(tabUntil([table] { return QApplication::focusWidget() == table; })) << test::describeFocus();
    // The group's title, the column titles, then the trigger.
    constexpr int kTriggerRow = 2;
    for (int i = 0; i < 4 && table->currentIndex().row() != kTriggerRow; ++i) test::pressKey(Qt::Key_Down);
    ASSERT_EQ(table->currentIndex().row(), kTriggerRow);
  }
  // From the trigger's row, End (and Left) to its Edit or Delete cell, and
  // Enter opens that cell's dialog with the keys in it; `place` is the cell.
  static void openCellDialogByKeys(QTableView* table, int leftOfEnd, QModelIndex& place) {
    test::pressKey(Qt::Key_End);
    for (int i = 0; i < leftOfEnd; ++i) test::pressKey(Qt::Key_Left);
    place = table->currentIndex();
    test::pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
    ASSERT_TRUE(test::waitForFocusInside(openDialogPanels().last())) << test::describeFocus();
  }
};

// One trigger of the division: "Walk" when Framing reaches its second status.
constexpr const char* kTrigger =
    R"({"job_site_task_trigger_id":9,"division_id":1,"product_type":0,"should_skip_task":false,"stage_type":1,
    "stage_value":2,"job_site_task_name_id":51,"task_name":"Walk","created_at":"2024-01-01T00:00:00Z",
    "created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":1})";

// The trigger's row reached with the arrows, its Edit or Delete cell with
// End (and Left), the dialog answered with keys and confirmed with Enter:
// the service hears it, and the table keeps the keyboard's place.
TEST_F(TriggerKeyboardTest, ATriggerIsEditedAndDeletedFromTheTableWithTheKeyboard) {
  struct Case {
    const char* name;
    int leftOfEnd;  // 0: the Edit cell, 1: the Delete cell
    std::function<void()> keysInDialog;
    const char* request;
  };
  const Case cases[] = {
      {"edit: the next status, saved with Enter", 0,
       [this] {
         // The list comes again after the save, with the trigger as saved.
         QByteArray saved = kTrigger;
         saved.replace("\"stage_value\":2", "\"stage_value\":3");
         service.on("GET", QStringLiteral("/division/triggers/jobsite"), FakeResponse::json("[" + saved + "]"));
         // Task name, target, stage, status: the status takes Down.
         ASSERT_TRUE(waitUntil([] {
           auto* names = qobject_cast<QComboBox*>(QApplication::focusWidget());
           return names && names->currentText() == QStringLiteral("Walk");
         })) << test::describeFocus();
         ASSERT_TRUE(tabUntil([] { return focusNamed(QStringLiteral("Status")); })) << test::describeFocus();
         test::pressKey(Qt::Key_Down);
       },
       "/division/triggers/jobsite/update"},
      {"delete: confirmed with Enter", 1,
       [] { EXPECT_TRUE(focusNamed(QStringLiteral("Confirm"))) << "Enter answers yes; " << test::describeFocus(); },
       "/division/triggers/jobsite/delete"},
  };
  service.on("GET", QStringLiteral("/division/triggers/jobsite/names"),
             FakeResponse::json(R"([{"job_site_task_name_id":50,"task_name":"Order Cabinets"},
                 {"job_site_task_name_id":51,"task_name":"Walk"}])"));
  service.on(
      "POST", QStringLiteral("/division/triggers/jobsite/update"),
      FakeResponse::json(QByteArray(R"({"success":true,"message":"","job_site_task_trigger":)") + kTrigger + "}"));
  service.on("POST", QStringLiteral("/division/triggers/jobsite/delete"),
             FakeResponse::json(R"({"success":true,"message":""})"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearRecords();
    service.on("GET", QStringLiteral("/division/triggers/jobsite"),
               FakeResponse::json(QByteArray("[") + kTrigger + "]"));
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTriggerRowByKeys(table));
    QModelIndex place;
    ASSERT_NO_FATAL_FAILURE(openCellDialogByKeys(table, c.leftOfEnd, place));
    c.keysInDialog();
    if (HasFatalFailure()) return;
    test::pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return service.requestsTo(QString::fromUtf8(c.request)).size() == 1; }))
        << test::describeFocus();
    ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); })) << test::describeFocus();
    if (c.leftOfEnd == 0) {
      // The focus is back on the table, on the cell that opened the dialog,
      // once the list has come again.
      EXPECT_TRUE(test::waitForFocus(table)) << test::describeFocus();
      EXPECT_TRUE(waitUntil([&] { return table->model()->rowCount() == 3 && table->currentIndex() == place; }))
          << table->currentIndex().row() << "," << table->currentIndex().column();
    } else {
      // The table went with its last trigger: the focus stays on the page.
      EXPECT_TRUE(waitUntil([&] {
        return QApplication::focusWidget() && host->isAncestorOf(QApplication::focusWidget());
      })) << test::describeFocus();
    }
    navigation->back();
  }
}

// Each drop-down of the trigger dialog, and the list it opens with
// Alt+Down, is heard by the drop-down's name, not as a list of no name.
TEST_F(TriggerKeyboardTest, TheTriggerDialogsDropDownsAndTheirListsAreHeardByName) {
  service.on("GET", QStringLiteral("/division/triggers/jobsite/names"),
             FakeResponse::json(R"([{"job_site_task_name_id":51,"task_name":"Walk"}])"));
  service.on("GET", QStringLiteral("/division/triggers/jobsite"), FakeResponse::json(QByteArray("[") + kTrigger + "]"));
  QTableView* table = nullptr;
  ASSERT_NO_FATAL_FAILURE(openTriggerRowByKeys(table));
  QModelIndex place;
  ASSERT_NO_FATAL_FAILURE(openCellDialogByKeys(table, 0, place));
  ASSERT_TRUE(waitUntil([] {
    auto* names = qobject_cast<QComboBox*>(QApplication::focusWidget());
    return names && names->currentText() == QStringLiteral("Walk");
  })) << test::describeFocus();
  for (const QString& name :
       {QStringLiteral("Task name"), QStringLiteral("Target"), QStringLiteral("Stage"), QStringLiteral("Status")}) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(tabUntil([&] { return focusNamed(name); })) << test::describeFocus();
    QAccessibleInterface* dropDown = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    ASSERT_NE(dropDown, nullptr);
    EXPECT_EQ(dropDown->role(), QAccessible::ComboBox);
    test::pressKey(Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(test::waitForPopup(), nullptr) << test::describeFocus();
    // The list takes the keys as it opens: what a screen reader announces.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(test::keyTarget());
    ASSERT_NE(list, nullptr) << test::describeFocus();
    EXPECT_EQ(list->role(), QAccessible::List) << test::describeFocus();
    EXPECT_EQ(list->text(QAccessible::Name).toStdString(), name.toStdString());
    test::pressKey(Qt::Key_Escape);
    ASSERT_TRUE(test::waitForNoPopup());
  }
  EXPECT_THAT(test::controlsWithoutAccessibleName(openDialogPanels().last()), ::testing::IsEmpty());
  test::pressKey(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); })) << test::describeFocus();
}

// Escape on the edit or the delete dialog sends nothing and gives the keys
// back to the table, on the cell that opened it.
TEST_F(TriggerKeyboardTest, EscapeOnATriggersDialogLeavesItAndGivesTheTableItsCellBack) {
  struct Case {
    const char* name;
    int leftOfEnd;  // 0: the Edit cell, 1: the Delete cell
  };
  const Case cases[] = {{"edit", 0}, {"delete", 1}};
  service.on("GET", QStringLiteral("/division/triggers/jobsite/names"),
             FakeResponse::json(R"([{"job_site_task_name_id":51,"task_name":"Walk"}])"));
  service.on("GET", QStringLiteral("/division/triggers/jobsite"), FakeResponse::json(QByteArray("[") + kTrigger + "]"));
  QTableView* table = nullptr;
  ASSERT_NO_FATAL_FAILURE(openTriggerRowByKeys(table));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearRecords();
    QModelIndex place;
    ASSERT_NO_FATAL_FAILURE(openCellDialogByKeys(table, c.leftOfEnd, place));
    test::pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); })) << test::describeFocus();
    EXPECT_TRUE(test::waitForFocus(table)) << test::describeFocus();
    EXPECT_TRUE(waitUntil([&] { return table->currentIndex() == place; }))
        << table->currentIndex().row() << "," << table->currentIndex().column();
    for (const char* sent : {"/division/triggers/jobsite/update", "/division/triggers/jobsite/delete"}) {
      EXPECT_TRUE(service.requestsTo(QString::fromUtf8(sent)).isEmpty()) << sent;
    }
  }
}

}  // namespace
}  // namespace veltrix
