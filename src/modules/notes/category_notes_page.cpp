/*
 * Shows one category's notes for a job site as a list of cards above a composer, and takes photos
 * and PDFs dropped on it as attachments. The notes controller streams the notes in, and a new list
 * rebuilds the cards from nothing. What a card asks for goes back to that controller, except an
 * edit, which goes to the page's own edit controller; the composer works on that same edit
 * controller. Dropped files end up there too, and its free places decide what the drop overlay
 * says. Deletions and drops run as coroutines the page may not outlive, so they check that it
 * still exists before they go on using it.
 */
#include "modules/notes/category_notes_page.h"

#include "controllers/note_glyph_codes.h"
#include "controllers/photo_pipeline.h"
#include "core/async.h"
#include "core/disk_full.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "database/app_paths.h"
#include "modules/notes/new_note_controls.h"
#include "modules/notes/note_card.h"
#include "widgets/animations.h"
#include "widgets/colors.h"
#include "widgets/dialog_flow.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

#include <QApplication>
#include <QDateTime>
#include <QItemSelectionModel>

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace veltrix {

namespace {

// The icon's size in pixels at scale 1.0; the constructor derives the icon label's size and the
// gap below it from this.
constexpr int kOverlayIcon = 60;
constexpr int kOverlayFadeMs = 150;
// Longer than the fade, so the overlay is fully visible at 150 ms while the icon is still settling
// until 400 ms.
constexpr int kOverlayGrowMs = 400;
const QString kDeleteNoteText = QStringLiteral("Are you sure you want to delete this note?");
const QString kDeleteUnsentNoteText = QStringLiteral(
    "This note was never sent. Are you sure you want to delete it with its photos? This action is permanent.");

// The cards are widgets over the rows; the rows carry only what screen readers read.
class BlankDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
};

// Goes by the file name alone and never opens the file. The suffix is what follows the last dot,
// in lower case, so "Plan.v2.PDF" matches "pdf"; the extensions passed in must be lower case and
// without a dot.
bool hasExtension(const QString& path, std::initializer_list<const char*> extensions) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  for (const char* extension : extensions) {
    if (suffix == QLatin1String(extension)) return true;
  }
  return false;
}

}  // namespace

// The order matters here: the edit controller is built before the composer that takes a reference
// to it, and from the members, because `lot` has already been moved from. The widgets come before
// bindController(), whose callbacks reach the list, the cards and the overlay.
CategoryNotesPage::CategoryNotesPage(NotesController& notes, db::JobSiteGridData lot, QString label,
                                     NoteCategory category, db::AccountNoteEmailData emailData, QWidget* parent)
    : QWidget(parent), notes_(notes), lot_(std::move(lot)), label_(std::move(label)), category_(category) {
  setObjectName(QStringLiteral("categoryNotes"));
  // A QWidget subclass paints no style sheet background by itself without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setAcceptDrops(true);
  editor_ = std::make_unique<NoteEditController>(lot_, category_, std::move(emailData), notes_.noteServices());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  buildHeader();
  buildList();
  composer_ = new NewNoteControls(*editor_, notes_, this);
  column->addWidget(header_);
  column->addWidget(listStack_, 1);
  column->addWidget(composer_);
  connect(composer_, &NewNoteControls::attachmentActivated, this, &CategoryNotesPage::attachmentOpened);

  // The overlay is in no layout, since it lies over the other widgets; resizeEvent() gives it its
  // place.
  overlay_ = new QWidget(this);
  overlay_->setObjectName(QStringLiteral("dropOverlay"));
  overlay_->setAttribute(Qt::WA_StyledBackground);
  // Clicks go through to the cards and the composer, also while the overlay is still fading out.
  overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* overlayColumn = new QVBoxLayout(overlay_);
  overlayColumn->setContentsMargins(24, 8, 24, 8);
  overlayColumn->addStretch(1);
  overlayIcon_ = new QLabel(overlay_);
  overlayIcon_->setObjectName(QStringLiteral("dropOverlayIcon"));
  overlayIcon_->setAlignment(Qt::AlignCenter);
  // Room for the icon's overshoot as it grows in.
  overlayIcon_->setFixedSize(kOverlayIcon * 3 / 2, kOverlayIcon * 3 / 2);
  overlayColumn->addWidget(overlayIcon_, 0, Qt::AlignHCenter);
  // The 90 pixel label leaves 15 empty pixels below the 60 pixel icon, so a spacing of 16 - 15 = 1
  // puts the text 16 pixels below the icon itself.
  overlayColumn->addSpacing(16 - kOverlayIcon / 4);
  overlayText_ = new QLabel(overlay_);
  overlayText_->setObjectName(QStringLiteral("dropOverlayText"));
  overlayText_->setAlignment(Qt::AlignCenter);
  overlayColumn->addWidget(overlayText_);
  overlayColumn->addStretch(1);
  overlay_->hide();
  bindController();
  applyLook();
  watchLook(this, [this] { applyLook(); });
}

// The icons are pictures drawn in a fixed color, so they have to be drawn again when the look
// changes.
void CategoryNotesPage::applyLook() {
  back_->setIcon(glyphIcon(glyphs::back, GlobalTheme::noteCategoryLabelColor, 18));
  refreshOverlay();
}

// The value is kept for the cards showNotes() builds later. The cards already there are told at
// once and then measured again, since their height may differ in the other form.
void CategoryNotesPage::setPhone(bool phone) {
  phone_ = phone;
  for (auto* card : cards()) card->setPhone(phone);
  layoutCards();
}

CategoryNotesPage::~CategoryNotesPage() {
  // Children going away move the focus: the page no longer follows it.
  disconnect(focusWatch_);
  // The stream's callback writes to the list through this page, so it is dropped before the
  // members and child widgets go.
  notesWatch_.reset();
}

void CategoryNotesPage::buildHeader() {
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("categoryHeader"));
  header_->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(8, 8, 16, 8);
  back_ = namedToolButton(QStringLiteral("Back to categories"), header_);
  back_->setObjectName(QStringLiteral("backToCategories"));
  row->addWidget(back_);
  auto* title = new QLabel(label_ + QStringLiteral(" Notes"), header_);
  title->setObjectName(QStringLiteral("categoryTitle"));
  row->addWidget(title, 1);
  connect(back_, &QToolButton::clicked, this, &CategoryNotesPage::backRequested);
}

// The order of the pages is fixed: 0 loading, 1 empty, 2 the list. showNotes() picks the empty
// page by its index, and the loading page shows first because a stacked widget starts on the first
// page added.
void CategoryNotesPage::buildList() {
  listStack_ = new QStackedWidget(this);
  listStack_->addWidget(buildSectionLoading(listStack_));
  listStack_->addWidget(buildSectionEmpty(
      listStack_, glyphs::comment,
      QStringLiteral("There are no notes in this category.\nAdd a note below, or drag & drop to attach photos.")));
  list_ = new RowWidgetList(listStack_);
  list_->setObjectName(QStringLiteral("noteList"));
  list_->setAccessibleName(label_ + QStringLiteral(" notes"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // With the bar always there, the viewport keeps its width whether or not the cards overflow, so
  // the heights layoutCards() measured for that width stay right.
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The arrow keys still move the current row without a selection; followFocus() marks that row's
  // card instead.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  model_ = new QStandardItemModel(list_);
  list_->setModel(model_);
  list_->setItemDelegate(new BlankDelegate(list_));
  // Must follow setModel(), which gives the list a new selection model. Later the model is cleared
  // but not replaced, so the connection lasts.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { followFocus(); });
  // Few notes sit at the bottom, just above the composer: the list is no
  // taller than its cards, under a stretch.
  listHolder_ = new QWidget(listStack_);
  listHolder_->setObjectName(QStringLiteral("noteListHolder"));
  auto* column = new QVBoxLayout(listHolder_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addStretch(1);
  column->addWidget(list_);
  listStack_->addWidget(listHolder_);
}

void CategoryNotesPage::bindController() {
  notesWatch_ = notes_.streamNotesForCategory(category_, lot_.jobSiteIdExternal,
                                              [this](std::vector<NoteDetails> notes) { showNotes(std::move(notes)); });
  // When editing ends there is no note, and the empty id takes the mark off the cards.
  editor_->currentEditingNote.watch(this, [this](const std::optional<db::JobSiteNoteRow>& note) {
    const std::optional<QString> id = note ? std::optional<QString>(note->jobSiteNoteIdExternal) : std::nullopt;
    for (auto* card : cards()) card->setEditingNoteId(id);
  });
  editor_->attachments.watch(this, [this](const auto&) { refreshOverlay(); });
  // Watches the whole application, because the focus can land on a button deep inside a card,
  // where the list itself hears nothing of it.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this] { followFocus(); });
}

// Cards in row order. Rows without a card are left out, so a position in the result equals the row
// number only while each row has its card, as showNotes() sees to; followFocus() relies on that.
QList<NoteCard*> CategoryNotesPage::cards() const {
  QList<NoteCard*> result;
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (auto* card = qobject_cast<NoteCard*>(list_->indexWidget(model_->index(row, 0)))) result << card;
  }
  return result;
}

// Replaces the whole list: pointers to earlier cards must not be kept across a call. What a new
// card needs to know, such as the note being edited and the phone form, is handed to it again
// here.
void CategoryNotesPage::showNotes(std::vector<NoteDetails> notes) {
  model_->clear();
  if (notes.empty()) {
    listStack_->setCurrentIndex(1);
    return;
  }
  listStack_->setCurrentWidget(listHolder_);
  const std::optional<std::int64_t> user = notes_.currentUserId();
  const auto& editing = editor_->currentEditingNote.get();
  const std::optional<QString> editingId =
      editing ? std::optional<QString>(editing->jobSiteNoteIdExternal) : std::nullopt;
  // Oldest first: the newest note is the bottom card.
  for (auto& details : notes) {
    // With no current user known, no note counts as the user's own.
    const bool own = user && *user == details.note.createdBy;
    auto* card = new NoteCard(notes_, std::move(details), own, phone_);
    auto* item = new QStandardItem(card->accessibleText());
    item->setEditable(false);
    item->setData(card->accessibleText(), Qt::AccessibleTextRole);
    model_->appendRow(item);
    // A row: a screen reader hears the note as a list item, the current one as focused.
    list_->setRowWidget(item->index(), card);
    card->setEditingNoteId(editingId);
    // `details` was moved into the card, so the handlers take their copies from the card. They
    // hold values, not references, and stay valid whatever happens to the incoming list.
    const NoteDetails shown = card->details();
    const QString noteId = shown.note.jobSiteNoteIdExternal;
    connect(card, &NoteCard::editRequested, this, [this, shown] { editor_->startEdit(shown.note, shown.photos); });
    connect(card, &NoteCard::deleteRequested, this, [this, noteId] { spawn(confirmDelete(noteId, false)); });
    connect(card, &NoteCard::retryRequested, this, [this, noteId] { spawn(notes_.retryNote(noteId)); });
    connect(card, &NoteCard::removeUnsentRequested, this, [this, noteId] { spawn(confirmDelete(noteId, true)); });
    connect(card, &NoteCard::retryChangesRequested, this,
            [this](const std::vector<std::int64_t>& ids) { spawn(notes_.retryChanges(ids)); });
    connect(card, &NoteCard::discardChangesRequested, this,
            [this](const std::vector<std::int64_t>& ids) { spawn(notes_.discardChanges(ids)); });
    connect(card, &NoteCard::photoActivated, this,
            [this, noteId](const QString& attachmentId) { Q_EMIT photoOpened(noteId, attachmentId); });
  }
  layoutCards();
  orderTabs();
  followFocus();
  // Waits for the next turn of the event loop, when the list can have laid out its new rows;
  // scrolling now could stop at an outdated end. With the list as context, nothing runs if it is
  // gone by then.
  QTimer::singleShot(0, list_, [list = list_] { list->scrollToBottom(); });
}

// Gives each row the height its card needs at the present width, then caps the list at the sum.
// Cards of 80, 120 and 100 pixels give at most 300 in a frameless list: with more room the stretch
// above takes the rest, with less the list scrolls.
void CategoryNotesPage::layoutCards() {
  const int width = list_->viewport()->width();
  int cardsHeight = 0;
  for (int row = 0; row < model_->rowCount(); ++row) {
    auto* item = model_->item(row);
    if (auto* card = qobject_cast<NoteCard*>(list_->indexWidget(item->index()))) {
      item->setSizeHint(QSize(width, card->heightForWidth(width)));
      cardsHeight += item->sizeHint().height();
    }
  }
  list_->setMaximumHeight(cardsHeight + 2 * list_->frameWidth());
}

// New widgets join the end of Qt's tab chain, so rebuilt cards would come after the composer. This
// links back button, list, the cards' controls from top to bottom, and then the composer, pair by
// pair.
void CategoryNotesPage::orderTabs() {
  QList<QWidget*> chain{back_, list_};
  for (auto* card : cards()) {
    for (auto* child : card->findChildren<QWidget*>()) {
      // TabFocus is a single bit that StrongFocus and WheelFocus also contain, so a bit test finds
      // those too, while widgets focused by click alone stay out.
      if (child->focusPolicy() & Qt::TabFocus) chain << child;
    }
  }
  chain << static_cast<QWidget*>(composer_->firstControl());
  for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

// A card is marked when the list has the focus and the card's row is current, or when the focus is
// on something inside the card. With no focus anywhere, no card is marked.
void CategoryNotesPage::followFocus() {
  QWidget* focus = QApplication::focusWidget();
  // A dialog a card's menu opened keeps that menu shown, so its button is
  // there to take the focus back when the dialog closes.
  const QList<QWidget*> dialogs = openDialogPanels();
  if (focus &&
      std::any_of(dialogs.begin(), dialogs.end(), [focus](QWidget* panel) { return panel->isAncestorOf(focus); })) {
    return;
  }
  // Without a current row this is -1, which matches no card.
  const int current = list_->currentIndex().row();
  const auto all = cards();
  for (qsizetype row = 0; row < all.size(); ++row) {
    NoteCard* card = all[row];
    card->setSelected((focus == list_ && row == current) || (focus && card->isAncestorOf(focus)));
  }
}

void CategoryNotesPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Starts below the header, which stays uncovered: on a page 700 high with a 50 pixel header, the
  // overlay begins at 50 and is 650 high.
  overlay_->setGeometry(rect().adjusted(0, header_->height(), 0, 0));
  layoutCards();
}

QCoro::Task<> CategoryNotesPage::confirmDelete(QString noteId, bool neverSent) {
  QPointer<CategoryNotesPage> self(this);
  // Shared with a deletion still on its way when the question is dismissed.
  const auto state = std::make_shared<DialogState>();
  const auto deleted = std::make_shared<bool>(false);
  // A note never sent, with its photos, exists nowhere else.
  auto* text = new QLabel(neverSent ? kDeleteUnsentNoteText : kDeleteNoteText);
  text->setWordWrap(true);
  StandardDialog dialog = removalDialog(
      QStringLiteral("Delete Confirmation"), text, [self, noteId, neverSent, state, deleted]() -> QCoro::Task<bool> {
        // Turns away a second press while the first deletion is still running, and a press after
        // the page has gone.
        if (!self || state->saving.get()) co_return false;
        SavingScope saving(state->saving);
        try {
          auto deleting = neverSent ? self->notes_.removeUnsentNote(noteId) : self->notes_.deleteNote(noteId);
          co_await std::move(deleting);
          *deleted = true;
          co_return true;
        } catch (...) {
          // Nothing was written: the note stays, and the user is told why.
          logFailure(logPages, QStringLiteral("Note %1 not deleted").arg(noteId), std::current_exception());
          state->errorText.set(refusalMessage(std::current_exception(),
                                              QStringLiteral("The note could not be deleted. Please try again.")));
        }
        co_return false;
      });
  dialog.confirmLabel = QStringLiteral("Delete");
  auto asking = showStandardDialog(std::move(dialog), *state);
  co_await std::move(asking);
  // After a deletion the card is on its way out, so the focus is returned only when the note
  // stayed.
  if (self && !*deleted) self->returnFocusToDelete(noteId, neverSent);
}

void CategoryNotesPage::returnFocusToDelete(const QString& noteId, bool neverSent) {
  // The cards are built again whenever the notes change (one was sent
  // meanwhile): the Delete that opened the question may be gone, so the
  // focus goes to the Delete of that note's card as it is now.
  QWidget* focus = QApplication::focusWidget();
  // The user has meanwhile moved to something outside this page; the focus is not pulled back from
  // there.
  if (focus && !isAncestorOf(focus)) return;
  for (NoteCard* card : cards()) {
    if (card->details().note.jobSiteNoteIdExternal != noteId) continue;
    QWidget* opener = neverSent ? static_cast<QWidget*>(card->removeUnsentButton()) : card->deleteButton();
    if (!opener || focus == opener) return;
    card->setSelected(true);
    // The Delete of a sent note belongs to the card's menu and takes the focus only while that
    // menu shows; the button on an unsent note does not depend on it.
    if (neverSent || card->isMenuShown()) opener->setFocus(kProgramFocusReason);
    return;
  }
}

// The clearing runs in the page's own edit controller, so the page has to stay alive until this
// has finished.
QCoro::Task<> CategoryNotesPage::closePage() {
  auto clearing = editor_->clearAttachments();
  co_await std::move(clearing);
}

// Works in two passes: PDFs are first turned into page files, then the result is filtered by type
// and cut to the free places. With 3 places free, a.jpg and a PDF that gives 4 images make 5
// files, of which a.jpg and the first 2 pages are kept. The paths come by value, since a reference
// could dangle once the coroutine is suspended.
QCoro::Task<> CategoryNotesPage::addDroppedFiles(QStringList paths) {
  QPointer<CategoryNotesPage> self(this);
  QStringList collected;
  for (const QString& path : paths) {
    // Checked before each path, so one long PDF can still go past the limit; the second pass cuts
    // the surplus.
    if (collected.size() >= NoteEditController::kMaxAttachments) break;
    if (hasExtension(path, {"pdf"})) {
      auto converting = getConvertedPdfPages(path, db::AppPaths::attachmentStaging());
      collected += co_await std::move(converting);
      // The page can be closed during a conversion; the members used below would then be gone.
      if (!self) co_return;
    } else {
      collected << path;
    }
  }
  QStringList accepted;
  for (const QString& file : collected) {
    // Read after the conversions, so places filled in the meantime count.
    if (accepted.size() >= editor_->freeAttachmentPlaces()) break;
    if (hasExtension(file, {"jpg", "jpeg", "png"})) accepted << file;
  }
  if (accepted.isEmpty()) co_return;
  auto adding = editor_->addTempAttachments(accepted);
  co_await std::move(adding);
}

void CategoryNotesPage::refreshOverlay() {
  const bool full = editor_->freeAttachmentPlaces() <= 0;
  overlayText_->setText(full ? QStringLiteral("Max attachments (20) reached.")
                             : QStringLiteral("Add photo(s) to notes"));
  setStyleState(overlayText_, "full", full);
  // While the icon grows, the animation draws it; drawing it at full size here would make it jump.
  if (!hasRunningAnimations(overlayIcon_)) growOverlayIcon(1.0);
}

// Draws the glyph anew at the scaled size, and picks it again each time, so it follows a change in
// free places during the animation. Scale 0.0 gives 1 pixel, because a picture needs at least one,
// and an overshoot to 1.2 gives 72, which still fits the 90 pixel label.
void CategoryNotesPage::growOverlayIcon(double scale) {
  const bool full = editor_->freeAttachmentPlaces() <= 0;
  const int size = std::max(1, int(std::lround(kOverlayIcon * scale)));
  overlayIcon_->setPixmap(
      glyphPixmap(full ? glyphs::noPhoto : glyphs::addPhoto, GlobalTheme::theme().disabledColor, size));
}

void CategoryNotesPage::setDragging(bool dragging) {
  // A repeated call with the same state would otherwise start the growth and the fade again.
  if (dragging == dragging_) return;
  dragging_ = dragging;
  refreshOverlay();
  if (dragging) {
    overlay_->raise();
    animateValue(overlayIcon_, "grow", 0.0, 1.0, kOverlayGrowMs, curves::elasticOut(),
                 [this](double scale) { growOverlayIcon(scale); });
  }
  fadeVisible(overlay_, dragging, kOverlayFadeMs);
}

void CategoryNotesPage::dragEnterEvent(QDragEnterEvent* event) {
  // A drag that is not accepted here gets no leave or drop event, so the overlay must not be shown
  // for it: nothing would hide it again.
  if (!event->mimeData()->hasUrls()) return;
  event->acceptProposedAction();
  setDragging(true);
}

void CategoryNotesPage::dragLeaveEvent(QDragLeaveEvent*) { setDragging(false); }

void CategoryNotesPage::dropEvent(QDropEvent* event) {
  // Qt sends no leave event after a drop, so the overlay is taken away here.
  setDragging(false);
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Web links also arrive as URLs and pass dragEnterEvent(); they have no local path and are
    // left out.
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  event->acceptProposedAction();
  if (!paths.isEmpty()) spawn(addDroppedFiles(paths));
}

}  // namespace veltrix
