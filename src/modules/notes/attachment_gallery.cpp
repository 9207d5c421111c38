/*
 * Shows photos one at a time in a modal dialog with zoom, copy, save and delete, and opens a
 * second dialog that rotates and crops the current photo. Paging and deleting change the
 * controller, whose watched values lead to refresh; that method updates the texts, places the bars
 * and redraws the photo. An edited photo comes back as JPEG bytes, replaces the attachment through
 * the note editor, and then the gallery closes. The editing dialog keeps its selection in screen
 * coordinates and converts it to photo pixels for cropping.
 */
#include "modules/notes/attachment_gallery.h"

#include "controllers/note_edit_controller.h"
#include "controllers/note_glyph_codes.h"
#include "core/async.h"
#include "database/enum_converters.h"
#include "widgets/accessible_interfaces.h"
#include "widgets/animations.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/save_file_chooser.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
#include "widgets/window_dialog.h"

#include <QDateTime>
#include <QTextDocument>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace veltrix {

namespace {
// A share of the fitted scale: a photo that fits at 0.5 can be zoomed out to 0.4.
constexpr double kMinZoomOfFit = 0.8;
constexpr double kZoomStep = 1.25;
constexpr int kCopiedCheckMs = 1000;
constexpr int kCopiedFadeMs = 200;
constexpr int kBarMs = 200;
constexpr int kPageMs = 300;
constexpr int kTopBarHeight = 56;
constexpr int kNotePanelMin = 56;
// Red 900, on the delete button's grey.
const QColor kDeleteIcon = QColor::fromRgba(0xFFB71C1C);

// The glyph is kept as a property and no icon is set here: applyLook draws the icon from it, again
// after each change of look.
QToolButton* barButton(char32_t glyph, const QString& name, QWidget* parent) {
  auto* button = namedToolButton(name, parent);
  button->setProperty("glyph", uint(glyph));
  button->setFixedSize(40, 40);
  return button;
}
}  // namespace

AttachmentGallery::AttachmentGallery(std::unique_ptr<AttachmentGalleryController> controller,
                                     std::optional<db::JobSiteGridData> lot, NoteEditController* editor,
                                     QWidget* parent)
    : QDialog(parent), controller_(std::move(controller)), lot_(std::move(lot)), editor_(editor) {
  setObjectName(QStringLiteral("attachmentGallery"));
  setWindowTitle(QStringLiteral("Photos"));
  setAccessibleName(QStringLiteral("Photo gallery"));
  setModal(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // These three come first because the layout, the tab order, applyLook and refresh all use the
  // widgets they create.
  buildTopBar();
  buildPage();
  buildNotePanel();
  // The bars lie over the pages (placeBars), which take the whole window.
  column->addWidget(scroll_, 1);
  column->addWidget(empty_, 1);
  delete_ = new QToolButton(this);
  delete_->setObjectName(QStringLiteral("deletePhoto"));
  delete_->setFixedSize(44, 44);
  delete_->setToolTip(QStringLiteral("Delete photo"));
  delete_->setAccessibleName(QStringLiteral("Delete photo"));
  delete_->setVisible(controller_->mode() == AttachmentGalleryController::Mode::attaching);
  connect(delete_, &QToolButton::clicked, this, &AttachmentGallery::deleteCurrent);
  setFocusProxy(scroll_);
  // The close button has no field of its own, so it is found by the object name that buildTopBar
  // gives it; the two names must agree.
  QWidget* order[] = {scroll_, findChild<QToolButton*>(QStringLiteral("closeGallery")), copy_, save_, edit_, noteText_,
                      delete_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  bindController();
  applyLook();
  watchLook(this, [this] { applyLook(); });
  refresh();
}

AttachmentGallery::~AttachmentGallery() = default;

void AttachmentGallery::applyLook() {
  const QColor icon = GlobalTheme::theme().primaryColorDark;
  // Each tool button in the bar needs the glyph property that barButton sets; without it the code
  // point read here would be 0.
  for (auto* button : topBar_->findChildren<QToolButton*>()) {
    button->setIcon(glyphIcon(char32_t(button->property("glyph").toUInt()), icon, 18));
  }
  // The copy button's icon is a blend, so it replaces the plain one set by the loop. A change of
  // look while the check mark shows keeps the check mark.
  showCopiedIcon(controller_->showCopiedCheck.get() ? 1.0 : 0.0);
  delete_->setIcon(glyphIcon(glyphs::trash, kDeleteIcon, 20));
}

void AttachmentGallery::showCopiedIcon(double check) {
  // The copy icon cross-fades into the check mark and back.
  const QColor color = GlobalTheme::theme().primaryColorDark;
  const QPixmap copy = glyphPixmap(glyphs::copy, color, 18);
  QPixmap blend(copy.size());
  // The new pixmap has the copy icon's size in device pixels, so it needs the same ratio; without
  // it the icons would fill just a corner on a high-density screen.
  blend.setDevicePixelRatio(copy.devicePixelRatio());
  blend.fill(Qt::transparent);
  QPainter painter(&blend);
  // The two opacities add up to 1: a check of 0.25 paints the copy icon at 0.75 and the check mark
  // at 0.25.
  painter.setOpacity(1.0 - check);
  painter.drawPixmap(0, 0, copy);
  painter.setOpacity(check);
  painter.drawPixmap(0, 0, glyphPixmap(glyphs::check, color, 18));
  painter.end();
  copy_->setIcon(QIcon(blend));
}

// Returns while the gallery is still on screen. The gallery deletes itself on closing, so the
// pointer returned is good only until then.
AttachmentGallery* AttachmentGallery::open(std::unique_ptr<AttachmentGalleryController> controller,
                                           std::optional<db::JobSiteGridData> lot, NoteEditController* editor,
                                           QWidget* owner) {
  auto* gallery = new AttachmentGallery(std::move(controller), std::move(lot), editor, owner);
  gallery->setAttribute(Qt::WA_DeleteOnClose);
  // Read before show, while the focus is still where the user left it.
  returnFocusOnClose(gallery, QApplication::focusWidget());
  if (owner) gallery->resize(owner->window()->size());
  gallery->show();
  gallery->focusPages();
  return gallery;
}

// The pages stay hidden until the controller is initialized and has photos. Until then the wish
// for focus is kept in the flag, and refresh calls this method again once the pages are visible,
// which clears it.
void AttachmentGallery::focusPages() {
  focusPagesWhenShown_ = !scroll_->isVisible();
  if (!focusPagesWhenShown_) scroll_->setFocus(kProgramFocusReason);
}

void AttachmentGallery::buildTopBar() {
  topBar_ = new QWidget(this);
  topBar_->setObjectName(QStringLiteral("galleryTopBar"));
  topBar_->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(topBar_);
  row->setContentsMargins(8, 8, 8, 8);
  auto* close = barButton(glyphs::close, QStringLiteral("Close gallery"), topBar_);
  close->setObjectName(QStringLiteral("closeGallery"));
  row->addWidget(close);
  row->addStretch(1);
  counter_ = new QLabel(topBar_);
  counter_->setObjectName(QStringLiteral("galleryCounter"));
  counter_->setAccessibleName(QStringLiteral("Photo position"));
  row->addWidget(counter_);
  row->addStretch(1);
  copy_ = barButton(glyphs::copy, QStringLiteral("Copy photo"), topBar_);
  save_ = barButton(glyphs::download, QStringLiteral("Save a copy"), topBar_);
  edit_ = barButton(glyphs::edit, QStringLiteral("Edit photo"), topBar_);
  row->addWidget(copy_);
  row->addWidget(save_);
  row->addSpacing(8);
  row->addWidget(edit_);
  // Editing needs an editor to take the result as well as the attaching mode.
  edit_->setVisible(controller_->mode() == AttachmentGalleryController::Mode::attaching && editor_);
  connect(close, &QToolButton::clicked, this, &QDialog::close);
  connect(copy_, &QToolButton::clicked, this, &AttachmentGallery::copyCurrent);
  connect(save_, &QToolButton::clicked, this, &AttachmentGallery::saveCurrent);
  connect(edit_, &QToolButton::clicked, this, &AttachmentGallery::editCurrent);
}

void AttachmentGallery::buildPage() {
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("galleryPages"));
  scroll_->setAccessibleName(QStringLiteral("Photos"));
  scroll_->setFocusPolicy(Qt::StrongFocus);
  // The keys move, zoom and delete the photo shown here: heard as that photo, not a filler.
  setAccessibleRole(scroll_, QAccessible::Graphic);
  scroll_->installEventFilter(this);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setFrameShape(QFrame::NoFrame);
  image_ = new QLabel;
  image_->setObjectName(QStringLiteral("galleryImage"));
  image_->setAlignment(Qt::AlignCenter);
  image_->setAccessibleName(QStringLiteral("Photo"));
  image_->installEventFilter(this);
  // Mouse and wheel events of a scroll area arrive at its viewport, so a filter on the scroll area
  // alone would miss them.
  scroll_->viewport()->installEventFilter(this);
  // The scroll area takes ownership of the label but isn't told to resize it, so whoever sets a
  // pixmap has to size the label too.
  scroll_->setWidget(image_);
  empty_ = new QLabel(
      QStringLiteral("There was an issue displaying attachments.\nNote or attachments may have been deleted."), this);
  empty_->setObjectName(QStringLiteral("galleryEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
}

void AttachmentGallery::buildNotePanel() {
  notePanel_ = new QWidget(this);
  notePanel_->setObjectName(QStringLiteral("galleryNotePanel"));
  notePanel_->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(notePanel_);
  column->setContentsMargins(16, 8, 16, 8);
  noteCategory_ = new QLabel(notePanel_);
  noteCategory_->setObjectName(QStringLiteral("galleryNoteCategory"));
  noteCategory_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  noteText_ = new QTextBrowser(notePanel_);
  noteText_->setObjectName(QStringLiteral("galleryNoteText"));
  noteText_->setAccessibleName(QStringLiteral("Note of the photo"));
  noteText_->setFrameShape(QFrame::NoFrame);
  column->addWidget(noteCategory_);
  column->addWidget(noteText_);
  // Hidden at first, so that placeBars starts its first slide from below the window.
  notePanel_->hide();
}

void AttachmentGallery::bindController() {
  controller_->activeImages.watch(this, [this](const auto&) { refresh(); });
  controller_->currentIndex.watch(this, [this](const int&) { refresh(); });
  controller_->isInitialized.watch(this, [this](const bool&) { refresh(); });
  controller_->isControlsVisible.watch(this, [this](const bool&) { refresh(); });
  controller_->showCopiedCheck.watch(this, [this](const bool& copied) {
    animateValue(copy_, "copied", copied ? 0.0 : 1.0, copied ? 1.0 : 0.0, kCopiedFadeMs, QEasingCurve::Linear,
                 [this](double check) { showCopiedIcon(check); });
  });
  // A replaced file calls for the photo to be read again, while the bars and texts can stay as
  // they are.
  connect(controller_.get(), &AttachmentGalleryController::fileReplaced, this, &AttachmentGallery::showCurrentImage);
}

void AttachmentGallery::refresh() {
  const bool ready = controller_->isInitialized.get();
  const bool hasPhotos = controller_->pageCount() > 0;
  const bool controls = controller_->isControlsVisible.get();
  // Until the controller is initialized neither the pages nor this text shows, so the message
  // doesn't appear while the photos are still being loaded.
  empty_->setVisible(ready && !hasPhotos);
  scroll_->setVisible(ready && hasPhotos);
  if (focusPagesWhenShown_ && scroll_->isVisible()) focusPages();
  counter_->setText(hasPhotos ? QStringLiteral("%1 / %2").arg(controller_->currentPage()).arg(controller_->pageCount())
                              : QString());
  for (auto* button : {copy_, save_}) button->setEnabled(hasPhotos);
  const auto note = controller_->currentNote();
  const bool showNote = hasPhotos && note && !note->isEmpty();
  if (showNote) {
    const auto image = controller_->currentImage();
    const bool hasCategory = image && image->category != NoteCategory::undefined;
    noteCategory_->setVisible(hasCategory);
    if (hasCategory) noteCategory_->setText(db::NoteCategoryConverter::toLabel(image->category));
    // Setting the same text again would throw away the reader's selection and scroll position.
    if (noteText_->toPlainText() != *note) noteText_->setPlainText(*note);
  }
  // Without photos the top bar stays whatever the controls' state, which keeps the close button in
  // reach.
  const bool top = controls || !hasPhotos;
  const bool notes = showNote && controls;
  // The bars slide when one of them appears or goes; on a resize or a change of photo they are put
  // in place without animation.
  const bool changed = top != topShown_ || notes != noteShown_;
  topShown_ = top;
  noteShown_ = notes;
  placeBars(changed);
  // The delete button is in no layout. It stands 32 pixels from the right and bottom edges, so a
  // resize has to come through here to move it.
  delete_->move(width() - delete_->width() - 32, height() - delete_->height() - 32);
  delete_->raise();
  if (hasPhotos) showCurrentImage();
}

// Loads the current photo into current_ and shows it at its fitted scale. When the file isn't on
// disk or can't be read, current_ stays null and the label gets a placeholder icon; zooming and
// editing then do nothing.
void AttachmentGallery::showCurrentImage() {
  const auto photo = controller_->currentImage();
  current_ = QImage();
  if (!photo) return;
  const bool onDisk = photo->isLocalFile || photo->attachmentStatus == db::AttachmentStatus::downloadComplete;
  if (onDisk) {
    QImageReader reader(photo->imagePath);
    // Applies the orientation stored in the file; without it a photo taken with the camera turned
    // could show on its side.
    reader.setAutoTransform(true);
    current_ = reader.read();
    // Gone from the cache: fetched again.
    if (current_.isNull()) controller_->refetchUnreadable(*photo);
  }
  if (!current_.isNull()) {
    image_->setAccessibleName(
        QStringLiteral("Photo %1 of %2").arg(controller_->currentPage()).arg(controller_->pageCount()));
    setZoom(fitScale());
    return;
  }
  // The hourglass stands for a file still to come. A failed download, or a file that should be on
  // disk but can't be read, gets the broken image.
  const char32_t glyph =
      !onDisk && photo->attachmentStatus != db::AttachmentStatus::failed ? glyphs::hourglass : glyphs::brokenImage;
  image_->setPixmap(glyphPixmap(glyph, QColor(0xBD, 0xBD, 0xBD), 40));
  image_->resize(image_->sizeHint());
  image_->setAccessibleName(photo->attachmentStatus == db::AttachmentStatus::downloadInProgress
                                ? QStringLiteral("Photo loading")
                                : QStringLiteral("Photo not available"));
}

// In a window 900 pixels high, a note that needs 40 gets 56, one that needs 200 gets 200, and one
// that needs 500 gets 300 and scrolls.
int AttachmentGallery::notePanelHeight() const {
  // As high as the note needs, at least a bar's height, at most a third of the window.
  const QMargins margins = notePanel_->layout()->contentsMargins();
  QTextDocument* document = noteText_->document();
  // The text is wrapped at the width the panel is about to have, worked out from the window, so
  // the height is right even while the panel is hidden and not laid out.
  document->setTextWidth(std::max(1, width() - margins.left() - margins.right() - 2 * noteText_->frameWidth()));
  int content = margins.top() + margins.bottom() + int(std::ceil(document->size().height()));
  // isHidden asks for the label's own state. isVisible would also be false while the panel around
  // it is hidden, and the height would lack the category's line.
  if (!noteCategory_->isHidden()) content += noteCategory_->sizeHint().height() + notePanel_->layout()->spacing();
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp doesn't
  // allow: a window 150 high has a third of only 50.
  return std::clamp(content, kNotePanelMin, std::max(kNotePanelMin, height() / 3));
}

void AttachmentGallery::placeBars(bool animated) {
  const int barMs = animated ? kBarMs : 0;
  topBar_->resize(width(), kTopBarHeight);
  if (topShown_) topBar_->show();
  slideTo(topBar_, QPoint(0, topShown_ ? 0 : -kTopBarHeight), barMs, curves::easeInOut(), !topShown_);
  const int panel = notePanelHeight();
  notePanel_->resize(width(), panel);
  if (noteShown_) {
    // A hidden panel starts a third of the window below its resting place. In a window 900 high, a
    // panel of 120 rests at 780 and starts at 1080, out of sight.
    if (notePanel_->isHidden()) notePanel_->move(0, height() - panel + height() / 3);
    notePanel_->show();
  }
  slideTo(notePanel_, QPoint(0, noteShown_ ? height() - panel : height() - panel + height() / 3), barMs,
          curves::easeInOut(), !noteShown_);
  // The bars and the pages are siblings, so the bars are raised to lie over the photo. The delete
  // button comes last, or the note panel could cover it.
  topBar_->raise();
  notePanel_->raise();
  delete_->raise();
}

// Puts the pages one window width to the side and lets them slide back to their own place: from
// the right for 1, from the left for -1. Callers move the controller to the other photo first.
void AttachmentGallery::slidePage(int direction) {
  const QPoint place = scroll_->pos();
  scroll_->move(place.x() + direction * width(), place.y());
  slideTo(scroll_, place, kPageMs, curves::easeOut());
}

// The smaller ratio lets the whole photo show: 4000 by 3000 in a viewport of 1000 by 600 gives
// min(0.25, 0.2) = 0.2. Nothing caps the result at 1, so a small photo is enlarged.
double AttachmentGallery::fitScale() const {
  if (current_.isNull()) return 1.0;
  const QSize area = scroll_->viewport()->size();
  return std::min(double(area.width()) / current_.width(), double(area.height()) / current_.height());
}

void AttachmentGallery::setZoom(double zoom) {
  if (current_.isNull()) return;
  const QSize area = scroll_->viewport()->size();
  const double fit = fitScale();
  const double cover = std::max(double(area.width()) / current_.width(), double(area.height()) / current_.height());
  // The upper limit is the scale at which the photo covers the viewport. With 4000 by 3000 in 1000
  // by 600, fit is 0.2 and cover 0.25, so the zoom stays between 0.16 and 0.25.
  zoom_ = std::clamp(zoom, fit * kMinZoomOfFit, std::max(cover, fit));
  // A caller that passes fitScale() gets the same number back from the clamp, so the exact
  // comparison holds. The flag tells eventFilter to fit the photo again when the viewport changes
  // size.
  fitted_ = zoom_ == fit;
  // A strip 5000 by 2 at a scale of 0.2 would come out 0 pixels high; it gets 1.
  const QSize size(std::max(1, int(current_.width() * zoom_)), std::max(1, int(current_.height() * zoom_)));
  // Both sides follow the zoom already; fitted again, a strip's pixel across would round to none.
  image_->setPixmap(QPixmap::fromImage(current_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  image_->resize(size);
}

QString AttachmentGallery::suggestedFileName() const {
  const auto photo = controller_->currentImage();
  const QString label = photo && photo->category != NoteCategory::undefined
                            ? db::NoteCategoryConverter::toLabel(photo->category)
                            : QString();
  return suggestedSaveName(lot_ ? lot_->communityName : QString(), lot_ ? lot_->identifier : QString(), label);
}

// Copies the photo from its file at full size, not the scaled picture on screen. With no photo or
// an unreadable file it returns false, and no check mark appears.
bool AttachmentGallery::copyCurrent() {
  const auto photo = controller_->currentImage();
  if (!photo) return false;
  QImageReader reader(photo->imagePath);
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) return false;
  QApplication::clipboard()->setImage(image);
  controller_->markCopied(kCopiedCheckMs);
  return true;
}

void AttachmentGallery::saveCurrent() {
  const auto photo = controller_->currentImage();
  if (!photo) return;
  const SaveFileRequest request{.suggestedName = suggestedFileName(),
                                .filterLabel = QStringLiteral("Image"),
                                .extension = QFileInfo(photo->imagePath).suffix(),
                                .title = QStringLiteral("Save a copy"),
                                .folder = QStandardPaths::PicturesLocation};
  // The path is copied into the callback, so the choice applies to the photo that was current when
  // the button was pressed.
  saveFileChooser().choose(this, request, [source = photo->imagePath](const std::optional<QString>& target) {
    if (!target) return;
    QFile::remove(*target);
    QFile::copy(source, *target);
  });
}

void AttachmentGallery::deleteCurrent() {
  // The Delete key arrives here even when the button is hidden, so the mode is checked again.
  if (controller_->mode() != AttachmentGalleryController::Mode::attaching) return;
  const auto photo = controller_->currentImage();
  if (!photo) return;
  // Has to be read before removeImage, which can change the index; the comparison below needs the
  // old one.
  const int before = controller_->currentIndex.get();
  const bool left = controller_->removeImage(photo->id);
  if (editor_) spawn(editor_->removeAttachmentById(photo->id));
  if (!left) {
    close();
    return;
  }
  // The last photo went: the one before it slides in from the left.
  if (controller_->currentIndex.get() < before) slidePage(-1);
}

void AttachmentGallery::editCurrent() {
  const auto photo = controller_->currentImage();
  if (!editor_ || current_.isNull() || !photo) return;
  // A child of the gallery: it goes with it, and with the page.
  auto* dialog = new ImageEditorDialog(current_, this);
  // The id is taken now, so the result goes to the photo the dialog was opened with.
  connect(dialog, &QDialog::accepted, this,
          [this, dialog, id = photo->id] { spawn(replaceEdited(id, dialog->editedJpeg())); });
  openWindowDialog(dialog);
}

// The id and the bytes are taken by value, which keeps them in the coroutine's frame while it
// waits; references could outlive what they refer to.
QCoro::Task<> AttachmentGallery::replaceEdited(QString id, QByteArray bytes) {
  QPointer<AttachmentGallery> self(this);
  QPointer<NoteEditController> editor = editor_;
  if (!editor) co_return;
  auto replacing = editor->replaceAttachment(id, bytes);
  const AttachmentImageModel replaced = co_await std::move(replacing);
  // The gallery can be destroyed during the wait, so no member may be touched before this check.
  if (!self) co_return;
  controller().replaceImage(id, replaced.toPreviewImageModel());
  // Back at the editor, where the edited photo converts anew.
  close();
}

// Returns true for each key it knows, even when nothing moves, such as Left with no photo before
// this one. Otherwise the key would go on and scroll the pages.
bool AttachmentGallery::handleKey(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      if (controller_->previous()) slidePage(-1);
      return true;
    case Qt::Key_Right:
      if (controller_->next()) slidePage(1);
      return true;
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so this zooms in without Shift.
    case Qt::Key_Equal:
      setZoom(zoom_ * kZoomStep);
      return true;
    case Qt::Key_Minus:
      setZoom(zoom_ / kZoomStep);
      return true;
    case Qt::Key_Delete:
      deleteCurrent();
      return true;
    default:
      return false;
  }
}

void AttachmentGallery::keyPressEvent(QKeyEvent* event) {
  if (!handleKey(event)) QDialog::keyPressEvent(event);
}

bool AttachmentGallery::eventFilter(QObject* watched, QEvent* event) {
  // The pages would scroll with the arrows: they move between photos instead.
  if (watched == scroll_ && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) {
    return true;
  }
  if ((watched == image_ || watched == scroll_->viewport()) && event->type() == QEvent::MouseButtonRelease) {
    controller_->toggleControls();
    // The event ends here. The label would pass it on to the viewport around it, whose filter
    // would toggle the controls a second time.
    return true;
  }
  // A photo shown whole stays whole as its room changes: its first fit is
  // made before the gallery's layout has sized the pages.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && fitted_) setZoom(fitScale());
  if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    // The wheel zooms instead of scrolling, by one step for each event whatever the size of its
    // turn.
    setZoom(wheel->angleDelta().y() > 0 ? zoom_ * kZoomStep : zoom_ / kZoomStep);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void AttachmentGallery::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  refresh();
}

// --- image editor

namespace {
// The photo's own place in the editor: named for screen readers, told how
// to select by mouse or by keys.
const QString kEditAreaName = QStringLiteral("Photo being edited");
const QString kHowToSelect = QStringLiteral(
    "Drag, or press an arrow key, to select the part to keep; arrows move the selection, Shift with an arrow sizes it");
constexpr int kKeyStep = 10;              // on-screen pixels per arrow press
constexpr int kSmallestSelection = 16;    // on-screen pixels, so a selection stays visible
constexpr int kFirstSelectionInset = 10;  // percent of each side left out of the first selection
}  // namespace

ImageEditorDialog::ImageEditorDialog(QImage image, QWidget* parent) : QDialog(parent), image_(std::move(image)) {
  setWindowTitle(QStringLiteral("Edit photo"));
  auto* column = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  auto* left = new QPushButton(QStringLiteral("Rotate left"), this);
  auto* right = new QPushButton(QStringLiteral("Rotate right"), this);
  auto* crop = new QPushButton(QStringLiteral("Crop to selection"), this);
  // Made in the order they stand, which Tab follows: Cancel, then Done, then
  // the photo under them.
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* done = new QPushButton(QStringLiteral("Done"), this);
  done->setDefault(true);
  for (auto* button : {left, right, crop}) tools->addWidget(button);
  tools->addStretch(1);
  tools->addWidget(cancel);
  tools->addWidget(done);
  view_ = new QLabel(this);
  view_->setObjectName(QStringLiteral("photoEditArea"));
  view_->setAlignment(Qt::AlignCenter);
  view_->setAccessibleName(kEditAreaName);
  view_->setAccessibleDescription(kHowToSelect);
  view_->setFocusPolicy(Qt::StrongFocus);
  view_->installEventFilter(this);
  view_->setMinimumSize(400, 300);
  column->addLayout(tools);
  column->addWidget(view_, 1);
  connect(left, &QPushButton::clicked, this, [this] { rotate(-1); });
  connect(right, &QPushButton::clicked, this, [this] { rotate(1); });
  // The class name is needed because the local button called crop hides the method.
  connect(crop, &QPushButton::clicked, this, [this] { ImageEditorDialog::crop(toImage(selection_)); });
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(900, 700);
  refresh();
}

// Encodes the photo as it stands after rotating and cropping. A selection that hasn't been cropped
// to has no effect on the result.
QByteArray ImageEditorDialog::editedJpeg() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image_.save(&buffer, "jpg", 95);
  return bytes;
}

// Positive turns go clockwise, so 1 is a quarter to the right and -1 a quarter to the left. The
// selection is dropped because its screen coordinates fit the photo as it stood before.
void ImageEditorDialog::rotate(int quarterTurns) {
  QTransform turn;
  turn.rotate(90.0 * quarterTurns);
  image_ = image_.transformed(turn);
  selection_ = {};
  refresh();
  describeSelection();
}

// Takes photo pixels and cuts them to the photo, so a selection dragged past the edge keeps its
// inner part. With no selection the area is empty and the photo stays unchanged.
void ImageEditorDialog::crop(const QRect& area) {
  const QRect inside = area.intersected(image_.rect());
  if (inside.isEmpty()) return;
  image_ = image_.copy(inside);
  selection_ = {};
  refresh();
  describeSelection();
}

// The photo's size as shown: a strip keeps a pixel across.
QSize ImageEditorDialog::shownSize() const { return (image_.size() * scale_).expandedTo(QSize(1, 1)); }

// Where the scaled photo stands inside the view, centred in its contents.
QRect ImageEditorDialog::shownImage() const {
  const QRect contents = view_->contentsRect();
  const QSize shown = shownSize();
  return {QPoint(contents.x() + (contents.width() - shown.width()) / 2,
                 contents.y() + (contents.height() - shown.height()) / 2),
          shown};
}

// With the photo shown at (50, 20) and a scale of 0.25, a selection at (100, 70) of 200 by 100
// becomes (200, 200) of 800 by 400. The result can reach outside the photo, so callers intersect
// it with the photo's rectangle.
QRect ImageEditorDialog::toImage(const QRect& onScreen) const {
  if (onScreen.isEmpty() || scale_ <= 0) return {};
  const QRect relative = onScreen.translated(-shownImage().topLeft());
  return QRect(int(relative.x() / scale_), int(relative.y() / scale_), int(relative.width() / scale_),
               int(relative.height() / scale_));
}

void ImageEditorDialog::refresh() {
  // Before the first layout the view can be smaller than its minimum size, so that minimum is the
  // least area used.
  const QSize area = view_->contentsRect().size().expandedTo(QSize(400, 300));
  // A large photo is scaled down to fit, but the cap of 1 keeps a small one at its own size.
  scale_ = std::min(1.0, std::min(double(area.width()) / image_.width(), double(area.height()) / image_.height()));
  // Drawn on an image of its own: a pixmap made from the same image keeps
  // its key, and the label would skip it as unchanged.
  QImage shown = image_.scaled(shownSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (!selection_.isEmpty()) {
    QPainter painter(&shown);
    painter.setPen(QPen(Qt::white, 2, Qt::DashLine));
    // The selection is in the view's coordinates and the painter works on the photo, so the
    // photo's corner is subtracted.
    painter.drawRect(selection_.translated(-shownImage().topLeft()));
  }
  view_->setPixmap(QPixmap::fromImage(shown));
}

// Arrows make a selection (most of the photo) when there is none, then move
// it inside the photo; with Shift they move its right or bottom edge.
bool ImageEditorDialog::selectByKey(const QKeyEvent& key) {
  QPoint step;
  switch (key.key()) {
    case Qt::Key_Left:
      step = {-kKeyStep, 0};
      break;
    case Qt::Key_Right:
      step = {kKeyStep, 0};
      break;
    case Qt::Key_Up:
      step = {0, -kKeyStep};
      break;
    case Qt::Key_Down:
      step = {0, kKeyStep};
      break;
    default:
      return false;
  }
  const QRect bounds = shownImage();
  // A drag can reach past the photo. What lies outside is cut off, and a selection with nothing
  // left counts as none.
  const QRect current = selection_.intersected(bounds);
  if (current.isEmpty()) {
    // A photo shown 800 pixels wide leaves out 80 on each side, so the first selection is 640
    // wide.
    const int dx = bounds.width() * kFirstSelectionInset / 100;
    const int dy = bounds.height() * kFirstSelectionInset / 100;
    selection_ = bounds.adjusted(dx, dy, -dx, -dy);
  } else if (key.modifiers() & Qt::ShiftModifier) {
    QRect sized = current;
    sized.setBottomRight(sized.bottomRight() + step);
    sized = sized.intersected(bounds);
    // A step that would make either side too small is refused and the old selection stays: 20
    // pixels less 10 is under 16.
    if (sized.width() >= kSmallestSelection && sized.height() >= kSmallestSelection) selection_ = sized;
  } else {
    QRect moved = current.translated(step);
    // QRect's right edge is left + width - 1, hence the + 1. In bounds from 0 to 799, a selection
    // 640 wide can start at 160 at most and then ends at 799.
    moved.moveLeft(std::clamp(moved.left(), bounds.left(), bounds.right() - moved.width() + 1));
    moved.moveTop(std::clamp(moved.top(), bounds.top(), bounds.bottom() - moved.height() + 1));
    selection_ = moved;
  }
  refresh();
  describeSelection();
  return true;
}

// What a screen reader hears of the selection, in the photo's own pixels.
void ImageEditorDialog::describeSelection() {
  // Cut to the photo as crop does, so the sizes read out are those that cropping would keep.
  const QRect area = toImage(selection_).intersected(image_.rect());
  view_->setAccessibleDescription(area.isEmpty() ? kHowToSelect
                                                 : QStringLiteral("Selected %1 by %2 pixels, %3 from the left and %4 "
                                                                  "from the top of %5 by %6")
                                                       .arg(area.width())
                                                       .arg(area.height())
                                                       .arg(area.x())
                                                       .arg(area.y())
                                                       .arg(image_.width())
                                                       .arg(image_.height()));
}

bool ImageEditorDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress && selectByKey(*static_cast<QKeyEvent*>(event))) {
    return true;
  } else if (event->type() == QEvent::MouseButtonPress) {
    dragStart_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    selection_ = {};
  } else if (event->type() == QEvent::MouseMove) {
    // Mouse tracking is off by default, so moves arrive while a button is held. A drag up or to
    // the left gives a negative size, which normalized turns into a proper rectangle.
    selection_ = QRect(dragStart_, static_cast<QMouseEvent*>(event)->position().toPoint()).normalized();
    refresh();
  } else if (event->type() == QEvent::MouseButtonRelease) {
    // The description waits for the release, so a screen reader isn't given a new text at each
    // move.
    describeSelection();
  } else if (event->type() == QEvent::Resize) {
    refresh();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace veltrix
