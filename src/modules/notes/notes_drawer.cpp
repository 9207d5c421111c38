/*
 * Shows the notes of one lot as a small page stack: the category cards form the root, and at most
 * one category page lies over them. category_ is the state the navigation turns on; it is null
 * while the cards are in front, and opening, going back and the key handling all test it. The
 * lot's data arrives through a watch into lot_, which the category page and the galleries are then
 * given. Opening and closing are coroutines, so each checks after its waits that the object it
 * needs still exists.
 */
#include "modules/notes/notes_drawer.h"

#include "controllers/attachment_gallery_controller.h"
#include "core/async.h"
#include "database/app_db.h"
#include "modules/notes/attachment_gallery.h"
#include "modules/notes/category_notes_page.h"
#include "modules/notes/new_note_controls.h"
#include "modules/notes/note_categories_page.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/slide_right_route.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace veltrix {

NotesDrawer::NotesDrawer(NotesController& controller, QString lotId, QWidget* parent)
    : QWidget(parent), controller_(controller), lotId_(std::move(lotId)) {
  setObjectName(QStringLiteral("notesDrawerContent"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  root_ = new NoteCategoriesPage(controller_, lotId_);
  route_ = new SlideRightRoute(root_, this);
  column->addWidget(route_);
  connect(root_, &NoteCategoriesPage::closeRequested, this, &NotesDrawer::closeRequested);
  connect(root_, &NoteCategoriesPage::categoryOpened, this,
          [this](NoteCategory category, const QString& label) { spawn(openCategory(category, label)); });
  connect(root_, &NoteCategoriesPage::photoOpened, this, &NotesDrawer::openLotGallery);
  // Each delivery replaces lot_, which is empty before the first one and whenever the lot is not
  // found; openCategory handles both cases.
  lotWatch_ = controller_.watchLot(lotId_, [this](const std::optional<db::JobSiteGridData>& lot) { lot_ = lot; });
  setFocusProxy(root_->cardList());
  // The flag is kept as well as passed on, because a category page opened later has to be told the
  // current layout; openCategory does that from phone_.
  watchPhone(this, [this](bool phone) {
    phone_ = phone;
    root_->setPhone(phone);
    if (category_) category_->setPhone(phone);
  });
}

NotesDrawer::~NotesDrawer() = default;

// The label is taken by value so that the coroutine owns it across the waits, when the signal's
// reference may no longer be valid.
QCoro::Task<> NotesDrawer::openCategory(NoteCategory category, QString label) {
  QPointer<NotesDrawer> self(this);
  if (category_) co_return;
  if (!lot_) {
    // Tapped before the watched lot arrived: read it once.
    auto readingLot = controller_.db().getJobSite(lotId_).getSingleOrNull();
    auto lot = co_await std::move(readingLot);
    if (!self) co_return;
    // The watch may have delivered during the read; its value is then kept in preference to this
    // single read.
    if (!lot_) lot_ = std::move(lot);
    if (!lot_) co_return;
  }
  auto reading = controller_.noteEmailData(lotId_);
  const db::AccountNoteEmailData emailData = co_await std::move(reading);
  // The drawer may have closed, or a page been pushed, while the data was read.
  if (!self || category_ || !lot_) co_return;
  category_ = new CategoryNotesPage(controller_, *lot_, label, category, emailData);
  category_->setPhone(phone_);
  route_->push(category_);
  connect(category_, &CategoryNotesPage::backRequested, this, [this] { spawn(back()); });
  connect(category_, &CategoryNotesPage::photoOpened, this, &NotesDrawer::openNoteGallery);
  connect(category_, &CategoryNotesPage::attachmentOpened, this, &NotesDrawer::openAttachingGallery);
  category_->composer()->invitation()->setFocus();
}

QCoro::Task<> NotesDrawer::back() {
  // The local pointer follows the page while category_ is cleared at once. A second back() during
  // the slide then finds nothing to close, and a card can already open another page.
  QPointer<CategoryNotesPage> page(category_);
  if (!page) co_return;
  category_ = nullptr;
  route_->pop(false);
  root_->cardList()->setFocus();
  auto closing = page->closePage();
  co_await std::move(closing);
  // Only the local pointer is used after the wait, since the drawer and the page may both have
  // been destroyed meanwhile.
  if (page) page->deleteLater();
}

void NotesDrawer::openLotGallery(const QString& attachmentId) {
  auto controller =
      AttachmentGalleryController::forJob(controller_.db(), lotId_, attachmentId, controller_.attachments());
  AttachmentGallery::open(std::move(controller), lot_, nullptr, this);
}

void NotesDrawer::openNoteGallery(const QString& noteId, const QString& attachmentId) {
  auto controller =
      AttachmentGalleryController::forNote(controller_.db(), noteId, attachmentId, controller_.attachments());
  AttachmentGallery::open(std::move(controller), lot_, nullptr, this);
}

void NotesDrawer::openAttachingGallery(const QString& attachmentId) {
  if (!category_) return;
  NoteEditController& editor = category_->editor();
  // The text as typed so far, so the gallery shows the unsaved note beside each of its photos.
  const QString note = editor.currentNoteText.get();
  std::vector<api::PreviewImageModel> images;
  for (const auto& a : editor.attachments.get()) {
    if (a.isFailed) continue;
    // The note's category names a saved copy, as it does for a sent note's photos.
    images.push_back(a.toPreviewImageModel(note));
    images.back().category = category_->category();
  }
  auto controller =
      AttachmentGalleryController::forAttaching(std::move(images), attachmentId, controller_.attachments());
  // The page that owns the editor owns the gallery that edits its photos.
  AttachmentGallery::open(std::move(controller), lot_, &editor, category_);
}

void NotesDrawer::backAction() {
  if (category_) {
    spawn(back());
  } else if (phone_) {
    Q_EMIT closeRequested();
  }
}

bool NotesDrawer::focusNextPrevChild(bool next) {
  focusNextStopWithin(this, next);
  // Returning true tells Qt that the focus move is done, so it does not go on to widgets outside
  // the drawer.
  return true;
}

void NotesDrawer::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Back || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier)) {
    backAction();
    return;
  }
  // Escape differs from the back action on the cards: it closes the drawer in either layout, while
  // backAction does so only on a phone.
  if (event->key() == Qt::Key_Escape) {
    if (category_) {
      spawn(back());
    } else {
      Q_EMIT closeRequested();
    }
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace veltrix
