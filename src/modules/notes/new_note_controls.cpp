#include "modules/notes/new_note_controls.h"

#include "core/async.h"
#include "controllers/note_glyph_codes.h"
#include "modules/notes/notes_controller.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltrix {

namespace {
constexpr int kTile = 72;
constexpr int kMinTextHeight = 44;
// Window height the composer leaves to the page, without and with the strip.
constexpr int kReservedHeight = 238;
constexpr int kReservedHeightWithStrip = 318;
const QColor kEditOrange = QColor::fromRgba(0xFFF8A939);
const QColor kSendGreen = QColor::fromRgba(0xFF2DA280);

QPixmap tileFor(const AttachmentImageModel& a) {
  const ThemeData& theme = GlobalTheme::theme();
  QPixmap pixmap(kTile, kTile);
  pixmap.fill(theme.dialogBackgroundColor);
  QPainter painter(&pixmap);
  if (a.isConverting) {
    const QPixmap busy = glyphPixmap(glyphs::hourglass, withOpacity(theme.primaryColor, 0.5), 25);
    painter.drawPixmap((kTile - busy.width()) / 2, (kTile - busy.height()) / 2, busy);
  } else if (a.isFailed) {
    const QPixmap warning = glyphPixmap(glyphs::warning, kEditOrange, 25);
    painter.drawPixmap((kTile - warning.width()) / 2, (kTile - warning.height()) / 2, warning);
  } else {
    const QImage image = QImageReader(a.thumbnailPath).read();
    if (!image.isNull()) {
      const QImage filled = image.scaled(kTile, kTile, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
      painter.drawImage(0, 0, filled, (filled.width() - kTile) / 2, (filled.height() - kTile) / 2, kTile, kTile);
    }
  }
  return pixmap;
}
}  // namespace

AttachmentStripModel::AttachmentStripModel(NoteEditController& editor, QObject* parent)
    : QAbstractListModel(parent), editor_(editor) {}

void AttachmentStripModel::reload() {
  beginResetModel();
  endResetModel();
}

int AttachmentStripModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  const int held = int(editor_.attachments.get().size());
  return held + (held < NoteEditController::kMaxAttachments ? 1 : 0);
}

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
      return a.isConverting ? QStringLiteral("Photo %1, converting").arg(index.row() + 1)
             : a.isFailed   ? QStringLiteral("Photo %1, failed: press Delete to remove").arg(index.row() + 1)
                            : QStringLiteral("Photo %1: press Delete to remove").arg(index.row() + 1);
    case Qt::UserRole:
      return a.id;
    default:
      return {};
  }
}

NewNoteControls::NewNoteControls(NoteEditController& editor, NotesController& notes, QWidget* parent)
    : QWidget(parent), editor_(editor), notes_(notes) {
  setObjectName(QStringLiteral("newNoteControls"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#newNoteControls { background: %1; border-top: 1px solid %2; "
                               "border-top-left-radius: 6px; border-top-right-radius: 6px; }")
                    .arg(cssColor(GlobalTheme::noteInputBackgroundColor), cssColor(GlobalTheme::noteInputBorderColor)));
  emailAvailable_ = notes_.isEmailOptionAvailable(editor_.emailData());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 8, 10, 8);
  forms_ = new QStackedWidget(this);
  column->addWidget(forms_);
  buildClosedForm();
  buildOpenForm();
  bindController();
  refresh();
}

void NewNoteControls::buildClosedForm() {
  auto* closed = new QWidget(forms_);
  auto* row = new QHBoxLayout(closed);
  row->setContentsMargins(0, 0, 0, 0);
  closedAdd_ = new QToolButton(closed);
  closedAdd_->setIcon(glyphIcon(glyphs::addCircle, QColor(0x9E, 0x9E, 0x9E), 22));
  closedAdd_->setAutoRaise(true);
  closedAdd_->setToolTip(QStringLiteral("Add photos"));
  closedAdd_->setAccessibleName(QStringLiteral("Add photos"));
  row->addWidget(closedAdd_);
  row->addSpacing(8);
  invitation_ = new QLabel(QStringLiteral("Type a new note..."), closed);
  invitation_->setCursor(Qt::IBeamCursor);
  invitation_->setFocusPolicy(Qt::StrongFocus);
  invitation_->setAccessibleName(QStringLiteral("Type a new note"));
  invitation_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 300; color: %1;").arg(cssColor(GlobalTheme::noteHintColor)));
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
  box->setStyleSheet(QStringLiteral("#noteInputBox { background: %1; border: 1px solid %2; border-radius: 6px; }")
                         .arg(cssColor(GlobalTheme::noteInputBackgroundColor), cssColor(GlobalTheme::noteInputBorderColor)));
  auto* boxColumn = new QVBoxLayout(box);
  boxColumn->setContentsMargins(0, 0, 0, 0);
  text_ = new QPlainTextEdit(box);
  text_->setObjectName(QStringLiteral("noteText"));
  text_->setAccessibleName(QStringLiteral("Note text"));
  text_->setPlaceholderText(QStringLiteral("Type a new note"));
  text_->setFrameShape(QFrame::NoFrame);
  text_->setTabChangesFocus(true);
  text_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; padding: 10px 12px; font-size: 14px; }")
                           .arg(cssColor(GlobalTheme::noteHintColor)));
  text_->setFixedHeight(kMinTextHeight);
  text_->installEventFilter(this);
  boxColumn->addWidget(text_);
  strip_ = new QListView(box);
  strip_->setObjectName(QStringLiteral("attachmentStrip"));
  strip_->setAccessibleName(QStringLiteral("Photos to attach"));
  strip_->setFlow(QListView::LeftToRight);
  strip_->setViewMode(QListView::IconMode);
  strip_->setWrapping(false);
  strip_->setMovement(QListView::Static);
  strip_->setIconSize({kTile, kTile});
  strip_->setGridSize({kTile + 8, kTile + 8});
  strip_->setFixedHeight(80 + 16);
  strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_->setFrameShape(QFrame::NoFrame);
  strip_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  stripModel_ = new AttachmentStripModel(editor_, strip_);
  strip_->setModel(stripModel_);
  strip_->installEventFilter(this);
  boxColumn->addWidget(strip_);
  column->addWidget(box);

  auto* row = new QHBoxLayout;
  add_ = new QToolButton(open);
  add_->setIcon(glyphIcon(glyphs::addCircle, QColor(0x9E, 0x9E, 0x9E), 22));
  add_->setAutoRaise(true);
  add_->setToolTip(QStringLiteral("Add photos"));
  add_->setAccessibleName(QStringLiteral("Add photos"));
  row->addWidget(add_);
  warning_ = new QLabel(open);
  warning_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(kEditOrange)));
  row->addSpacing(8);
  row->addWidget(warning_);
  row->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), open);
  cancel_->setAccessibleName(QStringLiteral("Cancel editing"));
  cancel_->setStyleSheet(QStringLiteral("QPushButton { color: black; background: %1; border-radius: 6px; padding: 0 8px; min-height: 30px; }")
                             .arg(cssColor(GlobalTheme::noteCancelBackgroundColor)));
  row->addWidget(cancel_);
  row->addSpacing(8);
  send_ = new QPushButton(open);
  send_->setObjectName(QStringLiteral("sendNote"));
  send_->setMinimumHeight(30);
  row->addWidget(send_);
  email_ = new QToolButton(open);
  email_->setObjectName(QStringLiteral("emailNote"));
  email_->setIcon(glyphIcon(glyphs::caretDown, Qt::white, 14));
  email_->setToolTip(QStringLiteral("Send with e-mail"));
  email_->setAccessibleName(QStringLiteral("Send with e-mail"));
  email_->setMinimumHeight(30);
  row->addWidget(email_);
  column->addLayout(row);
  forms_->addWidget(open);

  connect(add_, &QToolButton::clicked, this, &NewNoteControls::pickPhotos);
  connect(cancel_, &QPushButton::clicked, this, [this] { editor_.endEdit(); });
  connect(send_, &QPushButton::clicked, this, [this] { submit(false); });
  connect(email_, &QToolButton::clicked, this, [this] {
    if (!editor_.isSubmitEnabled()) return;
    QMenu menu(this);
    QAction* action = menu.addAction(glyphIcon(glyphs::error, GlobalTheme::theme().primaryColor, 16),
                                     emailActionLabel());
    if (menu.exec(email_->mapToGlobal(QPoint(0, -menu.sizeHint().height()))) == action) submit(true);
  });
  connect(text_, &QPlainTextEdit::textChanged, this, [this] {
    fitTextHeight();
    if (!settingText_) editor_.setCurrentNoteText(text_->toPlainText());
  });
  auto activate = [this](const QModelIndex& index) {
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
  editor_.attachments.watch(this, [this](const auto&) {
    stripModel_->reload();
    if (editor_.scrollToEndPending) {
      editor_.scrollToEndPending = false;
      strip_->scrollToBottom();
      strip_->scrollTo(stripModel_->index(stripModel_->rowCount() - 1));
    }
    refresh();
  });
  editor_.hasUserOpenedEdit.watch(this, [this](const bool&) { refresh(); });
  editor_.currentEditingNote.watch(this, [this](const auto&) { refresh(); });
  editor_.currentNoteText.watch(this, [this](const QString&) { refresh(); });
  editor_.isSubmitting.watch(this, [this](const bool&) { refresh(); });
  connect(&editor_, &NoteEditController::fieldTextRequested, this, [this](const QString& text) {
    settingText_ = true;
    text_->setPlainText(text);
    text_->moveCursor(QTextCursor::End);
    settingText_ = false;
  });
  connect(&editor_, &NoteEditController::focusRequested, this, [this] {
    refresh();
    text_->setFocus();
  });
  connect(&editor_, &NoteEditController::submitFailed, this, [this](const QString& message) {
    QMessageBox::warning(this, QStringLiteral("Note not saved"), message);
  });
}

void NewNoteControls::fitTextHeight() {
  // One line at first, growing with the text up to what the window leaves.
  const int lines = std::max(1, int(text_->document()->size().height()));
  const int wanted = lines * text_->fontMetrics().lineSpacing() + 24;
  const int reserved = editor_.attachments.get().empty() ? kReservedHeight : kReservedHeightWithStrip;
  const int limit = std::max(kMinTextHeight, (window() ? window()->height() : 600) - reserved);
  text_->setFixedHeight(std::clamp(wanted, kMinTextHeight, limit));
}

bool NewNoteControls::isOpen() const { return forms_->currentIndex() == 1; }

bool NewNoteControls::isEmailOffered() const {
  const auto& editing = editor_.currentEditingNote.get();
  return emailAvailable_ && !(editing && editing->isEmailNote);
}

QString NewNoteControls::emailActionLabel() const {
  const QString verb = editor_.isEditingAnyNote() ? QStringLiteral("Save") : QStringLiteral("Send");
  if (!editor_.emailData().noteEmailRecipients.isEmpty()) return verb + QStringLiteral(" & Email Recipients");
  return verb + QStringLiteral(" & Email Me");
}

void NewNoteControls::refresh() {
  const bool open = editor_.isNoteEditControlVisible();
  forms_->setCurrentIndex(open ? 1 : 0);
  const bool editing = editor_.isEditingAnyNote();
  const bool enabled = editor_.isSubmitEnabled();
  const bool full = editor_.freeAttachmentPlaces() <= 0;
  for (auto* button : {add_, closedAdd_}) {
    button->setEnabled(!full);
    button->setToolTip(full ? QStringLiteral("Max attachments (20) reached.") : QStringLiteral("Add photos"));
  }
  strip_->setVisible(!editor_.attachments.get().empty());
  warning_->setVisible(editor_.isNoteLengthExceeded());
  warning_->setText(QStringLiteral("Note limit exceeded: %1/%2").arg(editor_.currentNoteLength()).arg(NoteEditController::kMaxNoteLength));
  cancel_->setVisible(editing);
  send_->setEnabled(enabled);
  send_->setIcon(glyphIcon(editing ? glyphs::check : glyphs::send,
                           editing ? QColor(Qt::black) : (enabled ? QColor(Qt::white) : QColor(0x9E, 0x9E, 0x9E)), 18));
  send_->setToolTip(editing ? QStringLiteral("Save note") : QStringLiteral("Send note"));
  send_->setAccessibleName(editing ? QStringLiteral("Save note") : QStringLiteral("Send note"));
  const QColor background = editing ? kEditOrange : (enabled ? darken(kSendGreen, 0.06) : QColor(Qt::transparent));
  const QString style = QStringLiteral("background: %1; border-radius: 4px; padding: 0 8px; border: none;").arg(cssColor(background));
  send_->setStyleSheet(QStringLiteral("QPushButton { %1 } QPushButton:disabled { %1 }").arg(style));
  email_->setVisible(isEmailOffered());
  email_->setEnabled(enabled);
  email_->setStyleSheet(QStringLiteral("QToolButton { %1 }").arg(style));
}

void NewNoteControls::submit(bool isEmailNote) {
  if (!editor_.isSubmitEnabled()) return;
  spawn(editor_.submitNote(isEmailNote));
}

void NewNoteControls::pickPhotos() {
  if (editor_.freeAttachmentPlaces() <= 0) return;
  const QStringList files = QFileDialog::getOpenFileNames(
      this, QStringLiteral("Add photos"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
      QStringLiteral("Images (*.jpg *.jpeg *.png)"));
  if (files.isEmpty()) return;
  editor_.hasUserOpenedEdit.set(true);
  spawn(editor_.addTempAttachments(files.mid(0, editor_.freeAttachmentPlaces())));
}

bool NewNoteControls::eventFilter(QObject* watched, QEvent* event) {
  if (watched == invitation_ && (event->type() == QEvent::MouseButtonRelease ||
                                 (event->type() == QEvent::KeyPress &&
                                  (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)))) {
    editor_.hasUserOpenedEdit.set(true);
    text_->setFocus();
    return true;
  }
  if (watched == text_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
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
      const auto a = editor_.attachments.get()[std::size_t(current.row())];
      if (!a.isConverting) spawn(editor_.removeAttachmentById(a.id));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace veltrix
