/*
 * Puts a note's composer on screen as two stacked forms: a one-line invitation, and an open form
 * with the text field, a strip of photo tiles and the send row. The editor holds the state: its
 * watched values lead to refresh(), which sets the controls from it, and what the user does goes
 * back as calls on the editor. The strip's model keeps no copy of the photos but reads the
 * editor's list, so a change to that list must be followed by reload() before rows are used again.
 * The remove buttons are real widgets laid over the painted tiles, so they are placed again
 * whenever the tiles move. Keys that the plain widgets would not handle as wanted are caught in
 * eventFilter().
 */
#include "modules/notes/new_note_controls.h"

#include "controllers/note_glyph_codes.h"
#include "core/async.h"
#include "modules/notes/notes_controller.h"
#include "widgets/accessible_interfaces.h"
#include "widgets/animations.h"
#include "widgets/colors.h"
#include "widgets/deferred_delete.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/popover.h"
#include "widgets/save_file_chooser.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"
#include "widgets/window_dialog.h"

#include <QApplication>
#include <QDateTime>

#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace veltrix {

namespace {
constexpr int kTile = 72;
constexpr int kRemoveButton = 24;
constexpr int kRemoveIcon = 20;
constexpr int kAddFadeMs = 100;
constexpr int kSendFadeMs = 200;
constexpr int kStripScrollMs = 300;
constexpr double kFullAddOpacity = 0.1;
constexpr double kDisabledSendOpacity = 0.3;
// Lower bound of the text field's height. fitTextHeight() goes above it only when the text, or a
// single line in a large font, needs more.
constexpr int kMinTextHeight = 44;
constexpr int kEmailPopoverHeight = 50;
constexpr int kEmailPopoverPadding = 8;
// Window height the composer leaves to the page, without and with the strip.
constexpr int kReservedHeight = 238;
constexpr int kReservedHeightWithStrip = 318;

// The plus-in-circle turned by 45 degrees: a round cross.
QIcon removeIcon() {
  // The glyph may hold more device pixels than its logical 20. The copy has the same pixel size
  // and ratio, so the painter works in logical units and the centre lies at 10, 10.
  const QPixmap plus = glyphPixmap(glyphs::addCircle, GlobalTheme::theme().iconColor, kRemoveIcon);
  QPixmap turned(plus.size());
  turned.setDevicePixelRatio(plus.devicePixelRatio());
  turned.fill(Qt::transparent);
  QPainter painter(&turned);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPointF centre(kRemoveIcon / 2.0, kRemoveIcon / 2.0);
  // Rotation turns about the painter's origin, the top left corner. Moving the origin to the
  // centre and back keeps the glyph in place; without it the plus would swing partly out of the
  // pixmap.
  painter.translate(centre);
  painter.rotate(45);
  painter.translate(-centre);
  painter.drawPixmap(0, 0, plus);
  return QIcon(turned);
}

// The warning and, under it, why the picture failed, in the largest size at
// which the words fit the tile whole.
void drawFailedTile(QPainter& painter, PhotoFailure failure, const ThemeData& theme) {
  constexpr int kWarning = 22;
  constexpr int kTop = 8;
  constexpr int kInset = 3;
  constexpr int kLargestText = 11;
  constexpr int kSmallestText = 7;
  const QPixmap warning = glyphPixmap(glyphs::warning, GlobalTheme::amberColor, kWarning);
  painter.drawPixmap((kTile - warning.width()) / 2, kTop, warning);
  // What the warning leaves of the tile: the top is 8 + 22 + 2 = 32, the width 72 - 6 = 66 and the
  // height 72 - 32 - 3 = 37.
  const QRect room(kInset, kTop + kWarning + 2, kTile - 2 * kInset, kTile - kTop - kWarning - 2 - kInset);
  const QString label = photoFailureLabel(failure);
  const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
  QFont font = QApplication::font();
  // Sizes are tried from 11 down to 7 pixels. The measured box can outgrow the room downwards
  // through many lines or sideways through one long word, and contains() catches both. If no size
  // fits, the painter is left with the smallest one.
  for (int size = kLargestText; size >= kSmallestText; --size) {
    font.setPixelSize(size);
    painter.setFont(font);
    if (room.contains(painter.boundingRect(room, flags, label))) break;
  }
  painter.setPen(theme.bodyTextColor);
  painter.drawText(room, flags, label);
}

// Paints one photo's tile by its state. Converting is tested before failed, and the thumbnail is
// read only when neither holds. A thumbnail that can't be read leaves the plain background, so the
// tile still takes its place in the strip. Nothing is cached here: each request for the decoration
// paints anew.
QPixmap tileFor(const AttachmentImageModel& a) {
  const ThemeData& theme = GlobalTheme::theme();
  QPixmap pixmap(kTile, kTile);
  pixmap.fill(theme.dialogBackgroundColor);
  QPainter painter(&pixmap);
  if (a.isConverting) {
    const QPixmap busy = glyphPixmap(glyphs::hourglass, withOpacity(theme.primaryColor, 0.5), 25);
    painter.drawPixmap((kTile - busy.width()) / 2, (kTile - busy.height()) / 2, busy);
  } else if (a.isFailed) {
    drawFailedTile(painter, a.failure, theme);
  } else {
    const QImage image = QImageReader(a.thumbnailPath).read();
    if (!image.isNull()) {
      // Scaled until the shorter side fills the tile, then cut evenly on the longer one. A 300 x
      // 200 picture becomes 108 x 72, and the source offset (108 - 72) / 2 = 18 drops 18 pixels on
      // the left and on the right.
      const QImage filled = image.scaled(kTile, kTile, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
      painter.drawImage(0, 0, filled, (filled.width() - kTile) / 2, (filled.height() - kTile) / 2, kTile, kTile);
    }
  }
  return pixmap;
}
}  // namespace

AttachmentStripModel::AttachmentStripModel(NoteEditController& editor, QObject* parent)
    : QAbstractListModel(parent), editor_(editor) {}

// Nothing happens between begin and end because the editor's list has already changed. The reset
// makes the view ask for rows and data again; it also drops the view's current item and selection.
void AttachmentStripModel::reload() {
  beginResetModel();
  endResetModel();
}

// One row for each photo, and a last one for the add tile while there is room: 3 photos give 4
// rows, and a full list has no add tile. A valid parent gets 0 because the list is flat.
int AttachmentStripModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  const int held = int(editor_.attachments.get().size());
  return held + (held < NoteEditController::kMaxAttachments ? 1 : 0);
}

// The add tile's row equals the number of photos, one past the last valid place in the list. Code
// that indexes the list by row must therefore ask this first. An invalid index has row -1 and
// gives false, so validity needs its own check.
bool AttachmentStripModel::isAddTile(const QModelIndex& index) const {
  return index.row() == int(editor_.attachments.get().size());
}

QVariant AttachmentStripModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (isAddTile(index)) {
    if (role == Qt::DecorationRole) {
      QPixmap pixmap(kTile, kTile);
      pixmap.fill(GlobalTheme::theme().dialogBackgroundColor);
      QPainter painter(&pixmap);
      const QPixmap icon = glyphPixmap(glyphs::addPhoto, GlobalTheme::theme().disabledColor, 24);
      painter.drawPixmap((kTile - icon.width()) / 2, (kTile - icon.height()) / 2, icon);
      return pixmap;
    }
    if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) return QStringLiteral("Add photos");
    return {};
  }
  const auto& a = editor_.attachments.get()[std::size_t(index.row())];
  switch (role) {
    case Qt::DecorationRole:
      return tileFor(a);
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
      // Photos are counted from 1 for the user, so row 0 reads "Photo 1". The converting text
      // offers no Delete, since eventFilter() starts no removal while a photo is converting.
      return a.isConverting ? QStringLiteral("Photo %1, converting").arg(index.row() + 1)
             : a.isFailed   ? QStringLiteral("Photo %1, failed. %2 Press Delete to remove")
                                .arg(index.row() + 1)
                                .arg(photoFailureMessage(a.failure))
                          : QStringLiteral("Photo %1: press Delete to remove").arg(index.row() + 1);
    case Qt::UserRole:
      return a.id;
    default:
      return {};
  }
}

AttachmentStrip::AttachmentStrip(NoteEditController& editor, QWidget* parent) : QListView(parent), editor_(editor) {
  setObjectName(QStringLiteral("attachmentStrip"));
  setAccessibleName(QStringLiteral("Photos to attach"));
  setFlow(QListView::LeftToRight);
  setViewMode(QListView::IconMode);
  setWrapping(false);
  setMovement(QListView::Static);
  setIconSize({kTile, kTile});
  setGridSize({kTile + 8, kTile + 8});
  // A grid cell is 72 + 8 = 80 high. The other 16 pixels make up for the horizontal scroll bar,
  // which is always shown and takes its height from the strip.
  setFixedHeight(80 + 16);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  model_ = new AttachmentStripModel(editor_, this);
  setModel(model_);
  keepItemFocusWithView(this);
  // The tiles and the remove icons are painted in the theme's colours, so a new look needs both
  // made again, not just a repaint.
  watchLook(this, [this] { reload(); });
}

void AttachmentStrip::reload() {
  // The model goes first: rebuildButtons() ends by asking the view where the new rows lie.
  model_->reload();
  rebuildButtons();
}

// Gives null for an id not in the strip and also for a photo still converting, which has no
// button.
QToolButton* AttachmentStrip::removeButton(const QString& attachmentId) const {
  for (const auto& [id, button] : buttons_) {
    if (id == attachmentId) return button;
  }
  return nullptr;
}

void AttachmentStrip::rebuildButtons() {
  // A click on one of them removed its photo and got us here.
  for (auto& entry : buttons_) deleteWhenIdle(entry.second);
  // Deletion is put off, so the old buttons may live a little longer. Forgetting them at once
  // keeps placeButtons() and removeButton() from using them.
  buttons_.clear();
  const QIcon icon = removeIcon();
  const auto& attachments = editor_.attachments.get();
  for (std::size_t i = 0; i < attachments.size(); ++i) {
    const auto& a = attachments[i];
    if (a.isConverting) continue;
    // A child of the viewport, not of the strip, because visualRect() answers in the viewport's
    // coordinates and placeButtons() moves the button by them.
    auto* button = new QToolButton(viewport());
    button->setObjectName(QStringLiteral("removeAttachment"));
    button->setIcon(icon);
    button->setIconSize({kRemoveIcon, kRemoveIcon});
    button->setFixedSize(kRemoveButton, kRemoveButton);
    button->setCursor(Qt::PointingHandCursor);
    // Delete on the strip's tile does the same from the keyboard.
    button->setFocusPolicy(Qt::NoFocus);
    // The number is the place in the whole list, with skipped photos counted. If the first photo
    // is converting, the next one's button still says "Remove photo 2", matching the text of its
    // tile.
    const QString name = QStringLiteral("Remove photo %1").arg(i + 1);
    button->setToolTip(name);
    button->setAccessibleName(name);
    // The click carries the id, not the row: rows shift when an earlier photo goes, while the id
    // still names the same photo.
    const QString id = a.id;
    connect(button, &QToolButton::clicked, this, [this, id] { Q_EMIT removeRequested(id); });
    button->show();
    buttons_.emplace_back(id, button);
  }
  placeButtons();
}

// Finds each button's tile through its photo's id. The view can call for placing after the
// editor's list has changed but before the buttons are rebuilt, so a button whose photo is gone is
// passed over.
void AttachmentStrip::placeButtons() {
  const auto& attachments = editor_.attachments.get();
  for (const auto& entry : buttons_) {
    const QString& id = entry.first;
    QToolButton* button = entry.second;
    const auto it = std::find_if(attachments.begin(), attachments.end(), [&id](const auto& a) { return a.id == id; });
    if (it == attachments.end()) continue;
    const QRect tile = visualRect(model_->index(int(it - attachments.begin())));
    // The picture sits in the middle of a possibly wider cell. For a cell 80 wide at x = 0 the
    // picture starts at 4 and the button at 4 + 72 - 24 + 2 = 54, so its right edge, at 78, stands
    // 2 pixels past the picture's.
    const int iconLeft = tile.left() + (tile.width() - kTile) / 2;
    button->move(iconLeft + kTile - kRemoveButton + 2, tile.top());
    button->raise();
  }
}

void AttachmentStrip::scrollToEndSmoothly() {
  // Lays out the new tiles now, so that the bar's maximum already counts them. With the old
  // maximum the movement would stop short of the last tile.
  doItemsLayout();
  QScrollBar* bar = horizontalScrollBar();
  animateValue(this, "scrollToEnd", bar->value(), bar->maximum(), kStripScrollMs, curves::easeInOut(),
               [bar](double value) { bar->setValue(int(std::lround(value))); });
}

// The view lays out items, not the button widgets over them, so each new geometry has to be
// followed by placing the buttons.
void AttachmentStrip::updateGeometries() {
  QListView::updateGeometries();
  placeButtons();
}

void AttachmentStrip::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  // Positions are taken afresh from the tiles rather than shifted by dx, so they come out right
  // even though scrolling the viewport also moves its child widgets.
  placeButtons();
}

void AttachmentStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Notes where the pointer and the bar were, in case this press becomes a drag. The press still
    // goes to the view, which needs it to report a click.
    drag_ = Drag{event->position().toPoint(), horizontalScrollBar()->value()};
  }
  QListView::mousePressEvent(event);
}

void AttachmentStrip::mouseMoveEvent(QMouseEvent* event) {
  if (!drag_ || !(event->buttons() & Qt::LeftButton)) {
    QListView::mouseMoveEvent(event);
    return;
  }
  const int dx = event->position().toPoint().x() - drag_->start.x();
  // Small movements count as an unsteady click until the platform's drag distance is reached. Once
  // moved is set it stays set, so coming back near the start goes on scrolling. Pressed at x = 200
  // with the bar at 100, a move to x = 150 gives dx = -50 and sets the bar to 150.
  if (!drag_->moved && std::abs(dx) < QApplication::startDragDistance()) return;
  drag_->moved = true;
  // The content follows the pointer; the bar holds it within the range.
  horizontalScrollBar()->setValue(drag_->startValue - dx);
}

void AttachmentStrip::mouseReleaseEvent(QMouseEvent* event) {
  // Remembered before the reset: the drag has to be over by the time the view handles the release,
  // because that can send clicked() and run other code.
  const bool dragged = drag_ && drag_->moved;
  drag_.reset();
  if (!dragged) {
    QListView::mouseReleaseEvent(event);
    return;
  }
  // The view ends its press, but a drag is no click on the tile it ends on.
  const QSignalBlocker quiet(this);
  QListView::mouseReleaseEvent(event);
}

NewNoteControls::NewNoteControls(NoteEditController& editor, NotesController& notes, QWidget* parent)
    : QWidget(parent), editor_(editor), notes_(notes) {
  setObjectName(QStringLiteral("newNoteControls"));
  setAttribute(Qt::WA_StyledBackground);
  // Asked once, here; the answer holds for the composer's life. isEmailOffered() combines it with
  // the note being edited at the moment.
  emailAvailable_ = notes_.isEmailOptionAvailable(editor_.emailData());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 8, 10, 8);
  forms_ = new QStackedWidget(this);
  column->addWidget(forms_);
  buildClosedForm();
  buildOpenForm();
  // Keys typed on the invitation go into the field: a screen reader hears a
  // text field there, not a read-only line.
  setAccessibleStandIn(invitation_, text_);
  // The box is as tall as the form it shows: the hidden one, however tall it
  // grew, holds no room.
  const auto fitShownForm = [this](int shown) {
    for (int index = 0; index < forms_->count(); ++index) {
      const auto size = index == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored;
      forms_->widget(index)->setSizePolicy(size, size);
    }
    // The field's height limit depends on the window, which may have been resized while the form
    // was hidden, so the height is worked out again when the form opens.
    if (shown == 1) fitTextHeight();
    forms_->updateGeometry();
  };
  connect(forms_, &QStackedWidget::currentChanged, this, fitShownForm);
  // The first form became current as it was added, before the connection above existed, so its
  // sizes are set by hand this once.
  fitShownForm(forms_->currentIndex());
  bindController();
  applyLook();
  watchLook(this, [this] { applyLook(); });
  refresh();
}

void NewNoteControls::applyLook() {
  for (auto* button : {add_, closedAdd_}) button->setIcon(glyphIcon(glyphs::addCircle, material::grey(), 22));
  email_->setIcon(glyphIcon(glyphs::caretDown, Qt::white, 14));
}

void NewNoteControls::buildClosedForm() {
  auto* closed = new QWidget(forms_);
  auto* row = new QHBoxLayout(closed);
  row->setContentsMargins(0, 0, 0, 0);
  closedAdd_ = namedToolButton(QStringLiteral("Add photos"), closed);
  row->addWidget(closedAdd_);
  row->addSpacing(8);
  invitation_ = new QLabel(QStringLiteral("Type a new note..."), closed);
  invitation_->setObjectName(QStringLiteral("noteInvitation"));
  invitation_->setCursor(Qt::IBeamCursor);
  invitation_->setFocusPolicy(Qt::StrongFocus);
  invitation_->setAccessibleName(QStringLiteral("Type a new note"));
  // A label has no signals for clicks or keys. The filter sees them instead, and the strong focus
  // policy lets the label be reached by Tab and by mouse.
  invitation_->installEventFilter(this);
  row->addWidget(invitation_, 1);
  forms_->addWidget(closed);
  connect(closedAdd_, &QToolButton::clicked, this, &NewNoteControls::pickPhotos);
}

void NewNoteControls::buildOpenForm() {
  auto* open = new QWidget(forms_);
  auto* column = new QVBoxLayout(open);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* box = new QWidget(open);
  box->setObjectName(QStringLiteral("noteInputBox"));
  box->setAttribute(Qt::WA_StyledBackground);
  auto* boxColumn = new QVBoxLayout(box);
  boxColumn->setContentsMargins(0, 0, 0, 0);
  text_ = new QPlainTextEdit(box);
  text_->setObjectName(QStringLiteral("noteTextField"));
  text_->setAccessibleName(QStringLiteral("Note text"));
  text_->setPlaceholderText(QStringLiteral("Type a new note"));
  text_->setFrameShape(QFrame::NoFrame);
  // Tab moves on to the next control instead of putting a tab character into the note.
  text_->setTabChangesFocus(true);
  // One line at first; no scroll bar until the field reaches its limit.
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setFixedHeight(kMinTextHeight);
  text_->installEventFilter(this);
  boxColumn->addWidget(text_);
  strip_ = new AttachmentStrip(editor_, box);
  stripModel_ = strip_->stripModel();
  strip_->installEventFilter(this);
  connect(strip_, &AttachmentStrip::removeRequested, this,
          [this](const QString& id) { spawn(editor_.removeAttachmentById(id)); });
  boxColumn->addWidget(strip_);
  column->addWidget(box);

  auto* row = new QHBoxLayout;
  add_ = namedToolButton(QStringLiteral("Add photos"), open);
  row->addWidget(add_);
  warning_ = new QLabel(open);
  warning_->setObjectName(QStringLiteral("noteLengthWarning"));
  row->addSpacing(8);
  row->addWidget(warning_);
  blocked_ = new QLabel(open);
  blocked_->setObjectName(QStringLiteral("sendBlockedReason"));
  blocked_->setWordWrap(true);
  blocked_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(blocked_, 1);
  row->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), open);
  cancel_->setObjectName(QStringLiteral("cancelNoteEdit"));
  cancel_->setAccessibleName(QStringLiteral("Cancel editing"));
  row->addWidget(cancel_);
  row->addSpacing(8);
  send_ = new QPushButton(open);
  send_->setObjectName(QStringLiteral("sendNote"));
  send_->setMinimumHeight(30);
  row->addWidget(send_);
  email_ = new QToolButton(open);
  email_->setObjectName(QStringLiteral("emailNote"));
  email_->setToolTip(QStringLiteral("Send with e-mail"));
  email_->setAccessibleName(QStringLiteral("Send with e-mail"));
  email_->setMinimumHeight(30);
  row->addWidget(email_);
  column->addLayout(row);
  forms_->addWidget(open);

  connect(add_, &QToolButton::clicked, this, &NewNoteControls::pickPhotos);
  connect(cancel_, &QPushButton::clicked, this, [this] { editor_.endEdit(); });
  connect(send_, &QPushButton::clicked, this, [this] { submit(false); });
  connect(email_, &QToolButton::clicked, this, &NewNoteControls::openEmailPopover);
  // Runs for typed text and for text set by the program. The height must follow both, but only
  // typing is written back to the editor; text that came from the editor is held off by
  // settingText_.
  connect(text_, &QPlainTextEdit::textChanged, this, [this] {
    fitTextHeight();
    if (!settingText_) editor_.setCurrentNoteText(text_->toPlainText());
  });
  auto activate = [this](const QModelIndex& index) {
    // Tested before the list is read, as the add tile's row lies one past its end. A failed photo
    // is not opened; the tile already shows why it failed.
    if (stripModel_->isAddTile(index)) {
      pickPhotos();
      return;
    }
    const auto& a = editor_.attachments.get()[std::size_t(index.row())];
    if (!a.isFailed) Q_EMIT attachmentActivated(a.id);
  };
  connect(strip_, &QListView::clicked, this, activate);
  connect(strip_, &QListView::activated, this, activate);
}

void NewNoteControls::bindController() {
  // The strip is reloaded before refresh(), so it shows the current photos by the time its
  // visibility is set.
  editor_.attachments.watch(this, [this](const auto&) {
    strip_->reload();
    refresh();
    if (editor_.scrollToEndPending) {
      // Cleared before the timer runs, so one request gives one scroll even if the list changes
      // again meanwhile. The strip is the timer's context: if it is destroyed first, the call is
      // dropped.
      editor_.scrollToEndPending = false;
      // Once the strip has laid out its new tiles.
      QTimer::singleShot(0, strip_, [strip = strip_] { strip->scrollToEndSmoothly(); });
    }
  });
  // Which value changed does not matter: refresh() reads the whole state again, so these watches
  // ignore their argument.
  editor_.hasUserOpenedEdit.watch(this, [this](const bool&) { refresh(); });
  editor_.currentEditingNote.watch(this, [this](const auto&) { refresh(); });
  editor_.currentNoteText.watch(this, [this](const QString&) { refresh(); });
  editor_.isSubmitting.watch(this, [this](const bool&) { refresh(); });
  connect(&editor_, &NoteEditController::fieldTextRequested, this, [this](const QString& text) {
    // setPlainText() sends textChanged before it returns, so the flag has to be up around it. It
    // also leaves the cursor at the start, hence the move to the end, where the user goes on
    // typing.
    settingText_ = true;
    text_->setPlainText(text);
    text_->moveCursor(QTextCursor::End);
    settingText_ = false;
  });
  connect(&editor_, &NoteEditController::focusRequested, this, [this] {
    // Brings the open form to the front first: a field on a hidden page can't take the focus.
    refresh();
    // The card's Edit hid as the edit began and Qt may have moved the focus
    // here already: placed as the program's choice, it stays.
    placeFocus(text_);
  });
  connect(&editor_, &NoteEditController::submitFailed, this, &NewNoteControls::warnNotSaved);
}

void NewNoteControls::fitTextHeight() {
  // One line at first, growing with the text up to what the window leaves.
  const int lines = std::max(1, int(text_->document()->size().height()));
  // The field's frame and padding around the text's lines.
  const int chrome = text_->height() - text_->viewport()->height() + 2 * int(text_->document()->documentMargin());
  const int wanted = lines * text_->fontMetrics().lineSpacing() + chrome;
  const int oneLine = text_->fontMetrics().lineSpacing() + chrome;
  const int reserved = editor_.attachments.get().empty() ? kReservedHeight : kReservedHeightWithStrip;
  // Suppose a line spacing of 16, a chrome of 12 and a window 700 high without photos. One line
  // wants 28 and gets 44, five want 92 and get it, thirty want 492 but stop at 700 - 238 = 462 and
  // the scroll bar may appear.
  const int least = std::max(kMinTextHeight, oneLine);
  // The limit never falls below the least height, because std::clamp needs its bounds in order. In
  // a window 260 high only 22 would be left, so the limit becomes the least height instead.
  const int limit = std::max(least, (window() ? window()->height() : 600) - reserved);
  text_->setFixedHeight(std::clamp(wanted, least, limit));
  text_->setVerticalScrollBarPolicy(wanted > limit ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

Popover* NewNoteControls::openEmailPopover() {
  // Gives null when there is nothing to open, so a caller must check the result.
  if (!editor_.isSubmitEnabled() || !isEmailOffered()) return nullptr;
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(kEmailPopoverPadding, kEmailPopoverPadding, kEmailPopoverPadding, kEmailPopoverPadding);
  const QString label = emailActionLabel();
  // A lone "&" in a button's text marks a shortcut letter: doubled, it shows as itself.
  QString shown = label;
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  auto* action = new QPushButton(glyphIcon(glyphs::error, GlobalTheme::theme().primaryColor, 16), shown, box);
  action->setObjectName(QStringLiteral("outlinedButton"));
  action->setAccessibleName(label);
  // Enter sends from the popover, which gives the button the focus.
  action->setAutoDefault(true);
  box->setFocusProxy(action);
  row->addWidget(action);
  QWidget* host = window();
  // The popover is placed in the window, so the button's corner is mapped to the window's
  // coordinates.
  const QRect anchor(email_->mapTo(host, QPoint()), email_->size());
  // Measured with the look's padding, which the button takes when polished.
  box->ensurePolished();
  const int width = box->sizeHint().width() + 2;
  auto* popover = new Popover(host, box, anchor, QSize(width, kEmailPopoverHeight), Popover::Placement::above);
  popover->setObjectName(QStringLiteral("emailNotePopover"));
  // The click handler holds the popover weakly, since it may be gone by the time the handler runs.
  // It is closed before the note is submitted.
  QPointer<Popover> open(popover);
  connect(action, &QPushButton::clicked, this, [this, open] {
    if (open) open->close();
    submit(true);
  });
  return popover;
}

// Page 1 is the open form only because the constructor builds the closed one first. refresh() and
// the size fitting rely on the same order.
bool NewNoteControls::isOpen() const { return forms_->currentIndex() == 1; }

// A note that already is an e-mail note is not offered for mailing again while it is edited. With
// no note being edited, only the availability counts.
bool NewNoteControls::isEmailOffered() const {
  const auto& editing = editor_.currentEditingNote.get();
  return emailAvailable_ && !(editing && editing->isEmailNote);
}

// Editing with no recipients set gives "Save & Email Me"; a new note with recipients gives "Send &
// Email Recipients".
QString NewNoteControls::emailActionLabel() const {
  const QString verb = editor_.isEditingAnyNote() ? QStringLiteral("Save") : QStringLiteral("Send");
  if (!editor_.emailData().noteEmailRecipients.isEmpty()) return verb + QStringLiteral(" & Email Recipients");
  return verb + QStringLiteral(" & Email Me");
}

// Sets the controls from the editor's state alone and keeps nothing between calls, so it may run
// at any time and as often as needed; a keystroke that changes the note's text leads here too.
void NewNoteControls::refresh() {
  const bool open = editor_.isNoteEditControlVisible();
  forms_->setCurrentIndex(open ? 1 : 0);
  const bool editing = editor_.isEditingAnyNote();
  const bool enabled = editor_.isSubmitEnabled();
  const bool full = editor_.freeAttachmentPlaces() <= 0;
  for (auto* button : {add_, closedAdd_}) {
    button->setEnabled(!full);
    button->setToolTip(full ? QStringLiteral("Max attachments (20) reached.") : QStringLiteral("Add photos"));
    fadeTo(button, full ? kFullAddOpacity : 1.0, kAddFadeMs);
  }
  strip_->setVisible(!editor_.attachments.get().empty());
  warning_->setVisible(editor_.isNoteLengthExceeded());
  warning_->setText(QStringLiteral("Note limit exceeded: %1/%2")
                        .arg(editor_.currentNoteLength())
                        .arg(NoteEditController::kMaxNoteLength));
  cancel_->setVisible(editing);
  // A disabled Send says why, on the page and to a screen reader.
  const QString blocked = editor_.submitBlockedReason();
  blocked_->setText(blocked);
  blocked_->setAccessibleName(blocked);
  blocked_->setVisible(!blocked.isEmpty());
  send_->setAccessibleDescription(blocked);
  send_->setEnabled(enabled);
  send_->setIcon(glyphIcon(editing ? glyphs::check : glyphs::send,
                           editing ? QColor(Qt::black) : (enabled ? QColor(Qt::white) : QColor(0x9E, 0x9E, 0x9E)), 18));
  send_->setToolTip(editing ? QStringLiteral("Save note") : QStringLiteral("Send note"));
  send_->setAccessibleName(editing ? QStringLiteral("Save note") : QStringLiteral("Send note"));
  // Editing wins over the other two looks even when saving is not possible; then only the lower
  // opacity and the disabled state show it.
  const QString look =
      editing ? QStringLiteral("editing") : (enabled ? QStringLiteral("ready") : QStringLiteral("off"));
  setStyleState(send_, "look", look);
  fadeTo(send_, enabled ? 1.0 : kDisabledSendOpacity, kSendFadeMs);
  // Hidden when mailing makes no sense for this note, but merely disabled when the note can't be
  // submitted yet.
  email_->setVisible(isEmailOffered());
  email_->setEnabled(enabled);
  setStyleState(email_, "look", look);
}

void NewNoteControls::submit(bool isEmailNote) {
  // Checked here as well as on the buttons, because Enter in the field comes straight to this
  // method, and the state can change while the e-mail popover is open.
  if (!editor_.isSubmitEnabled()) return;
  spawn(editor_.submitNote(isEmailNote));
}

void NewNoteControls::warnNotSaved(const QString& message) {
  // A child of the composer: it goes with the page.
  openWindowDialog(
      new QMessageBox(QMessageBox::Warning, QStringLiteral("Note not saved"), message, QMessageBox::Ok, this));
}

void NewNoteControls::pickPhotos() {
  if (editor_.freeAttachmentPlaces() <= 0) return;
  const OpenFileRequest request{.filterLabel = QStringLiteral("Images"),
                                .extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")},
                                .title = QStringLiteral("Add photos"),
                                .folder = QStandardPaths::PicturesLocation,
                                .several = true};
  openFileChooser().choose(this, request, [this](const QStringList& files) {
    // The strip may have filled while the dialog was open.
    const int room = editor_.freeAttachmentPlaces();
    if (room <= 0) return;
    // Opens the form before the photos are added, since the strip that shows them is part of it.
    editor_.hasUserOpenedEdit.set(true);
    // Takes the first files in the order chosen: with 3 places free and 5 files picked, the last 2
    // are left out.
    spawn(editor_.addTempAttachments(files.mid(0, room)));
  });
}

bool NewNoteControls::eventFilter(QObject* watched, QEvent* event) {
  if (watched == invitation_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Space;
    // A letter typed on the invitation is the note's first: it opens the
    // field and lands in it, so no key of a quick typist is lost.
    const bool typed = !opens && !key->text().isEmpty() && key->text().at(0).isPrint() &&
                       !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!opens && !typed) return QWidget::eventFilter(watched, event);
    // Opening comes before the focus, as the field is on the other form until then. The letter is
    // inserted without settingText_, so it reaches the editor like any typed text. Return and
    // Space only open the form and leave no character behind.
    editor_.hasUserOpenedEdit.set(true);
    text_->setFocus();
    if (typed) text_->insertPlainText(key->text());
    return true;
  }
  if (watched == invitation_ && event->type() == QEvent::MouseButtonRelease) {
    editor_.hasUserOpenedEdit.set(true);
    text_->setFocus();
    return true;
  }
  if (watched == text_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // With Shift held the key goes on to the field, which breaks the line as usual.
    if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
      // Enter sends; with nothing to send it does nothing, not even a line break.
      submit(false);
      return true;
    }
  }
  if (watched == strip_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex current = strip_->currentIndex();
    if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && current.isValid() &&
        !stripModel_->isAddTile(current)) {
      // A copy, not a reference, because removing the photo changes the list it came from. The key
      // is used up even for a converting photo, where nothing is removed; on the add tile it goes
      // on to the view.
      const auto a = editor_.attachments.get()[std::size_t(current.row())];
      if (!a.isConverting) spawn(editor_.removeAttachmentById(a.id));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace veltrix
