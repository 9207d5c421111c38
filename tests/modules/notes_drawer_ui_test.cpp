// The notes drawer's looks and motion, offscreen over a real database file:
// with VELTRIX_SCREENSHOT_DIR set, pictures of every view in both looks at a
// desktop and a phone size.

#include "controllers/attachment_gallery_controller.h"
#include "controllers/attachment_service.h"
#include "controllers/local_state.h"
#include "controllers/note_glyph_codes.h"
#include "controllers/note_submitter.h"
#include "controllers/photo_pipeline.h"
#include "controllers/theme_mode.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_paths.h"
#include "database/enum_converters.h"
#include "modules/lotgrid/lot_grid_drawer.h"
#include "modules/lotgrid/lot_grid_drawer_controller.h"
#include "modules/notes/attachment_gallery.h"
#include "modules/notes/new_note_controls.h"
#include "modules/notes/photo_grid.h"
#include "navigation/upload_popover.h"
#include "navigation/upload_status_indicator.h"
#include "notes_fixture.h"
#include "support/accessibility_check.h"
#include "support/layout_check.h"
#include "support/photo_samples.h"
#include "support/scripted_file_chooser.h"
#include "support/user_input.h"
#include "widgets/animations.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/not_sent_bar.h"
#include "widgets/popover.h"
#include "widgets/screen.h"
#include "widgets/slide_right_route.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace veltrix::test {
namespace {

using namespace std::chrono_literals;

class NotesUiTest : public NotesDrawerTest {
 protected:
  // A photo of note N2, on disk as a downloaded one.
  void addDownloadedPhoto(const QString& id, QColor left, QColor right) {
    const QString photo = tempFile(id + QStringLiteral(".src.jpg"));
    writeTestJpeg(photo, {800, 600}, 0, left, right);
    auto a = attachment(id, QStringLiteral("N2"), QStringLiteral("L1"));
    a.attachmentStatus = db::AttachmentStatus::downloadComplete;
    a.uploadStatus = SyncStatus::synced;
    addAttachment(a);
    QDir().mkpath(tempFile(QStringLiteral("attach/L1")));
    QDir().mkpath(tempFile(QStringLiteral("thumbs/L1")));
    QFile::copy(photo, tempFile(QStringLiteral("attach/L1/N2.%1.jpg").arg(id)));
    QFile::copy(photo, tempFile(QStringLiteral("thumbs/L1/N2.%1.webp").arg(id)));
  }
  // The drawer on the Cabinets page, with the store as its services name it.
  CategoryNotesPage* openCabinetsWith(AttachmentService& store) {
    auto services = notesServices();
    services.attachments = &store;
    controller = std::make_unique<NotesController>(services);
    openDrawer();
    return openCabinets();
  }
  // The second category's page, opened from the keyboard, with its two notes laid out.
  CategoryNotesPage* openCategoryOfTwoNotes() {
    openDrawer();
    auto* root = drawer->rootPage();
    root->cardList()->setFocus();
    root->cardList()->setCurrentIndex(root->cardModel()->index(1));
    QTest::keyClick(root->cardList(), Qt::Key_Return);
    if (!waitUntil([&] { return drawer->categoryPage() != nullptr; })) return nullptr;
    CategoryNotesPage* page = drawer->categoryPage();
    if (!waitUntil([&] { return page->cards().size() == 2; }) || !settleLayouts()) return nullptr;
    return page;
  }
  // A downloaded photo of note N2 whose files are no longer on this computer.
  void addPhotoWithoutFiles(const QString& id) {
    auto a = attachment(id, QStringLiteral("N2"), QStringLiteral("L1"));
    a.attachmentStatus = db::AttachmentStatus::downloadComplete;
    a.thumbnailStatus = db::AttachmentStatus::downloadComplete;
    a.uploadStatus = SyncStatus::synced;
    addAttachment(a);
  }
  // The drawer, active, with the store as its services name it (the locator
  // has none), on its Photos tab chosen from the keyboard.
  NoteCategoriesPage* openPhotosWith(AttachmentService& store) {
    auto services = notesServices();
    services.attachments = &store;
    controller = std::make_unique<NotesController>(services);
    openDrawer();
    if (!showActive(drawer.get())) return nullptr;
    auto* root = drawer->rootPage();
    if (!tabUntil([&] { return QApplication::focusWidget() == root->tabs(); })) return nullptr;
    pressKey(Qt::Key_Right);
    if (!waitUntil([&] { return root->photoGrid()->isVisible() && root->photoGrid()->model()->rowCount() > 0; })) {
      return nullptr;
    }
    return root;
  }
  // The drawer's controller as a lot page gives it: this fixture's notes and
  // the program's state.
  std::shared_ptr<LotGridDrawerController> lotPageDrawer(AttachmentService* store = nullptr) {
    auto notes = notesServices();
    notes.attachments = store;
    return std::make_shared<LotGridDrawerController>(LotGridDrawerServices{notes, &locator().get<LocalState>()});
  }
  // Settles layout and animations before a picture or a check.
  static void settle(QWidget* root) {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      if (root) finishAnimations(root);
    }
    QApplication::sendPostedEvents();
    QApplication::processEvents();
  }
};

TEST_F(NotesUiTest, Screenshots) {
  const QString folder = qEnvironmentVariable("VELTRIX_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "set VELTRIX_SCREENSHOT_DIR to save screenshots";
  addDownloadedPhoto(QStringLiteral("A1"), QColor(0x8d, 0x6e, 0x63), QColor(0x54, 0x6e, 0x7a));
  addDownloadedPhoto(QStringLiteral("A2"), QColor(0x43, 0xa0, 0x47), QColor(0xff, 0xb3, 0x00));
  QStringList staged;
  for (int i = 0; i < 3; ++i) {
    staged << tempFile(QStringLiteral("staged%1.jpg").arg(i));
    writeTestJpeg(staged.back(), {640, 480}, 0, QColor(0x1e, 0x88, 0xe5), QColor(0xe5, 0x39, 0x35 + i * 40));
  }
  // A picture that cannot be used shows its reason on the tile.
  staged << tempFile(QStringLiteral("notes.jpg"));
  QFile(staged.back()).open(QIODevice::WriteOnly);
  auto& store = locator().emplace<AttachmentService>();
  store.onInit();
  struct Size {
    const char* name;
    QSize window;
  };
  for (const Size& size : {Size{"desktop", {1400, 900}}, Size{"phone", {400, 800}}}) {
    for (ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
      GlobalTheme::setThemeMode(mode);
      GlobalTheme::applyToApplication();
      const QString suffix = QStringLiteral("-%1-%2").arg(
          mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"), QLatin1String(size.name));
      auto save = [&](QWidget* widget, const QString& name) {
        settle(widget);
        const QImage shot = widget->grab().toImage();
        shot.save(folder + QLatin1Char('/') + name + suffix + QStringLiteral(".png"));
        shot.convertToFormat(QImage::Format_RGB888)
            .save(folder + QLatin1Char('/') + name + suffix + QStringLiteral(".ppm"));
      };
      openDrawer(size.window);
      setRootWindow(window.get());
      ASSERT_TRUE(waitUntil([&] { return drawer->rootPage()->cardModel()->rowCount() == 9; }));
      save(window.get(), QStringLiteral("notes-categories"));
      drawer->rootPage()->tabs()->setCurrentIndex(1);
      save(window.get(), QStringLiteral("notes-photos"));
      auto* page = openCabinets();
      ASSERT_TRUE(page);
      ASSERT_TRUE(waitUntil([&] { return page->cards().last()->photoGrid() != nullptr; }));
      page->cards().last()->setHovered(true);
      save(window.get(), QStringLiteral("notes-category"));
      page->cards().last()->setHovered(false);
      page->editor().hasUserOpenedEdit.set(true);
      page->composer()->textField()->setPlainText(QStringLiteral("Hinges loose on the left side"));
      run(page->editor().addTempAttachments(staged));
      save(window.get(), QStringLiteral("notes-composer"));
      auto* gallery =
          AttachmentGallery::open(AttachmentGalleryController::forNote(*db, QStringLiteral("N2"), QStringLiteral("A2")),
                                  std::nullopt, nullptr, window.get());
      ASSERT_TRUE(waitUntil([&] { return gallery->counter()->text() == QStringLiteral("2 / 2"); }));
      save(gallery, QStringLiteral("gallery"));
      delete gallery;
      const QString noteId = QStringLiteral("U") + suffix;
      NoteSubmitter s{QStringLiteral("L1"), NoteCategory::tile, noteId, QStringLiteral("x"), {}, NoteType::text, false};
      for (int i = 0; i < 2; ++i) {
        const QString id = noteId + QString::number(i);
        s.uploads.push_back({id, attachmentUploadPath(QStringLiteral("L1"), noteId, id, QStringLiteral("jpg"))});
      }
      run(s.submitCreate({*db, *dispatcher, kAnn}));
      ASSERT_TRUE(waitUntil([&] { return store.uploadQueuedCount.get() == 2; }));
      UploadStatusIndicator indicator;
      indicator.show();
      auto* popover = indicator.openPopover();
      ASSERT_TRUE(popover);
      save(popover, QStringLiteral("upload-popover"));
      popover->close();
      exec(QStringLiteral("UPDATE OutgoingItem SET status = 3 WHERE outgoing_type = 5"));
      db->notifyUpdates({{QStringLiteral("OutgoingItem")}});
      ASSERT_TRUE(waitUntil([&] { return !store.uploadsPending.get(); }));
      setRootWindow(nullptr);
      drawer.reset();
      window.reset();
    }
  }
  store.onClose();
  locator().remove<AttachmentService>();
}

TEST_F(NotesUiTest, StagedAttachmentsCarryARoundRemoveButton) {
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  auto& editor = page->editor();
  const QString image = tempFile(QStringLiteral("ready.jpg"));
  const QString thumb = tempFile(QStringLiteral("ready.webp"));
  writeTestJpeg(image, {64, 48});
  writeTestJpeg(thumb, {16, 12});
  auto model = [](const char* id, bool converting, bool failed, const QString& imagePath, const QString& thumbPath) {
    AttachmentImageModel a;
    a.id = QLatin1String(id);
    a.isConverting = converting;
    a.isFailed = failed;
    a.isTemporary = true;
    a.imagePath = imagePath;
    a.thumbnailPath = thumbPath;
    return a;
  };
  editor.attachments.set({model("busy", true, false, {}, {}), model("failed", false, true, {}, {}),
                          model("ready", false, false, image, thumb)});
  auto* strip = page->composer()->strip();
  settle(drawer.get());
  struct Case {
    const char* id;
    bool button;
    const char* name;
  };
  for (const Case& c :
       {Case{"busy", false, ""}, Case{"failed", true, "Remove photo 2"}, Case{"ready", true, "Remove photo 3"}}) {
    SCOPED_TRACE(c.id);
    QToolButton* remove = strip->removeButton(QLatin1String(c.id));
    ASSERT_EQ(remove != nullptr, c.button);
    if (!remove) continue;
    EXPECT_TRUE(remove->isVisibleTo(strip));
    EXPECT_EQ(remove->accessibleName(), QLatin1String(c.name));
    EXPECT_EQ(remove->toolTip(), QLatin1String(c.name));
    // At the top right of its own tile.
    const int row = c.id == std::string("failed") ? 1 : 2;
    const QRect tile = strip->visualRect(strip->stripModel()->index(row));
    EXPECT_TRUE(tile.contains(remove->geometry().center())) << c.id;
    EXPECT_GT(remove->geometry().center().x(), tile.center().x());
    EXPECT_LT(remove->geometry().center().y(), tile.center().y());
  }
  EXPECT_THAT(controlsWithoutAccessibleName(page), ::testing::IsEmpty());

  // A press removes the attachment and its staged files.
  QTest::mouseClick(strip->removeButton(QStringLiteral("ready")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return editor.attachments.get().size() == 2; }));
  EXPECT_TRUE(waitUntil([&] { return !QFile::exists(image) && !QFile::exists(thumb); }));
  EXPECT_FALSE(strip->removeButton(QStringLiteral("ready")));
  QTest::mouseClick(strip->removeButton(QStringLiteral("failed")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return editor.attachments.get().size() == 1; }));
  EXPECT_EQ(editor.attachments.get()[0].id, QStringLiteral("busy"));
}

// Pictures far taller than wide, picked through "Add photos", are read,
// staged with a pixel at least across and shown: on their tiles and, opened
// from a tile, in the gallery.
TEST_F(NotesUiTest, StripsPickedThroughAddPhotosAreStagedAndShown) {
  auto chooser = std::make_shared<ScriptedOpenChooser>();
  const QString tall = tempFile(QStringLiteral("tall.png"));
  const QString hair = tempFile(QStringLiteral("hair.png"));
  writeTestPng(tall, {50, 9000}, Qt::darkGreen);
  writeTestPng(hair, {1, 10000}, Qt::darkGreen);
  chooser->files = {tall, hair};
  locator().add<OpenFileChooser>(chooser);
  const auto unregister = qScopeGuard([] { locator().remove<OpenFileChooser>(); });
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  auto& editor = page->editor();
  NewNoteControls* composer = page->composer();
  clickOn(composer->firstControl());
  ASSERT_TRUE(waitUntil([&] {
    const auto& all = editor.attachments.get();
    return all.size() == 2 && std::none_of(all.begin(), all.end(), [](const auto& a) { return a.isConverting; });
  }));
  EXPECT_EQ(chooser->asked.size(), 1);
  settle(drawer.get());
  const std::pair<QSize, QSize> staged[] = {{{12, 2160}, {1, 160}}, {{1, 2160}, {1, 160}}};
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const AttachmentImageModel a = editor.attachments.get()[std::size_t(row)];
    ASSERT_FALSE(a.isFailed) << photoFailureMessage(a.failure).toStdString();
    EXPECT_EQ(QImageReader(a.imagePath).size(), staged[row].first);
    EXPECT_EQ(QImageReader(a.thumbnailPath).size(), staged[row].second);
    // The tile is filled with the picture's green, cropped from its thumbnail.
    const QImage tile = composer->strip()->stripModel()->index(row).data(Qt::DecorationRole).value<QPixmap>().toImage();
    const QColor middle = tile.pixelColor(tile.rect().center());
    EXPECT_GT(middle.green(), middle.red() + 40) << middle.name().toStdString();
    EXPECT_GT(middle.green(), middle.blue() + 40) << middle.name().toStdString();
  }
  EXPECT_TRUE(editor.isSubmitEnabled());

  // The one a pixel wide, opened from its tile, shows in the gallery.
  AttachmentStrip* strip = composer->strip();
  clickOnItem(strip, strip->stripModel()->index(1));
  AttachmentGallery* gallery = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    gallery = page->findChild<AttachmentGallery*>();
    return gallery && gallery->isVisible();
  }));
  ASSERT_TRUE(waitUntil([&] { return !gallery->image()->pixmap().isNull(); }));
  const QImage shown = gallery->image()->pixmap().toImage();
  const QColor middle = shown.pixelColor(shown.rect().center());
  EXPECT_GT(middle.green(), middle.red() + 40) << middle.name().toStdString();
  gallery->close();
}

// Pictures that cannot be used say why on their tile and in its name; a
// cut-off JPEG is one of them rather than a grey picture.
// The lot's photos tab: square tiles, 5 a row, 4 apart, the grid inset by 4.
TEST_F(NotesUiTest, ThePhotosTabSetsItsTilesFourApartAndFourIn) {
  GlobalTheme::setThemeMode(ThemeMode::dark);
  GlobalTheme::applyToApplication();
  for (int i = 0; i < 6; ++i) addDownloadedPhoto(QStringLiteral("P%1").arg(i), Qt::darkRed, Qt::darkBlue);
  openDrawer();
  auto* root = drawer->rootPage();
  root->tabs()->setCurrentIndex(1);
  PhotoGrid* grid = root->photoGrid();
  ASSERT_TRUE(waitUntil([&] { return grid->isVisible() && grid->model()->rowCount() == 6; }));
  ASSERT_TRUE(settleLayouts());
  // Read as drawn: runs of photo and of background along a line through
  // the first row, then down through the first column.
  QWidget* tab = grid->parentWidget();
  const QImage shot = tab->grab().toImage();
  const QColor background = shot.pixelColor(1, 1);
  const auto runs = [&](QPoint from, QPoint step, int length) {
    std::vector<std::pair<bool, int>> found;
    for (int i = 0; i < length; ++i) {
      const QPoint at = from + step * i;
      const bool photo = shot.pixelColor(at) != background;
      if (found.empty() || found.back().first != photo) found.emplace_back(photo, 0);
      ++found.back().second;
    }
    return found;
  };
  const QRect first = grid->visualRect(grid->model()->index(0, 0));
  const QPoint middle = grid->viewport()->mapTo(tab, first.center());
  const auto across = runs({0, middle.y()}, {1, 0}, tab->width());
  const auto told = [](const std::vector<std::pair<bool, int>>& found) {
    QStringList parts;
    for (const auto& [photo, length] : found) parts << QStringLiteral("%1%2").arg(photo ? '+' : '-').arg(length);
    return parts.join(QLatin1Char(' ')).toStdString();
  };
  ASSERT_GE(across.size(), 11u) << told(across);
  EXPECT_EQ(across[0], std::make_pair(false, 4));
  const int side = across[1].second;
  for (std::size_t i = 1; i < 10; i += 2) {
    EXPECT_EQ(across[i], std::make_pair(true, side)) << i;
    EXPECT_EQ(across[i + 1].first, false);
    if (i < 9) EXPECT_EQ(across[i + 1].second, 4) << i;
  }
  EXPECT_NEAR(across[10].second, 4, 4) << told(across);
  const auto down = runs({middle.x(), 0}, {0, 1}, tab->height());
  ASSERT_GE(down.size(), 4u) << told(down);
  EXPECT_EQ(down[0], std::make_pair(false, 4));
  EXPECT_EQ(down[1], std::make_pair(true, side));
  EXPECT_EQ(down[2], std::make_pair(false, 4));
  EXPECT_EQ(down[3], std::make_pair(true, side));
}

TEST_F(NotesUiTest, AFailedPhotoTileSaysWhy) {
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  auto& editor = page->editor();
  const QString empty = tempFile(QStringLiteral("empty.jpg"));
  const QString text = tempFile(QStringLiteral("notes.jpg"));
  const QString cut = tempFile(QStringLiteral("cut.jpg"));
  const QString huge = tempFile(QStringLiteral("huge.jpg"));
  QFile(empty).open(QIODevice::WriteOnly);
  QFile textFile(text);
  ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
  textFile.write("meeting notes");
  textFile.close();
  writeTestJpeg(cut, {600, 400});
  QFile cutFile(cut);
  ASSERT_TRUE(cutFile.open(QIODevice::ReadWrite));
  ASSERT_TRUE(cutFile.resize(cutFile.size() / 2));
  cutFile.close();
  writeJpegClaimingSize(huge, {60000, 60000});
  runTask(editor.addTempAttachments({empty, text, cut, huge}));
  auto* strip = page->composer()->strip();
  settle(drawer.get());
  const std::vector<PhotoFailure> expected{PhotoFailure::empty, PhotoFailure::notAnImage, PhotoFailure::truncated,
                                           PhotoFailure::tooLarge};
  std::vector<QImage> tiles;
  for (int row = 0; row < int(expected.size()); ++row) {
    SCOPED_TRACE(row);
    const auto& a = editor.attachments.get()[std::size_t(row)];
    EXPECT_TRUE(a.isFailed);
    EXPECT_EQ(a.failure, expected[std::size_t(row)]);
    const QModelIndex index = strip->stripModel()->index(row);
    const QString name = index.data(Qt::AccessibleTextRole).toString();
    EXPECT_THAT(name.toStdString(), ::testing::HasSubstr(photoFailureMessage(a.failure).toStdString()));
    EXPECT_THAT(name.toStdString(),
                ::testing::HasSubstr(QStringLiteral("Photo %1, failed").arg(row + 1).toStdString()));
    tiles.push_back(index.data(Qt::DecorationRole).value<QPixmap>().toImage());
  }
  // Each reason is drawn on its tile: no two tiles look alike.
  for (std::size_t i = 0; i < tiles.size(); ++i)
    for (std::size_t j = i + 1; j < tiles.size(); ++j) EXPECT_NE(tiles[i], tiles[j]) << i << " " << j;
  EXPECT_FALSE(editor.isSubmitEnabled());
}

// Send is off while a photo failed, and says why beside it and to a screen
// reader; removing the photo from the keyboard turns it on and the reason goes.
TEST_F(NotesUiTest, SendSaysWhyItIsOffWhileAPhotoFailed) {
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  auto& editor = page->editor();
  auto* composer = page->composer();
  editor.hasUserOpenedEdit.set(true);
  QTest::keyClicks(composer->textField(), QStringLiteral("Call the buyer"));
  const QString empty = tempFile(QStringLiteral("empty.jpg"));
  QFile(empty).open(QIODevice::WriteOnly);
  runTask(editor.addTempAttachments({empty}));
  settle(drawer.get());
  const QString reason = QStringLiteral("Remove the failed photo to send the note.");
  EXPECT_FALSE(composer->sendButton()->isEnabled());
  EXPECT_TRUE(composer->blockedReason()->isVisible());
  EXPECT_EQ(composer->blockedReason()->text(), reason);
  EXPECT_EQ(composer->sendButton()->accessibleDescription(), reason);
  EXPECT_THAT(layoutFaults(composer, {.contrast = false}), ::testing::IsEmpty());

  auto* strip = composer->strip();
  strip->setFocus(Qt::TabFocusReason);
  strip->setCurrentIndex(strip->stripModel()->index(0));
  ASSERT_TRUE(waitForFocus(strip));
  pressKey(Qt::Key_Delete);
  ASSERT_TRUE(waitUntil([&] { return editor.attachments.get().empty(); }));
  settle(drawer.get());
  EXPECT_TRUE(composer->sendButton()->isEnabled());
  EXPECT_FALSE(composer->blockedReason()->isVisible());
  EXPECT_TRUE(composer->sendButton()->accessibleDescription().isEmpty());
}

// The e-mail choice opens above its arrow, fading in, and sends the note
// with e-mail; Esc closes it without sending.
TEST_F(NotesUiTest, TheEmailChoiceFadesInAboveItsArrowAndSendsWithEmail) {
  const bool wasLight = GlobalTheme::theme().isLight();
  GlobalTheme::setThemeMode(ThemeMode::dark);
  GlobalTheme::applyToApplication();
  // The lot's builder has recipients through one of its divisions.
  addDivision(5, QStringLiteral("North"), true);
  exec(
      QStringLiteral("INSERT INTO DivisionAccountConfig (division_account_config_id, division_id, account_id, "
                     "division_account_name, created_at, updated_at) VALUES (1, 5, 100, 'Acme North', "
                     "'2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z')"));
  exec(QStringLiteral("UPDATE Account SET note_email_recipients = '[\"site@acme.test\"]' WHERE account_id = 100"));
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  auto* composer = page->composer();
  ASSERT_TRUE(composer->isEmailOffered());
  page->editor().hasUserOpenedEdit.set(true);
  EXPECT_EQ(composer->openEmailPopover(), nullptr) << "nothing to send yet";
  QTest::keyClicks(composer->textField(), QStringLiteral("Call the buyer"));
  settle(drawer.get());
  const auto open = [&]() -> Popover* {
    QTest::mouseClick(composer->emailButton(), Qt::LeftButton);
    return drawer->findChild<Popover*>(QStringLiteral("emailNotePopover"));
  };
  Popover* popover = open();
  ASSERT_NE(popover, nullptr);
  EXPECT_TRUE(hasRunningAnimations(popover));
  finishAnimations(popover);
  EXPECT_TRUE(popover->isVisible());
  EXPECT_DOUBLE_EQ(opacityOf(popover), 1.0);
  // 50 high, its bottom edge above the arrow's top.
  const QRect arrow(composer->emailButton()->mapTo(drawer.get(), QPoint()), composer->emailButton()->size());
  EXPECT_EQ(popover->panel()->height(), 50);
  EXPECT_LT(popover->panel()->geometry().bottom(), arrow.top());
  auto* send = popover->findChild<QPushButton*>();
  ASSERT_NE(send, nullptr);
  EXPECT_EQ(send->accessibleName(), QStringLiteral("Send & Email Recipients"));
  EXPECT_EQ(send->text(), QStringLiteral("Send && Email Recipients"))
      << "the & shows as itself, not as a shortcut mark";
  EXPECT_THAT(controlsWithoutAccessibleName(popover), ::testing::IsEmpty());
  EXPECT_TRUE(buttonsWithClippedLabels(popover).isEmpty())
      << buttonsWithClippedLabels(popover).join(u'\n').toStdString();
  if (const QString folder = qEnvironmentVariable("VELTRIX_SCREENSHOT_DIR"); !folder.isEmpty()) {
    for (ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
      GlobalTheme::setThemeMode(mode);
      GlobalTheme::applyToApplication();
      settle(drawer.get());
      drawer->grab().save(folder +
                          QStringLiteral("/notes-email-popover-%1.png")
                              .arg(mode == ThemeMode::light ? QStringLiteral("light") : QStringLiteral("dark")));
    }
  }

  QPointer<Popover> guard(popover);
  QTest::keyClick(send, Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }));
  EXPECT_EQ(count("JobSiteNote", "content = 'Call the buyer'"), 0);

  popover = open();
  ASSERT_NE(popover, nullptr);
  guard = popover;
  QTest::mouseClick(popover->findChild<QPushButton*>(), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }));
  EXPECT_TRUE(waitUntil([&] { return count("JobSiteNote", "content = 'Call the buyer' AND is_email_note = 1") == 1; }));
  GlobalTheme::setThemeMode(wasLight ? ThemeMode::light : ThemeMode::dark);
  GlobalTheme::applyToApplication();
}

// A drag on the attachment strip moves its tiles with the pointer, held
// within the scroll range, and opens no tile; a click still opens one.
TEST_F(NotesUiTest, TheStripScrollsWithADragAndStillOpensATileOnAClick) {
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  std::vector<AttachmentImageModel> tiles;
  for (int i = 0; i < 14; ++i) {
    AttachmentImageModel a;
    a.id = QStringLiteral("T%1").arg(i);
    a.isTemporary = true;
    tiles.push_back(a);
  }
  page->editor().hasUserOpenedEdit.set(true);
  page->editor().attachments.set(tiles);
  auto* strip = page->composer()->strip();
  settle(drawer.get());
  QScrollBar* bar = strip->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 200);
  QSignalSpy opened(page->composer(), &NewNoteControls::attachmentActivated);
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, strip->viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(strip->viewport(), &event);
  };
  const int y = strip->visualRect(strip->model()->index(0, 0)).center().y();
  struct Drag {
    int from;
    int by;
    int expected;  // -1: the range's end
  };
  // Left 60 from the start; right past the start; left far past the end.
  for (const Drag& d : {Drag{0, -60, 60}, Drag{60, 200, 0}, Drag{0, -5000, -1}}) {
    SCOPED_TRACE(d.by);
    bar->setValue(d.from);
    const QPoint start(strip->viewport()->width() / 2, y);
    const QPoint end = start + QPoint(d.by, 0);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(d.by / 2, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(bar->value(), d.expected < 0 ? bar->maximum() : d.expected);
    EXPECT_EQ(opened.count(), 0);
  }
  bar->setValue(0);
  const QPoint second = strip->visualRect(strip->model()->index(1, 0)).center();
  QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, second);
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.first().first().toString(), QStringLiteral("T1"));
}

// Note cards stand out from the notes panel in both looks: the card's edge
// differs from the panel just outside it (in lightness steps of 255; the
// light panel is near white, so its cards take a drawn edge).
TEST_F(NotesUiTest, NoteCardsStandOutFromThePanelInBothLooks) {
  const bool wasLight = GlobalTheme::theme().isLight();
  struct Look {
    ThemeMode mode;
    int contrast;
  };
  for (const Look look : {Look{ThemeMode::light, 12}, Look{ThemeMode::dark, 5}}) {
    const ThemeMode mode = look.mode;
    SCOPED_TRACE(mode == ThemeMode::light ? "light" : "dark");
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    openDrawer();
    auto* page = openCabinets();
    ASSERT_TRUE(page);
    settle(drawer.get());
    NoteCard* card = cardOf(page, QStringLiteral("N1"));
    ASSERT_NE(card, nullptr);
    const QImage shot = drawer->grab().toImage();
    const QPoint at = card->mapTo(drawer.get(), QPoint(0, card->height() / 2));
    const auto lightness = [&](int x) { return shot.pixelColor(at + QPoint(x, 0)).lightness(); };
    // The panel a few pixels left of the card's 12 px margin; its edge and body just inside.
    const int panel = lightness(6);
    int strongest = 0;
    for (int x = 11; x <= 16; ++x) strongest = std::max(strongest, std::abs(lightness(x) - panel));
    EXPECT_GE(strongest, look.contrast);
  }
  GlobalTheme::setThemeMode(wasLight ? ThemeMode::light : ThemeMode::dark);
  GlobalTheme::applyToApplication();
}

TEST_F(NotesUiTest, ThePhoneFormFollowsTheWindowsShorterSide) {
  addDownloadedPhoto(QStringLiteral("A1"), Qt::red, Qt::blue);
  struct Case {
    QSize window;
    bool phone;
  };
  for (const Case& c :
       {Case{{480, 900}, true}, Case{{481, 900}, false}, Case{{900, 480}, true}, Case{{1400, 900}, false}}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.window.width()).arg(c.window.height()).toStdString());
    openDrawer(c.window);
    settle(window.get());
    auto* root = drawer->rootPage();
    EXPECT_EQ(root->isPhone(), c.phone);
    EXPECT_EQ(root->closeButton()->isVisibleTo(root), !c.phone);
    EXPECT_EQ(root->cardDelegate()->sideMargin(), c.phone ? 8 : 16);
    auto* page = openCabinets();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->cards().last()->photoGrid() != nullptr; }));
    EXPECT_EQ(page->cards().last()->photoGrid()->columns(), c.phone ? 6 : 8);
  }

  // A resize across the line switches the form of the open drawer.
  openDrawer(QSize(1400, 900));
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  ASSERT_TRUE(waitUntil([&] { return page->cards().last()->photoGrid() != nullptr; }));
  window->resize(400, 800);
  drawer->setGeometry(0, 0, 400, 800);
  settle(window.get());
  EXPECT_TRUE(drawer->rootPage()->isPhone());
  EXPECT_EQ(page->cards().last()->photoGrid()->columns(), 6);
  window->resize(1400, 900);
  settle(window.get());
  EXPECT_FALSE(drawer->rootPage()->isPhone());
  EXPECT_EQ(page->cards().last()->photoGrid()->columns(), 8);
}

TEST_F(NotesUiTest, TheBackActionLeavesTheCardsOnlyOnAPhone) {
  struct Case {
    QSize window;
    bool closes;
  };
  for (const Case& c : {Case{{400, 800}, true}, Case{{1400, 900}, false}}) {
    openDrawer(c.window);
    int closes = 0;
    QObject::connect(drawer.get(), &NotesDrawer::closeRequested, [&] { ++closes; });
    // From a category page the back action returns to the cards, never further.
    ASSERT_TRUE(openCabinets());
    QTest::keyClick(drawer.get(), Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return drawer->categoryPage() == nullptr; }));
    EXPECT_EQ(closes, 0);
    QTest::keyClick(drawer.get(), Qt::Key_Back);
    EXPECT_EQ(closes, c.closes ? 1 : 0);
    EXPECT_EQ(drawer->route()->depth(), 1) << "the cards stay";
  }
}

TEST_F(NotesUiTest, TheOpenDrawerFollowsASwitchOfLook) {
  const bool wasLight = GlobalTheme::theme().isLight();
  GlobalTheme::setThemeMode(ThemeMode::dark);
  GlobalTheme::applyToApplication();
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  settle(drawer.get());
  auto headerColour = [&] {
    return page->findChild<QWidget*>(QStringLiteral("categoryHeader"))->grab().toImage().pixelColor(2, 2);
  };
  auto backIcon = [&] { return page->backButton()->icon().pixmap(18).toImage(); };
  for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    SCOPED_TRACE(mode == ThemeMode::light ? "light" : "dark");
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    settle(drawer.get());
    EXPECT_EQ(headerColour().rgb(), GlobalTheme::notePanelHeaderColor.rgb());
    EXPECT_EQ(backIcon(), glyphPixmap(glyphs::back, GlobalTheme::noteCategoryLabelColor, 18).toImage());
    const QColor author = cardOf(page, QStringLiteral("N2"))
                              ->findChild<QLabel*>(QStringLiteral("noteAuthor"))
                              ->palette()
                              .color(QPalette::WindowText);
    EXPECT_EQ(author.rgb(), GlobalTheme::noteUserIsOwnNoteColor.rgb());
  }
  GlobalTheme::setThemeMode(wasLight ? ThemeMode::light : ThemeMode::dark);
  GlobalTheme::applyToApplication();
}

TEST_F(NotesUiTest, CategoryPagesSlideInAndOut) {
  openDrawer();
  run(drawer->openCategory(NoteCategory::cabinet, QStringLiteral("Cabinets")));
  auto* page = drawer->categoryPage();
  ASSERT_TRUE(page);
  EXPECT_TRUE(drawer->route()->isAnimating());
  EXPECT_GT(page->x(), 0) << "starts to the right";
  finishAnimations(drawer.get());
  EXPECT_EQ(page->pos(), QPoint(0, 0));
  QPointer<CategoryNotesPage> leaving(page);
  spawn(drawer->back());
  EXPECT_TRUE(drawer->route()->isAnimating());
  finishAnimations(drawer.get());
  ASSERT_TRUE(waitUntil([&] { return leaving.isNull(); })) << "goes once its staged files are gone";
  EXPECT_EQ(drawer->route()->currentPage(), drawer->rootPage());

  // Closing the drawer halfway through a slide leaves nothing behind.
  run(drawer->openCategory(NoteCategory::tile, QStringLiteral("Tile")));
  ASSERT_TRUE(drawer->route()->isAnimating());
  drawer.reset();
  settle(nullptr);
}

TEST_F(NotesUiTest, TheHostSlidesTheDrawerAndFadesTheShadeAlsoWhenClosedMidway) {
  QWidget page;
  page.resize(1400, 900);
  auto* host = new LotGridDrawer(lotPageDrawer(), &page);
  page.show();
  host->open(QStringLiteral("L1"), QStringLiteral("12"));
  EXPECT_TRUE(hasRunningAnimations(host));
  EXPECT_GT(host->panel()->x(), 800);
  finishAnimations(&page);
  EXPECT_EQ(host->panel()->geometry(), QRect(800, 0, 600, 900));
  EXPECT_TRUE(host->isVisible());
  EXPECT_DOUBLE_EQ(opacityOf(host), 1.0);

  // Closed, then opened again before the slide ends: it stays open.
  host->close();
  host->open(QStringLiteral("L1"), QStringLiteral("12"));
  finishAnimations(&page);
  EXPECT_TRUE(host->isOpen());
  EXPECT_EQ(host->panel()->x(), 800);
  EXPECT_EQ(host->selectedLot(), std::optional<QString>(QStringLiteral("L1")));

  // Opened and closed at once: the end state is closed and empty.
  host->close();
  finishAnimations(&page);
  EXPECT_FALSE(host->isOpen());
  EXPECT_FALSE(host->selectedLot());
  EXPECT_FALSE(host->isVisible()) << "the shade lets clicks through again";
  EXPECT_FALSE(host->panel()->isVisible());
}

// Choosing a lot on a page asks the drawer's store for the lot's missing
// thumbnails at once, ahead of the others.
TEST_F(NotesUiTest, ChoosingALotFetchesItsMissingThumbnailsThroughTheDrawersStore) {
  auto a = attachment(QStringLiteral("A7"), QStringLiteral("N2"), QStringLiteral("L1"));
  a.uploadStatus = SyncStatus::synced;
  addAttachment(a);
  AttachmentService store;
  QWidget page;
  page.resize(1400, 900);
  auto* host = new LotGridDrawer(lotPageDrawer(&store), &page);
  page.show();
  host->open(QStringLiteral("L1"), QStringLiteral("12"));
  EXPECT_TRUE(waitUntil([&] {
    const auto asked = service.requestsTo(QStringLiteral("/jobsite/note/thumbnails"));
    return !asked.isEmpty() && asked.first().body.contains("A7");
  }));
}

TEST_F(NotesUiTest, AnOpenDrawerStaysOpenWhenANewLookRebuildsThePage) {
  auto& state = locator().get<LocalState>();
  // The lot page's controller outlives the look switch; its drawer's with it.
  const auto drawerController = lotPageDrawer();
  auto page = std::make_unique<QWidget>();
  page->resize(1400, 900);
  auto* host = new LotGridDrawer(drawerController, page.get());
  page->show();
  host->open(QStringLiteral("L1"), QStringLiteral("12"));
  finishAnimations(page.get());
  // The switch renews the key, then the page is built again.
  state.toggleLightMode(true);
  page = std::make_unique<QWidget>();
  page->resize(1400, 900);
  host = new LotGridDrawer(drawerController, page.get());
  page->show();
  EXPECT_TRUE(host->isOpen());
  EXPECT_EQ(host->selectedLot(), std::optional<QString>(QStringLiteral("L1")));
  EXPECT_FALSE(hasRunningAnimations(page.get())) << "there at once, not sliding in again";
  EXPECT_EQ(host->panel()->geometry(), QRect(800, 0, 600, 900));
  // Closed before the next switch: the page after it has none open.
  host->close();
  finishAnimations(page.get());
  state.toggleLightMode(false);
  page = std::make_unique<QWidget>();
  host = new LotGridDrawer(drawerController, page.get());
  EXPECT_FALSE(host->isOpen());
  page.reset();
}

TEST_F(NotesUiTest, PageMotionsReachTheirEndState) {
  openDrawer();
  // The grey edge marker of a card without notes slides in on hover and out again.
  auto* cards = drawer->rootPage()->cardList();
  const int tile = 2;
  const QPoint over = cards->visualRect(cards->model()->index(tile, 0)).center();
  QMouseEvent move(QEvent::MouseMove, over, cards->viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(cards->viewport(), &move);
  finishAnimations(drawer.get());
  EXPECT_DOUBLE_EQ(drawer->rootPage()->cardDelegate()->marker(tile), 1.0);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(cards->viewport(), &leave);
  finishAnimations(drawer.get());
  EXPECT_DOUBLE_EQ(drawer->rootPage()->cardDelegate()->marker(tile), 0.0);

  // The drop overlay fades in with its icon grown to full size, and out again.
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  finishAnimations(drawer.get());
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(tempFile(QStringLiteral("x.jpg")))});
  QDragEnterEvent enter(QPoint(50, 200), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page, &enter);
  EXPECT_TRUE(hasRunningAnimations(page->dropOverlay()));
  finishAnimations(drawer.get());
  EXPECT_TRUE(page->dropOverlay()->isVisible());
  EXPECT_DOUBLE_EQ(opacityOf(page->dropOverlay()), 1.0);
  const QLabel* icon = page->dropOverlay()->findChild<QLabel*>(QStringLiteral("dropOverlayIcon"));
  EXPECT_EQ(icon->pixmap().deviceIndependentSize().toSize(), QSize(60, 60));
  QDragLeaveEvent away;
  QApplication::sendEvent(page, &away);
  finishAnimations(drawer.get());
  EXPECT_FALSE(page->dropOverlay()->isVisible());
  // Left again halfway through the fade: hidden at the end all the same.
  QApplication::sendEvent(page, &enter);
  QApplication::sendEvent(page, &away);
  finishAnimations(drawer.get());
  EXPECT_FALSE(page->dropOverlay()->isVisible());

  // The note being edited gets the orange frame and the badge; both go at its end.
  auto* own = cardOf(page, QStringLiteral("N2"));
  page->editor().startEdit(own->details().note, own->details().photos);
  finishAnimations(drawer.get());
  own = cardOf(page, QStringLiteral("N2"));
  EXPECT_DOUBLE_EQ(own->editingFrame(), 1.0);
  EXPECT_TRUE(own->editingBadge()->isVisible());
  page->editor().endEdit();
  finishAnimations(drawer.get());
  EXPECT_DOUBLE_EQ(own->editingFrame(), 0.0);
  EXPECT_FALSE(own->editingBadge()->isVisible());
}

TEST_F(NotesUiTest, TheUploadIndicatorFadesAndTheRetryLineFolds) {
  auto& store = locator().emplace<AttachmentService>();
  store.onInit();
  QWidget bar;
  auto* indicator = new UploadStatusIndicator(&bar);
  bar.show();
  finishAnimations(&bar);
  EXPECT_FALSE(indicator->isVisible()) << "nothing pending";
  NoteSubmitter s{
      QStringLiteral("L1"), NoteCategory::tile, QStringLiteral("U1"), QStringLiteral("x"), {}, NoteType::text, false};
  s.uploads.push_back({QStringLiteral("U10"), attachmentUploadPath(QStringLiteral("L1"), QStringLiteral("U1"),
                                                                   QStringLiteral("U10"), QStringLiteral("jpg"))});
  run(s.submitCreate({*db, *dispatcher, kAnn}));
  exec(
      QStringLiteral("UPDATE OutgoingItem SET expires_retry_cutoff = CAST(strftime('%s','now') AS INT) + 600 "
                     "WHERE outgoing_type = 5"));
  db->notifyUpdates({{QStringLiteral("OutgoingItem")}});
  ASSERT_TRUE(waitUntil([&] { return store.uploadRetryCount.get() == 1; }));
  EXPECT_TRUE(hasRunningAnimations(indicator));
  finishAnimations(&bar);
  EXPECT_TRUE(indicator->isVisible());
  EXPECT_DOUBLE_EQ(opacityOf(indicator), 1.0);

  UploadPopover* popover = indicator->openPopover();
  ASSERT_TRUE(popover);
  finishAnimations(popover);
  QPushButton* retry = popover->retryButton();
  ASSERT_TRUE(retry);
  ASSERT_EQ(retry->text(), popover->retryLine());
  EXPECT_TRUE(retry->isVisible());
  EXPECT_GT(retry->height(), 0);
  // Retried: the line folds away.
  Q_EMIT popover->retryRequested();
  ASSERT_TRUE(waitUntil([&] { return store.uploadRetryCount.get() == 0; }));
  finishAnimations(popover);
  EXPECT_FALSE(retry->isVisible());
  popover->close();
  // All sent: the indicator fades out.
  exec(QStringLiteral("UPDATE OutgoingItem SET status = 1 WHERE outgoing_type = 5"));
  db->notifyUpdates({{QStringLiteral("OutgoingItem")}});
  ASSERT_TRUE(waitUntil([&] { return !store.uploadsPending.get(); }));
  finishAnimations(&bar);
  EXPECT_FALSE(indicator->isVisible());
  store.onClose();
  locator().remove<AttachmentService>();
}

// A photo upload the service refuses stays on its tile, marked not sent with
// the service's reason in the tile's tooltip and accessible name; its card
// offers Retry and Discard, and the top bar counts it as not sent, never as
// uploaded. Retry by keys sends it once more; a refused one discarded by
// the mouse goes from this computer with its files.
TEST_F(NotesUiTest, ARefusedPhotoStaysOnItsTileWithTheReasonUntilSentAgainOrDiscarded) {
  const QString reason = QStringLiteral("File type not allowed.");
  auto& store = locator().emplace<AttachmentService>();
  store.onInit();
  QWidget bar;
  auto* indicator = new UploadStatusIndicator(&bar);
  bar.show();
  service.on("POST", QStringLiteral("/jobsite/note/update"),
             noteResult(QStringLiteral("N2"), QStringLiteral("L1"), QStringLiteral("Doors scratched"), true, {},
                        NoteCategory::cabinet));
  service.on("POST", QStringLiteral("/jobsite/note/attachment/upload"),
             FakeResponse::json(R"({"message":"File type not allowed."})", 415));
  online.set(true);
  QStringList photos;
  // A photo added to note N2, its files on disk as the pipeline leaves them.
  const auto addPhoto = [&](const QString& id) {
    photos << id;
    for (const QString& file : {db::getImagePath(QStringLiteral("L1"), QStringLiteral("N2"), id, QStringLiteral("jpg")),
                                db::getThumbnailPath(QStringLiteral("L1"), QStringLiteral("N2"), id)}) {
      QDir().mkpath(QFileInfo(file).absolutePath());
      writeTestJpeg(file, {64, 48});
    }
    NoteSubmitter submitter{
        QStringLiteral("L1"), NoteCategory::cabinet, QStringLiteral("N2"), QStringLiteral("Doors scratched"), {}};
    for (const QString& photo : photos)
      submitter.uploads.push_back(
          {photo, attachmentUploadPath(QStringLiteral("L1"), QStringLiteral("N2"), photo, QStringLiteral("jpg"))});
    run(submitter.submitUpdate({*db, *dispatcher, kAnn}));
    runPass();
    runPass();
  };
  const auto uploads = [&] { return service.requestsTo(QStringLiteral("/jobsite/note/attachment/upload")).size(); };
  addPhoto(QStringLiteral("U10"));
  ASSERT_EQ(uploads(), 1);

  auto* page = openCabinetsWith(store);
  ASSERT_TRUE(page);
  const auto refusedCard = [&]() -> NoteCard* {
    auto* card = cardOf(page, QStringLiteral("N2"));
    return card && card->isNotSent() && card->photoGrid() ? card : nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return refusedCard() != nullptr; }));
  NoteCard* card = refusedCard();
  const QModelIndex tile = card->photoGrid()->model()->index(0, 0);
  EXPECT_TRUE(tile.data(PhotoGridModel::NotSentRole).toBool());
  EXPECT_EQ(tile.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Photo 1, not sent: ") + reason);
  EXPECT_EQ(tile.data(Qt::ToolTipRole).toString(), QStringLiteral("Photo 1, not sent: ") + reason);
  EXPECT_EQ(card->findChild<NotSentBar*>()->text(), QStringLiteral("Not sent: ") + reason);
  EXPECT_EQ(card->retryButton()->accessibleName(), QStringLiteral("Retry sending the photo"));
  EXPECT_EQ(card->removeUnsentButton()->accessibleName(), QStringLiteral("Discard the unsent photo"));
  EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("pendingClock")), nullptr) << "it waits for nothing";
  ASSERT_TRUE(waitUntil([&] { return store.uploadNotSentCount.get() == 1; }));
  finishAnimations(&bar);
  EXPECT_TRUE(indicator->isVisible());
  EXPECT_EQ(indicator->accessibleName(), QStringLiteral("1 attachment not sent"));
  UploadPopover* popover = indicator->openPopover();
  ASSERT_TRUE(popover);
  EXPECT_EQ(popover->title(), QStringLiteral("Not sent"));
  EXPECT_EQ(popover->countLine(), QStringLiteral("1 attachment not sent"));
  popover->close();
  runPass();
  EXPECT_EQ(uploads(), 1u) << "not retried on its own";

  // The retry starts a pass of its own: the answer waits until the test has
  // seen the upload queued again.
  Gate taken;
  service.on("POST", QStringLiteral("/jobsite/note/attachment/upload"),
             successResponse(true).when([&taken] { return taken.isOpen(); }));
  card->retryButton()->setFocus();
  QTest::keyClick(card->retryButton(), Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return count("OutgoingItem", "outgoing_type = 5 AND status = 0") == 1; }));
  taken.open();
  runPass();
  EXPECT_EQ(uploads(), 2u) << "sent again once";
  ASSERT_TRUE(waitUntil([&] {
    auto* shown = cardOf(page, QStringLiteral("N2"));
    return shown && !shown->isNotSent() && store.uploadNotSentCount.get() == 0;
  }));

  service.on("POST", QStringLiteral("/jobsite/note/attachment/upload"),
             FakeResponse::json(R"({"message":"File type not allowed."})", 415));
  addPhoto(QStringLiteral("U11"));
  ASSERT_TRUE(waitUntil([&] { return refusedCard() != nullptr; }));
  const QString image =
      db::getImagePath(QStringLiteral("L1"), QStringLiteral("N2"), QStringLiteral("U11"), QStringLiteral("jpg"));
  ASSERT_TRUE(QFile::exists(image));
  QTest::mouseClick(refusedCard()->removeUnsentButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    auto* shown = cardOf(page, QStringLiteral("N2"));
    return shown && !shown->isNotSent() && shown->details().photos.size() == 1;
  }));
  EXPECT_EQ(count("JobSiteNoteAttachment", "job_site_note_attachment_id_external = 'U11'"), 0);
  EXPECT_TRUE(waitUntil([&] {
    return !QFile::exists(image) &&
           !QFile::exists(db::getThumbnailPath(QStringLiteral("L1"), QStringLiteral("N2"), QStringLiteral("U11")));
  })) << "its files go with it";
  EXPECT_TRUE(QFile::exists(
      db::getImagePath(QStringLiteral("L1"), QStringLiteral("N2"), QStringLiteral("U10"), QStringLiteral("jpg"))));
  EXPECT_EQ(uploads(), 3u);
  drawer.reset();
  store.onClose();
  locator().remove<AttachmentService>();
}

// A tile whose thumbnail cannot be read: the drawer's own store sets the
// thumbnail back to be fetched again.
TEST_F(NotesUiTest, AnUnreadableThumbnailIsFetchedAgainByTheDrawersStore) {
  addPhotoWithoutFiles(QStringLiteral("A5"));
  AttachmentService store;
  ASSERT_TRUE(openPhotosWith(store)) << describeFocus();
  EXPECT_TRUE(waitUntil([&] {
    return count(QStringLiteral("JobSiteNoteAttachment"),
                 QStringLiteral("job_site_note_attachment_id_external = 'A5' AND thumbnail_status = 0")) == 1;
  }));
}

// A downloaded photo whose file is gone, opened from the keyboard: the
// gallery asks the drawer's store for it, which fetches it from the service,
// and shows it once written.
TEST_F(NotesUiTest, AGonePhotoIsFetchedAgainAndShownInTheGallery) {
  addPhotoWithoutFiles(QStringLiteral("A5"));
  const QString sample = tempFile(QStringLiteral("sample.jpg"));
  writeTestJpeg(sample, {320, 240});
  QFile file(sample);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  service.on("GET", QStringLiteral("/jobsite/note/attachment/A5"), FakeResponse::bytes(file.readAll(), "image/jpeg"));
  AttachmentService store;
  auto* root = openPhotosWith(store);
  ASSERT_TRUE(root) << describeFocus();
  ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == root->photoGrid(); })) << describeFocus();
  pressKey(Qt::Key_Return);
  AttachmentGallery* gallery = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (gallery = drawer->findChild<AttachmentGallery*>()) != nullptr; }));
  EXPECT_TRUE(waitUntil([&] { return gallery->image()->accessibleName() == QStringLiteral("Photo 1 of 1"); }))
      << gallery->image()->accessibleName().toStdString();
  EXPECT_FALSE(service.requestsTo(QStringLiteral("/jobsite/note/attachment/A5")).isEmpty());
  delete gallery;
}

TEST_F(NotesUiTest, TheDrawerWorksFromTheKeyboard) {
  openDrawer();
  int closes = 0;
  QObject::connect(drawer.get(), &NotesDrawer::closeRequested, [&] { ++closes; });
  auto* root = drawer->rootPage();
  drawer->setFocus();
  ASSERT_EQ(drawer->focusWidget(), root->cardList()) << "the cards take the keys when the drawer opens";
  // Tab in visual order: close, the tabs, the cards.
  root->closeButton()->setFocus();
  QTest::keyClick(root->closeButton(), Qt::Key_Tab);
  EXPECT_EQ(drawer->focusWidget(), root->tabs());
  QTest::keyClick(root->tabs(), Qt::Key_Tab);
  EXPECT_EQ(drawer->focusWidget(), root->cardList());
  // Enter opens the current card's category.
  root->cardList()->setCurrentIndex(root->cardModel()->index(1));
  QTest::keyClick(root->cardList(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return drawer->categoryPage() != nullptr; }));
  auto* page = drawer->categoryPage();
  EXPECT_EQ(drawer->focusWidget(), page->composer()->invitation());
  ASSERT_TRUE(waitUntil([&] { return page->cards().size() == 2; }));

  // The author's Edit is reached without a pointer: the list's current card shows its menu.
  page->noteList()->setFocus();
  page->noteList()->setCurrentIndex(page->noteList()->model()->index(1, 0));
  NoteCard* own = cardOf(page, QStringLiteral("N2"));
  EXPECT_TRUE(own->isMenuShown());
  EXPECT_FALSE(cardOf(page, QStringLiteral("N1"))->isMenuShown()) << "another's note has none";
  for (int i = 0; i < 8 && drawer->focusWidget() != own->editButton(); ++i) {
    QTest::keyClick(drawer->focusWidget(), Qt::Key_Tab);
  }
  ASSERT_EQ(drawer->focusWidget(), own->editButton());
  QTest::keyClick(own->editButton(), Qt::Key_Space);
  EXPECT_TRUE(page->editor().isEditingAnyNote());
  EXPECT_EQ(page->composer()->textField()->toPlainText(), QStringLiteral("Doors scratched"));
  // Tab goes on from the cards into the composer.
  page->editor().endEdit();
  QWidget* next = own->editButton()->nextInFocusChain();
  while (next && (!next->isVisibleTo(page) || !(next->focusPolicy() & Qt::TabFocus))) next = next->nextInFocusChain();
  ASSERT_TRUE(next);
  EXPECT_TRUE(own->isAncestorOf(next) || page->composer()->isAncestorOf(next)) << next->objectName().toStdString();

  // Esc goes back to the cards, then closes the drawer.
  QTest::keyClick(drawer->focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return drawer->categoryPage() == nullptr; }));
  EXPECT_EQ(closes, 0);
  QTest::keyClick(drawer->focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(closes, 1);
}

// Edit on a card pressed by Space gives the keys to the note's text in the
// composer, right after the note was written and sent as every other time,
// and they stay there: what is typed next lands in the note.
TEST_F(NotesUiTest, EditPressedBySpaceGivesTheKeysToTheNotesText) {
  // As the application does: a control that goes leaves the focus on the page.
  installFocusStaysOnPage();
  CategoryNotesPage* page = openCategoryOfTwoNotes();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(showActive(drawer.get()));
  NewNoteControls* composer = page->composer();
  ASSERT_TRUE(waitForFocus(composer->invitation())) << describeFocus();
  const QString text = QStringLiteral("Fresh paint");
  typeText(text);
  pressKey(Qt::Key_Return);
  const auto written = [&]() -> NoteCard* {
    for (NoteCard* card : page->cards()) {
      if (card->details().note.content == std::optional<QString>(text)) return card;
    }
    return nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return written() != nullptr; }));
  const QString id = written()->details().note.jobSiteNoteIdExternal;
  service.on("POST", QStringLiteral("/jobsite/note/new"),
             noteResult(id, QStringLiteral("L1"), text, true, {}, page->category()));
  runPass();
  ASSERT_TRUE(waitUntil([&] { return written() && !written()->isUnsentNote(); }));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(backtabUntil([&] { return QApplication::focusWidget() == page->noteList(); })) << describeFocus();
    while (page->noteList()->currentIndex().row() < page->cards().size() - 1) pressKey(Qt::Key_Down);
    ASSERT_TRUE(tabUntil([&] { return written() && QApplication::focusWidget() == written()->editButton(); }))
        << describeFocus();
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return page->editor().isEditingAnyNote() && composer->isOpen(); }));
    ASSERT_TRUE(waitForFocus(composer->textField())) << describeFocus();
    typeText(QStringLiteral("!"));
    EXPECT_EQ(composer->textField()->toPlainText(), text + QStringLiteral("!")) << describeFocus();
    page->editor().endEdit();
    ASSERT_TRUE(waitUntil([&] { return !composer->isOpen(); }));
  }
}

// A category's few notes sit at the bottom of the list's room, the newest
// just above the composer, not hanging from the top.
TEST_F(NotesUiTest, FewNotesSitAtTheBottomOfTheList) {
  CategoryNotesPage* page = openCategoryOfTwoNotes();
  ASSERT_NE(page, nullptr);
  QWidget* viewport = page->noteList()->viewport();
  const auto bottomOf = [page](QWidget* w) { return w->mapTo(page, QPoint(0, w->height())).y(); };
  EXPECT_GE(bottomOf(page->cards().last()), bottomOf(viewport) - 1);
  EXPECT_GT(page->noteList()->y(), 0) << "the free room stands above the notes";
}

// Once an edit that grew the text field is saved, the composer is the
// one-line invitation again, as tall as before the edit. The test ends while
// the edit is still being written: the database finishes it as it goes.
TEST_F(NotesUiTest, TheComposerShrinksBackAfterASavedEdit) {
  CategoryNotesPage* page = openCategoryOfTwoNotes();
  ASSERT_NE(page, nullptr);
  NewNoteControls* composer = page->composer();
  const int closedHeight = composer->height();
  cardOf(page, QStringLiteral("N2"))->editButton()->click();
  ASSERT_TRUE(waitUntil([&] { return composer->isOpen(); }));
  QTest::keyClicks(composer->textField(), QStringLiteral(" and more words that wrap the note").repeated(24));
  ASSERT_TRUE(settleLayouts());
  ASSERT_GT(composer->height(), closedHeight + 100);
  QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
  // The composer closes as Send is pressed; the edit ends once the note is stored.
  auto& editor = page->editor();
  ASSERT_TRUE(waitUntil([&] { return !editor.isEditingAnyNote() && !editor.isSubmitting.get(); }));
  ASSERT_FALSE(composer->isOpen());
  ASSERT_TRUE(settleLayouts());
  EXPECT_EQ(composer->height(), closedHeight);
}

// A photo added to a sent note in an edit the service refuses depends on
// that edit, which tells the service of it: it waits with the edit, never
// reaching the service on its own, and the top bar counts it as waiting for
// the note, not as being uploaded. Sent again from the card, the edit goes
// first and the photo after it, each once.
TEST_F(NotesUiTest, APhotoAddedInARefusedEditWaitsForTheEdit) {
  auto& store = locator().emplace<AttachmentService>();
  store.onInit();
  auto chooser = std::make_shared<ScriptedOpenChooser>();
  chooser->files = {tempFile(QStringLiteral("doors.jpg"))};
  writeTestJpeg(chooser->files.front(), {640, 480});
  locator().add<OpenFileChooser>(chooser);
  const auto unregister = qScopeGuard([&store] {
    locator().remove<OpenFileChooser>();
    store.onClose();
    locator().remove<AttachmentService>();
  });
  const QString edits = QStringLiteral("/jobsite/note/update");
  const QString photos = QStringLiteral("/jobsite/note/attachment/upload");
  service.on("POST", edits,
             noteResult(QStringLiteral("N2"), QStringLiteral("L1"), QString(), false,
                        QStringLiteral("You cannot edit this note any more.")));
  service.on("POST", photos, successResponse(true));
  online.set(true);
  QWidget bar;
  auto* indicator = new UploadStatusIndicator(&bar);
  bar.show();
  auto* page = openCabinetsWith(store);
  ASSERT_TRUE(page);
  auto& editor = page->editor();
  NewNoteControls* composer = page->composer();
  ASSERT_TRUE(showActive(drawer.get()));
  ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == page->noteList(); })) << describeFocus();
  while (page->noteList()->currentIndex().row() < page->cards().size() - 1) pressKey(Qt::Key_Down);
  ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == cardOf(page, QStringLiteral("N2"))->editButton(); }))
      << describeFocus();
  pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return editor.isEditingAnyNote() && composer->isOpen(); }));
  clickOn(composer->addButton());
  ASSERT_TRUE(waitUntil([&] {
    const auto& all = editor.attachments.get();
    return all.size() == 1 && !all.front().isConverting;
  }));
  clickOn(composer->sendButton());
  ASSERT_TRUE(waitUntil([&] { return !editor.isEditingAnyNote() && !editor.isSubmitting.get(); }));
  runPass();
  runPass();
  ASSERT_EQ(count("OutgoingItem", "outgoing_type = 3 AND status = 2"), 1) << "the edit is refused";
  const auto refusedCard = [&]() -> NoteCard* {
    auto* card = cardOf(page, QStringLiteral("N2"));
    return card && card->isNotSent() ? card : nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return refusedCard() != nullptr; }));
  EXPECT_EQ(refusedCard()->findChild<NotSentBar*>()->text(),
            QStringLiteral("Not sent: You cannot edit this note any more."))
      << "the edit's reason alone";
  EXPECT_EQ(service.requestsTo(photos).size(), 0) << "the photo waits for its edit";
  EXPECT_TRUE(waitUntil([&] { return store.uploadHeldCount.get() == 1 && store.uploadQueuedCount.get() == 0; }));
  EXPECT_EQ(store.uploadNotSentCount.get(), 0);
  EXPECT_TRUE(waitUntil([&] {
    return indicator->accessibleName() == QStringLiteral("1 attachment waiting for an unsent note or lot");
  })) << "the top bar tells the photo waits, not that it is being uploaded: "
      << indicator->accessibleName().toStdString();

  // The retry starts a pass of its own: the answer waits until the test has
  // seen the edit queued again.
  Gate taken;
  service.on("POST", edits,
             noteResult(QStringLiteral("N2"), QStringLiteral("L1"), QStringLiteral("Doors scratched"), true, {},
                        NoteCategory::cabinet)
                 .when([&taken] { return taken.isOpen(); }));
  clickOn(refusedCard()->retryButton());
  ASSERT_TRUE(waitUntil([&] { return count("OutgoingItem", "outgoing_type = 3 AND status = 0") == 1; }));
  taken.open();
  runPass();
  const auto editsSent = service.requestsTo(edits);
  const auto photosSent = service.requestsTo(photos);
  ASSERT_EQ(editsSent.size(), 2) << "refused once, then sent once";
  ASSERT_EQ(photosSent.size(), 1) << "the photo follows its edit";
  EXPECT_LT(editsSent.back().index, photosSent.front().index) << "the edit goes before its photo";
  runPass();
  EXPECT_EQ(service.requestsTo(photos).size(), 1) << "sent once";
  EXPECT_TRUE(waitUntil([&] { return store.uploadHeldCount.get() == 0 && !store.uploadsPending.get(); }));
}

TEST_F(NotesUiTest, TheGalleryWorksFromTheKeyboard) {
  std::vector<api::PreviewImageModel> list;
  for (int i = 0; i < 3; ++i) {
    const QString path = tempFile(QStringLiteral("k%1.jpg").arg(i));
    writeTestJpeg(path, {80, 60});
    api::PreviewImageModel p;
    p.id = QStringLiteral("P%1").arg(i + 1);
    p.imagePath = p.thumbnailPath = path;
    p.isLocalFile = true;
    p.note = QStringLiteral("Note text");
    list.push_back(p);
  }
  QWidget owner;
  owner.resize(1000, 700);
  owner.show();
  QPointer<AttachmentGallery> g = AttachmentGallery::open(
      AttachmentGalleryController::forAttaching(list, QStringLiteral("P2")), std::nullopt, nullptr, &owner);
  settle(g);
  // The pages take the keys at once: the arrows move, and the new photo slides in.
  ASSERT_EQ(g->focusWidget(), static_cast<QWidget*>(g->pages()));
  QTest::keyClick(g->focusWidget(), Qt::Key_Right);
  EXPECT_EQ(g->counter()->text(), QStringLiteral("3 / 3"));
  EXPECT_TRUE(hasRunningAnimations(g->pages()));
  EXPECT_GT(g->pages()->x(), 0) << "comes from the right";
  finishAnimations(g);
  EXPECT_EQ(g->pages()->x(), 0);
  QTest::keyClick(g->focusWidget(), Qt::Key_Left);
  EXPECT_EQ(g->counter()->text(), QStringLiteral("2 / 3"));
  finishAnimations(g);
  // Tab reaches the bar's buttons in order, then comes back to the pages.
  QStringList order;
  for (int i = 0; i < 8 && order.size() < 6; ++i) {
    QTest::keyClick(g->focusWidget(), Qt::Key_Tab);
    order << g->focusWidget()->accessibleName();
  }
  EXPECT_THAT(order.mid(0, 4),
              ::testing::ElementsAre(QStringLiteral("Close gallery"), QStringLiteral("Copy photo"),
                                     QStringLiteral("Save a copy"), QStringLiteral("Note of the photo")));
  EXPECT_TRUE(order.contains(QStringLiteral("Photos"))) << order.join(QStringLiteral(", ")).toStdString();
  // Esc closes it.
  QTest::keyClick(g->focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return g.isNull(); }));
}

// A photo of the note being written, opened from its tile by keys and saved
// with "Save a copy", is offered under a name that tells its lot and its
// note's category, as a sent note's photo is.
TEST_F(NotesUiTest, ANewNotesPhotoIsSavedUnderItsCategorysName) {
  auto chooser = std::make_shared<test::ScriptedSaveChooser>();
  locator().add<SaveFileChooser>(chooser);
  openDrawer();
  auto* page = openCabinets();
  ASSERT_TRUE(page);
  AttachmentImageModel photo;
  photo.id = QStringLiteral("new");
  photo.isTemporary = true;
  photo.imagePath = tempFile(QStringLiteral("new.jpg"));
  photo.thumbnailPath = tempFile(QStringLiteral("new.webp"));
  writeTestJpeg(photo.imagePath, {64, 48});
  writeTestJpeg(photo.thumbnailPath, {16, 12});
  page->editor().attachments.set({photo});
  settle(drawer.get());
  ASSERT_TRUE(test::showActive(drawer.get()));
  auto* strip = page->composer()->strip();
  ASSERT_TRUE(test::tabUntil([&] { return QApplication::focusWidget() == strip; }, 30)) << test::describeFocus();
  strip->setCurrentIndex(strip->stripModel()->index(0));
  test::pressKey(Qt::Key_Return);
  AttachmentGallery* gallery = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (gallery = drawer->findChild<AttachmentGallery*>()) != nullptr; }));
  settle(gallery);
  ASSERT_NE(test::tabToNamed(QStringLiteral("Save a copy")), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_EQ(chooser->asked.size(), 1);
  const QString name = chooser->asked.first().suggestedName;
  EXPECT_TRUE(name.contains(QStringLiteral(" - ") + db::NoteCategoryConverter::toLabel(NoteCategory::cabinet)))
      << name.toStdString();
  EXPECT_FALSE(name.contains(QStringLiteral(" - ."))) << name.toStdString();
}

TEST_F(NotesUiTest, TheCopyIconCrossFadesToTheCheckAndBack) {
  const QString path = tempFile(QStringLiteral("c.jpg"));
  writeTestJpeg(path, {80, 60});
  api::PreviewImageModel p;
  p.id = QStringLiteral("P1");
  p.imagePath = p.thumbnailPath = path;
  p.isLocalFile = true;
  auto* g = new AttachmentGallery(AttachmentGalleryController::forAttaching({p}, QStringLiteral("P1")), std::nullopt,
                                  nullptr);
  g->resize(800, 600);
  g->show();
  const QColor colour = GlobalTheme::theme().primaryColorDark;
  auto shows = [&](char32_t glyph) {
    return g->copyButton()->icon().pixmap(18).toImage() == glyphPixmap(glyph, colour, 18).toImage();
  };
  EXPECT_TRUE(shows(glyphs::copy));
  ASSERT_TRUE(g->copyCurrent());
  finishAnimations(g->copyButton());
  EXPECT_TRUE(shows(glyphs::check));
  EXPECT_TRUE(waitUntil([&] { return !g->controller().showCopiedCheck.get(); }));
  finishAnimations(g->copyButton());
  EXPECT_TRUE(shows(glyphs::copy));
  delete g;
}

class PhotoTiles : public TempDirTest {};

// A photo still uploading is dimmed by a grey 20 percent darker than the
// grey of the rest; a fraction of a percent would leave it that plain grey.
TEST_F(PhotoTiles, APendingPhotoIsDimmedAndAnUploadedOneIsNot) {
  QImage white(32, 32, QImage::Format_RGB32);
  white.fill(Qt::white);
  const QString path = tempFile(QStringLiteral("white.png"));
  ASSERT_TRUE(white.save(path));
  PhotoGridModel model(32);
  checkModel(&model);
  model.setDarkenPending(true);
  api::PreviewImageModel uploaded{.id = QStringLiteral("a"), .thumbnailPath = path, .uploadStatus = SyncStatus::synced};
  api::PreviewImageModel pending = uploaded;
  pending.id = QStringLiteral("b");
  pending.uploadStatus = SyncStatus::pending;
  model.setPhotos({uploaded, pending});
  const auto centre = [&](int row) {
    return model.data(model.index(row), Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(16, 16);
  };
  EXPECT_EQ(centre(0).rgb(), QColor(Qt::white).rgb());
  const QColor dimmed = centre(1);
  EXPECT_NEAR(dimmed.toHsl().lightnessF(), QColor(0x9E, 0x9E, 0x9E).toHsl().lightnessF() - 0.20, 0.01);
}

}  // namespace
}  // namespace veltrix::test
