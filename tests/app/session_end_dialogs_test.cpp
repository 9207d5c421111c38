// The session ends (a 401 from the stand-in) while a page has a file
// chooser or a modal dialog open, each opened as a user opens it: the
// client keeps running on the sign-in page, the dialog went with its page,
// nothing is written, and an answer the chooser gives after the page is
// gone goes nowhere.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "api/sync_api.h"
#include "api/veltrix_api.h"
#include "app/veltrix_app.h"
#include "app_fixture.h"
#include "controllers/navigation_service.h"
#include "controllers/note_edit_controller.h"
#include "core/service_locator.h"
#include "database/app_paths.h"
#include "fake_service/sample_data.h"
#include "modules/dashboard/dashboard_view.h"
#include "modules/dashboard/lot_stage_report_dialog.h"
#include "modules/dashboard/report_downloads.h"
#include "modules/import/import_view.h"
#include "modules/login/login_view.h"
#include "modules/lot_detail/identifier_item.h"
#include "modules/lot_detail/lot_detail_view.h"
#include "modules/lotgrid/lot_grid_drawer.h"
#include "modules/notes/attachment_gallery.h"
#include "modules/notes/category_notes_page.h"
#include "modules/notes/new_note_controls.h"
#include "modules/notes/note_categories_page.h"
#include "modules/notes/notes_drawer.h"
#include "support/photo_samples.h"
#include "support/scripted_file_chooser.h"
#include "support/user_input.h"
#include "widgets/popover.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

using test::waitUntil;

// The dialogs of their own window still there: file dialogs, message
// boxes, the gallery and its editor.
QList<QDialog*> dialogWindows() {
  QList<QDialog*> found;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isWindow()) found << dialog;
  }
  return found;
}

template <class T>
T* shown(QWidget* root) {
  for (T* widget : root->findChildren<T*>()) {
    if (widget->isVisible()) return widget;
  }
  return nullptr;
}

// The sample world's demo user signed in, the file choosers scripted and
// holding their questions. The steps the cases take are public.
class SessionEndTest : public test::AppTest {
 public:
  void SetUp() override {
    AppTest::SetUp();
    storeSampleSession();
    start();
    ASSERT_EQ(currentPath(), QStringLiteral("/lots"));
    saves->hold = true;
    opens->hold = true;
    locator().add<SaveFileChooser>(saves);
    locator().add<OpenFileChooser>(opens);
    ASSERT_TRUE(QDir().mkpath(late()));
  }

  // The platform's file dialogs instead of the scripted ones.
  void usePlatformDialogs() {
    locator().remove<SaveFileChooser>();
    locator().remove<OpenFileChooser>();
  }

  // The page of that type, once shown at the path with the keys in its frame.
  template <class Page>
  Page* openPage(const QString& path, const QVariant& argument = {}) {
    locator().get<NavigationService>().push(path, argument);
    Page* page = nullptr;
    if (!waitUntil([&] { return (page = shown<Page>(window)) != nullptr; })) {
      ADD_FAILURE() << "no page at " << path.toStdString();
      return nullptr;
    }
    if (!test::waitForFocusInside(this->page())) ADD_FAILURE() << "the page took no keys: " << test::describeFocus();
    return page;
  }

  // Gives the control of that name below `root` the keys, as Tab would,
  // once it shows, and presses Space on it.
  static void press(QWidget* root, const QString& name) {
    QWidget* control = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      control = nullptr;
      for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->accessibleName() == name && widget->isVisible() && widget->isEnabled()) control = widget;
      }
      return control != nullptr;
    })) << "no control named "
        << name.toStdString();
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitForFocus(control)) << test::describeFocus();
    test::pressKey(Qt::Key_Space);
  }

  // The sample lot's notes of one category, the composer's photos given
  // at once by the open chooser when it answers.
  CategoryNotesPage* openLotNotes() {
    auto* lot = openPage<LotDetailView>(QStringLiteral("/lots/detail"), QStringLiteral("sample-lot-03"));
    if (!lot) return nullptr;
    press(lot, QStringLiteral("View Notes"));
    NotesDrawer* notes = nullptr;
    if (!waitUntil([&] { return (notes = lot->notesDrawer()->notes()) != nullptr; })) {
      ADD_FAILURE() << "the notes drawer did not open";
      return nullptr;
    }
    // The drawer opens with the keys on its categories.
    QListView* categories = notes->rootPage()->cardList();
    if (!test::waitForFocus(categories) || !waitUntil([categories] { return categories->model()->rowCount() > 0; })) {
      ADD_FAILURE() << "no categories with the keys: " << test::describeFocus();
      return nullptr;
    }
    test::pressKey(Qt::Key_Home);
    test::pressKey(Qt::Key_Return);
    CategoryNotesPage* page = nullptr;
    if (!waitUntil([&] { return (page = notes->categoryPage()) != nullptr; })) ADD_FAILURE() << "no category opened";
    return page;
  }

  // The photo the composer's "Add photos" took, once converted.
  bool addPhoto(CategoryNotesPage* page) {
    const QString photo = tempFile(QStringLiteral("photo.jpg"));
    test::writeTestJpeg(photo, {640, 480});
    opens->hold = false;
    opens->files = {photo};
    press(page->composer(), QStringLiteral("Add photos"));
    opens->hold = true;
    return waitUntil([page] {
      const auto& attachments = page->editor().attachments.get();
      return attachments.size() == 1 && !attachments.front().isConverting;
    });
  }

  // The gallery of the photo being attached, from the keyboard.
  AttachmentGallery* openAttachingGallery(CategoryNotesPage* page) {
    if (!addPhoto(page)) return nullptr;
    QListView* strip = page->composer()->strip();
    strip->setFocus(Qt::TabFocusReason);
    strip->setCurrentIndex(strip->model()->index(0, 0));
    test::pressKey(Qt::Key_Return);
    AttachmentGallery* gallery = nullptr;
    waitUntil([&] { return (gallery = shown<AttachmentGallery>(page)) != nullptr; });
    return gallery;
  }

  // A 401 ends the session: the stand-in forgot it, as after a restart.
  void endSession() {
    sample::closeSession(QStringLiteral("stored-token"));
    auto sync = locator().get<api::VeltrixApi>().getSyncApi();
    EXPECT_THROW(test::runTask(sync.fetch()), std::exception);
    ASSERT_TRUE(waitUntil([&] { return currentPath() == QStringLiteral("/login"); }));
  }

  QString late() const { return tempFile(QStringLiteral("late")); }
  QWidget* mainWindow() const { return window; }

  std::shared_ptr<test::ScriptedSaveChooser> saves = std::make_shared<test::ScriptedSaveChooser>();
  std::shared_ptr<test::ScriptedOpenChooser> opens = std::make_shared<test::ScriptedOpenChooser>();
};

// A dialog of a page and how a user opens it: a file chooser, whose
// question the scripted choosers hold, or a dialog window of its own.
class DialogAtSessionEnd;
struct OpenDialog {
  const char* name;
  std::function<void(DialogAtSessionEnd&)> open;
  bool asks = true;
};

void PrintTo(const OpenDialog& dialog, std::ostream* out) { *out << dialog.name; }

class DialogAtSessionEnd : public SessionEndTest, public ::testing::WithParamInterface<OpenDialog> {};

void openImportFile(DialogAtSessionEnd& t) {
  auto* page = t.openPage<ImportView>(QStringLiteral("/import"));
  ASSERT_NE(page, nullptr);
  // The page opens with the keys on "Open file...".
  ASSERT_TRUE(test::waitForFocus(page->openButton())) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
}

void saveImportTemplate(DialogAtSessionEnd& t) {
  auto* page = t.openPage<ImportView>(QStringLiteral("/import"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(test::waitForFocus(page->openButton())) << test::describeFocus();
  DialogAtSessionEnd::press(page, QStringLiteral("Download Template"));
  ASSERT_TRUE(waitUntil([page] { return page->findChild<QWidget*>(QStringLiteral("templateMenu")) != nullptr; }));
  test::pressKey(Qt::Key_Return);
}

void saveDetailReport(DialogAtSessionEnd& t) {
  auto* page = t.openPage<DashboardView>(QStringLiteral("/dashboard"));
  ASSERT_NE(page, nullptr);
  DialogAtSessionEnd::press(page, QStringLiteral("Lot Detail Report"));
}

void saveSnapshotReport(DialogAtSessionEnd& t) {
  auto* page = t.openPage<DashboardView>(QStringLiteral("/dashboard"));
  ASSERT_NE(page, nullptr);
  DialogAtSessionEnd::press(page, QStringLiteral("Lot stage report of a snapshot"));
  LotStageReportPanel* panel = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (panel = shown<LotStageReportPanel>(t.mainWindow())) != nullptr; }));
  ASSERT_TRUE(waitUntil([panel] { return panel->suggestionList()->count() > 0; }));
  ASSERT_TRUE(test::waitForFocus(panel->searchField())) << test::describeFocus();
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(test::waitForFocus(panel->downloadButton())) << test::describeFocus();
  test::pressKey(Qt::Key_Return);
}

void addNotePhotos(DialogAtSessionEnd& t) {
  CategoryNotesPage* page = t.openLotNotes();
  ASSERT_NE(page, nullptr) << test::describeFocus();
  DialogAtSessionEnd::press(page->composer(), QStringLiteral("Add photos"));
}

// The note cannot be saved (its photo's staged file went missing): the
// warning stays over the composer.
void warnNoteNotSaved(DialogAtSessionEnd& t) {
  CategoryNotesPage* page = t.openLotNotes();
  ASSERT_NE(page, nullptr) << test::describeFocus();
  ASSERT_TRUE(t.addPhoto(page));
  const auto photo = page->editor().attachments.get().front();
  QFile::remove(photo.imagePath);
  QFile::remove(photo.thumbnailPath);
  page->composer()->textField()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(page->composer()->textField()));
  test::typeText(QStringLiteral("Gate left open"));
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }));
}

void saveGalleryCopy(DialogAtSessionEnd& t) {
  CategoryNotesPage* page = t.openLotNotes();
  ASSERT_NE(page, nullptr) << test::describeFocus();
  ASSERT_NE(t.openAttachingGallery(page), nullptr) << test::describeFocus();
  ASSERT_NE(test::tabToNamed(QStringLiteral("Save a copy")), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
}

void editGalleryPhoto(DialogAtSessionEnd& t) {
  CategoryNotesPage* page = t.openLotNotes();
  ASSERT_NE(page, nullptr) << test::describeFocus();
  ASSERT_NE(t.openAttachingGallery(page), nullptr) << test::describeFocus();
  ASSERT_NE(test::tabToNamed(QStringLiteral("Edit photo")), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([] { return qobject_cast<ImageEditorDialog*>(QApplication::activeModalWidget()) != nullptr; }));
}

// The same with the platform's dialog, which is a child of what asked.
std::function<void(DialogAtSessionEnd&)> inPlatformDialog(void (*open)(DialogAtSessionEnd&)) {
  return [open](DialogAtSessionEnd& t) {
    t.usePlatformDialogs();
    open(t);
    ASSERT_TRUE(waitUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }));
  };
}

TEST_P(DialogAtSessionEnd, GoesWithItsPageAndALateAnswerGoesNowhere) {
  ASSERT_NO_FATAL_FAILURE(GetParam().open(*this));
  // Open now: a question waits for the user, or a dialog of its own is up.
  if (GetParam().asks) {
    ASSERT_TRUE(waitUntil([this] { return saves->held.size() + opens->held.size() == 1; })) << test::describeFocus();
  } else {
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
  }
  const QStringList staged = QDir(db::AppPaths::attachmentStaging()).entryList(QDir::Files);

  ASSERT_NO_FATAL_FAILURE(endSession());
  // The client runs on, on the sign-in page, and no dialog of the session's
  // pages is left over it.
  EXPECT_TRUE(window->isVisible());
  EXPECT_NE(qobject_cast<LoginView*>(page()), nullptr);
  EXPECT_TRUE(waitUntil([] { return dialogWindows().isEmpty(); })) << dialogWindows().size() << " left";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(openDialogPanels().isEmpty());
  // Its window active again, the sign-in page has the keys.
  EXPECT_TRUE(test::waitForFocusInside(page())) << test::describeFocus();
  EXPECT_EQ(QApplication::activeWindow(), window);
  // What asked for a file went with its page.
  EXPECT_TRUE(waitUntil([this] {
    const auto gone = [](const auto& question) { return question.owner.isNull(); };
    return std::all_of(saves->held.begin(), saves->held.end(), gone) &&
           std::all_of(opens->held.begin(), opens->held.end(), gone);
  }));

  // The user answers the chooser that was open after all.
  const QString photo = QDir(late()).filePath(QStringLiteral("chosen.jpg"));
  test::writeTestJpeg(photo, {64, 48});
  QFile csv(QDir(late()).filePath(QStringLiteral("chosen.csv")));
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write("community,builder,address\n");
  csv.close();
  for (const auto& question : saves->held) {
    question.answer({QDir(late()).filePath(QStringLiteral("saved.") + question.request.extension)});
  }
  for (const auto& question : opens->held) question.answer({photo, csv.fileName()});
  test::passAQuietSpell();
  EXPECT_EQ(QDir(late()).entryList(QDir::Files),
            (QStringList{QStringLiteral("chosen.csv"), QStringLiteral("chosen.jpg")}));
  // No photo staged for a note (the session's own are cleared as it ends).
  for (const QString& file : QDir(db::AppPaths::attachmentStaging()).entryList(QDir::Files)) {
    EXPECT_TRUE(staged.contains(file)) << file.toStdString();
  }
  EXPECT_EQ(currentPath(), QStringLiteral("/login"));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogAtSessionEnd,
    ::testing::Values(OpenDialog{"ImportOpenFile", openImportFile},
                      OpenDialog{"ImportOpenFilePlatform", inPlatformDialog(openImportFile), false},
                      OpenDialog{"ImportTemplateSave", saveImportTemplate},
                      OpenDialog{"DetailReportSave", saveDetailReport},
                      OpenDialog{"DetailReportSavePlatform", inPlatformDialog(saveDetailReport), false},
                      OpenDialog{"SnapshotReportSave", saveSnapshotReport}, OpenDialog{"NoteAddPhotos", addNotePhotos},
                      OpenDialog{"NoteAddPhotosPlatform", inPlatformDialog(addNotePhotos), false},
                      OpenDialog{"NoteNotSavedWarning", warnNoteNotSaved, false},
                      OpenDialog{"GallerySaveCopy", saveGalleryCopy},
                      OpenDialog{"GalleryImageEditor", editGalleryPhoto, false}),
    [](const ::testing::TestParamInfo<OpenDialog>& info) { return std::string(info.param.name); });

// A popover a page lays over its window (the lot's identifier chooser)
// goes with the page too: none is left over the sign-in page, where a
// click on it would reach the page that is gone.
TEST_F(SessionEndTest, APopoverOverTheWindowGoesWithItsPage) {
  auto* lot = openPage<LotDetailView>(QStringLiteral("/lots/detail"), QStringLiteral("sample-lot-03"));
  ASSERT_NE(lot, nullptr);
  IdentifierButton* identifier = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (identifier = shown<IdentifierButton>(lot)) != nullptr; }));
  identifier->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(identifier)) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  QPointer<Popover> chooser;
  ASSERT_TRUE(waitUntil([&] { return (chooser = shown<Popover>(window)) != nullptr; }));
  ASSERT_FALSE(lot->isAncestorOf(chooser)) << "laid over the window, not the page";

  ASSERT_NO_FATAL_FAILURE(endSession());
  EXPECT_TRUE(waitUntil([&] { return chooser.isNull(); }));
  EXPECT_EQ(shown<Popover>(window), nullptr);
  EXPECT_TRUE(test::waitForFocusInside(page())) << test::describeFocus();
}

}  // namespace
}  // namespace veltrix
