#include "widgets/search_choose_field.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

#include "core/async.h"
#include "widgets/accessible_interfaces.h"
#include "widgets/colors.h"
#include "widgets/dialog_flow.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
constexpr std::chrono::milliseconds kTypingPause{300};
constexpr int kChipInset = 10;
constexpr int kFieldHeight = 40;

}  // namespace

QString searchErrorText(const QString& things) {
  return QStringLiteral("An error occured while searching for %1.\nPlease try again later.").arg(things);
}

QString noResultsText(const QString& things) { return QStringLiteral("No %1 were found.").arg(things); }

SearchChooseField::SearchChooseField(QString things, QString hint, char32_t suggestionIcon, Search search,
                                     Chosen chosen, QWidget* parent)
    : QWidget(parent),
      things_(std::move(things)),
      hint_(std::move(hint)),
      icon_(suggestionIcon),
      search_(std::move(search)),
      chosen_(std::move(chosen)),
      alive_(std::make_shared<bool>(true)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("searchChooseEdit"));
  edit_->setMinimumHeight(kFieldHeight);
  edit_->setAccessibleName(hint_);
  setPlaceholderColor(edit_, lookColors::secondaryText);
  QAction* searchIcon = addGlyphAction(edit_, glyphs::search, lookColors::disabled, 18, QLineEdit::TrailingPosition);
  searchIcon->setText(QStringLiteral("Search %1").arg(things_));
  for (QObject* shown : searchIcon->associatedObjects()) {
    if (auto* glyph = qobject_cast<QWidget*>(shown); glyph && glyph->parentWidget() == edit_) searchGlyph_ = glyph;
  }
  row->addWidget(edit_);
  setFocusProxy(edit_);

  chip_ = new QWidget(this);
  chip_->setObjectName(QStringLiteral("choiceChip"));
  chip_->setAttribute(Qt::WA_StyledBackground);
  auto* chipRow = new QHBoxLayout(chip_);
  chipRow->setContentsMargins(10, 2, 4, 2);
  chipRow->setSpacing(4);
  chipLabel_ = new ElidingLabel(QString(), chip_);
  chipRow->addWidget(chipLabel_);
  chipDelete_ = new QToolButton(chip_);
  chipDelete_->setObjectName(QStringLiteral("choiceChipDelete"));
  setGlyphIcon(chipDelete_, glyphs::close, lookColors::bodyText, 14);
  chipRow->addWidget(chipDelete_);
  chip_->hide();

  model_ = new QStandardItemModel(this);
  completer_ = new QCompleter(model_, this);
  completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer_->setWidget(edit_);
  completer_->popup()->setAccessibleName(things_);
  // Screen readers find the list under the field, not as a window apart.
  setProperty(kAccessiblePopupProperty, QVariant::fromValue<QObject*>(completer_->popup()));
  completer_->popup()->installEventFilter(this);
  wait_ = new QTimer(this);
  wait_->setSingleShot(true);
  wait_->setInterval(kTypingPause);

  connect(wait_, &QTimer::timeout, this, &SearchChooseField::searchNow);
  connect(edit_, &QLineEdit::textEdited, this, &SearchChooseField::textEdited);
  connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
          [this](const QModelIndex& index) { chooseShown(index.row()); });
  connect(chipDelete_, &QToolButton::clicked, this, [this] {
    if (chosen_) chosen_(std::nullopt);
  });
  edit_->installEventFilter(this);
  // The line edit places its glyph as it is laid out, after this field.
  if (searchGlyph_) searchGlyph_->installEventFilter(this);
  applyState();
}

SearchChooseField::~SearchChooseField() { *alive_ = false; }

QWidget* SearchChooseField::chip() const { return chip_; }

void SearchChooseField::setChoice(const std::optional<QString>& name) {
  choice_ = name;
  applyState();
}

void SearchChooseField::setSearchable(bool searchable) {
  searchable_ = searchable;
  applyState();
}

void SearchChooseField::applyState() {
  const bool open = searchable_ && !choice_;
  const bool editHadFocus = edit_->hasFocus();
  const bool chipHadFocus = chipDelete_->hasFocus();
  // Focus never sits on a part that hides or turns off: the window would
  // move it on by Tab, and the next field's list would open with nobody
  // asking (and take the next click or key).
  if (open) {
    edit_->setEnabled(true);
    // Removing the choice leaves the user in the field to choose again.
    if (chipHadFocus) edit_->setFocus(Qt::OtherFocusReason);
  }
  chip_->setVisible(choice_.has_value());
  // The keys stay in the field, still on for it, until its owner has taken
  // the choice in: they then move once, straight to where they go on.
  if (editHadFocus && !open && !handingOn_) handOnLater();
  edit_->setEnabled(open || handingOn_);
  edit_->setPlaceholderText(choice_ ? QString() : hint_);
  chipLabel_->setWholeText(choice_.value_or(QString()));
  chip_->setAccessibleName(choice_.value_or(QString()));
  // Named after what it removes: a screen reader tells one chip's × from another's.
  const QString remove = QStringLiteral("Remove %1").arg(choice_.value_or(QString()));
  chipDelete_->setToolTip(remove);
  chipDelete_->setAccessibleName(remove);
  if (!open) {
    wait_->stop();
    running_ = 0;
    rowAhead_.reset();
    chooseAhead_ = false;
    completer_->popup()->hide();
  }
  positionChip();
}

void SearchChooseField::handOnAfterChoice() {
  // The keyboard goes on as after any field filled: to the next input, or
  // the form's confirm, or an input still empty before this one.
  if (QWidget* next = controlAfterFilling(this)) placeFocus(next);
}

void SearchChooseField::hideEvent(QHideEvent* event) {
  // An owner that takes the field away with the choice hides it with the
  // keys still inside: they go on from here, straight, before Qt would move
  // them to the next control in Tab order on the way.
  if (choosing_ && edit_->hasFocus()) handOnAfterChoice();
  QWidget::hideEvent(event);
}

void SearchChooseField::handOnLater() {
  // The choice may turn on what comes next (a builder field waiting for its
  // market, the confirm) only once its owner has taken it in, a turn later.
  // Never onto the chip's remove button while anything else is left, where
  // the next Enter would undo the choice just made.
  handingOn_ = true;
  QTimer::singleShot(0, this, [this] {
    handingOn_ = false;
    const bool open = searchable_ && !choice_;
    if (!open && edit_->hasFocus()) {
      QWidget* next = controlAfterFilling(this);
      if (!next && chip_->isVisible()) next = chipDelete_;
      if (next) placeFocus(next);
    }
    edit_->setEnabled(open);
  });
}

void SearchChooseField::positionChip() {
  // A long name is cut inside the field, clear of its search glyph: the
  // chip's × is never drawn over the glyph.
  int right = width() - kChipInset;
  if (searchGlyph_ && searchGlyph_->isVisibleTo(this)) {
    right = std::min(right, searchGlyph_->mapTo(this, QPoint(0, 0)).x() - kChipInset / 2);
  }
  const QSize wanted = chip_->sizeHint();
  chip_->resize(std::max(0, std::min(wanted.width(), right - kChipInset)), wanted.height());
  chip_->move(kChipInset, (height() - chip_->height()) / 2);
  chip_->raise();
}

void SearchChooseField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  positionChip();
}

bool SearchChooseField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == searchGlyph_ && (event->type() == QEvent::Move || event->type() == QEvent::Show)) positionChip();
  if (watched == completer_->popup() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
    announcePopupShown(this);
  }
  // The list opens on focus only when the user brings the focus here, not
  // when the program moves it or a window or popup gives it back.
  if (watched == edit_ && event->type() == QEvent::FocusIn && edit_->isEnabled() && !completer_->popup()->isVisible()) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != kProgramFocusReason && reason != Qt::PopupFocusReason && reason != Qt::NoFocusReason) wait_->start();
  }
  // While the list shows, its keys go to it; these come before it does.
  if (watched == edit_ && event->type() == QEvent::KeyPress && edit_->isEnabled() &&
      !completer_->popup()->isVisible()) {
    return keyBeforeTheList(static_cast<QKeyEvent*>(event)->key());
  }
  return QWidget::eventFilter(watched, event);
}

bool SearchChooseField::searchAwaited() const { return wait_->isActive() || (running_ && running_ == generation_); }

bool SearchChooseField::takesEnter() const {
  return edit_->isEnabled() && !completer_->popup()->isVisible() && searchAwaited();
}

bool SearchChooseField::keyBeforeTheList(int key) {
  switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
      // Counted from the top for Down, from the bottom for Up, as on the list.
      if (key == Qt::Key_Down) {
        rowAhead_ = rowAhead_ && *rowAhead_ >= 0 ? *rowAhead_ + 1 : 0;
      } else {
        rowAhead_ = rowAhead_ && *rowAhead_ < 0 ? *rowAhead_ - 1 : -1;
      }
      chooseAhead_ = false;
      if (!searchAwaited()) searchNow();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!searchAwaited()) return false;
      // Confirming the dialog now would go on without the choice being typed.
      chooseAhead_ = rowAhead_.has_value();
      return true;
    default:
      return false;
  }
}

void SearchChooseField::showAnswer(const std::vector<Suggestion>& found, bool failed) {
  const std::optional<int> ahead = std::exchange(rowAhead_, std::nullopt);
  const bool choose = std::exchange(chooseAhead_, false);
  const int last = static_cast<int>(found.size()) - 1;
  const int row = ahead ? std::clamp(*ahead < 0 ? last + 1 + *ahead : *ahead, 0, std::max(last, 0)) : 0;
  if (ahead && choose && !found.empty()) {
    // Chosen without showing the list, which would only flash.
    shown_ = found;
    chooseShown(row);
    return;
  }
  showLines(found, failed ? searchErrorText(things_) : noResultsText(things_), failed);
  if (ahead && !found.empty()) completer_->popup()->setCurrentIndex(completer_->completionModel()->index(row, 0));
}

void SearchChooseField::textEdited() {
  // An answer for the text before this edit is stale from now on, and so
  // are keys meant for its list.
  ++generation_;
  rowAhead_.reset();
  chooseAhead_ = false;
  completer_->popup()->hide();
  wait_->start();
}

void SearchChooseField::searchNow() {
  wait_->stop();
  if (!search_ || !edit_->isEnabled()) return;
  if (edit_->text().trimmed().size() < minimumSearchLength_) {
    ++generation_;
    rowAhead_.reset();
    chooseAhead_ = false;
    completer_->popup()->hide();
    return;
  }
  running_ = ++generation_;
  spawn(runSearch(edit_->text(), running_));
}

QCoro::Task<> SearchChooseField::runSearch(QString text, quint64 generation) {
  const std::shared_ptr<bool> alive = alive_;
  std::vector<Suggestion> found;
  bool failed = false;
  try {
    auto searching = search_(text);
    found = co_await std::move(searching);
  } catch (...) {
    logDialogFailure(searchErrorText(things_).section(QLatin1Char('\n'), 0, 0), std::current_exception());
    failed = true;
  }
  if (!*alive || generation != generation_ || !edit_->isEnabled()) co_return;
  running_ = 0;
  showAnswer(found, failed);
}

void SearchChooseField::showLines(const std::vector<Suggestion>& suggestions, const QString& stateLine, bool failed) {
  const ThemeData& theme = GlobalTheme::theme();
  model_->clear();
  shown_ = suggestions;
  if (suggestions.empty()) {
    auto* item = new QStandardItem(stateLine);
    if (failed) item->setIcon(glyphIcon(glyphs::warning, theme.disabledColor, 24));
    item->setForeground(theme.disabledColor);
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    model_->appendRow(item);
  } else {
    for (const Suggestion& suggestion : suggestions) {
      auto* item = new QStandardItem(glyphIcon(icon_, theme.iconButtonColor, 18), suggestion.name);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      model_->appendRow(item);
    }
  }
  completer_->complete(QRect(0, 0, edit_->width(), edit_->height()));
}

QStringList SearchChooseField::shownLines() const {
  QStringList lines;
  for (int row = 0; row < model_->rowCount(); ++row) lines << model_->item(row)->text();
  return lines;
}

bool SearchChooseField::suggestionsShown() const { return completer_->popup()->isVisible(); }

void SearchChooseField::chooseShown(int index) {
  if (index < 0 || index >= static_cast<int>(shown_.size())) return;
  const Suggestion suggestion = shown_[static_cast<std::size_t>(index)];
  completer_->popup()->hide();
  // The completer wrote the suggestion into the field; the field starts empty again.
  QPointer<QLineEdit> edit(edit_);
  QTimer::singleShot(0, edit_, [edit] {
    if (edit) edit->clear();
  });
  edit_->clear();
  ++generation_;
  const bool hadKeys = edit_->hasFocus();
  choosing_ = true;
  if (chosen_) chosen_(suggestion);
  choosing_ = false;
  // An owner that takes the field away with the choice (a section closing
  // its search) leaves the keys to go on as from any field filled.
  if (hadKeys && !isVisible()) handOnAfterChoice();
}

}  // namespace veltrix
