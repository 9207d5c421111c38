/*
 * Keeps three pages in one stack (loading, empty and list) and rebuilds the rows as query results
 * arrive. The fill function passed to `watch` clears the model and appends items, each paired with
 * a row widget; `finishRows` then picks the page and fixes the stack's height, so it has to run
 * after the last `addRow`. A failed read goes to `showReadFailure` instead. A row's number is its
 * place in the model, shared by the signals and the row accessors, and is good until the next fill
 * clears the rows.
 */
#include "widgets/watched_list_card.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/failure_log.h"
#include "widgets/card_section.h"
#include "widgets/colors.h"
#include "widgets/dialog_flow.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/row_widget_list.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kIconColumn = 40;
constexpr int kRowTextPixels = 14;
constexpr int kRowHeight = 44;
// The caller's own value for a row: `addRow` stores it under this role and `rowData` reads it
// back.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kPlaceholderHeight = 120;
constexpr int kChipLetters = 14;

// Sits in front of the list's own key handling: with a current row, Return or the keypad's Enter
// becomes one of the card's signals and the event stops here, so the view doesn't act on it as
// well. With no current row, and for other keys, the event goes on to the list.
class EnterActivatesRow : public QObject {
 public:
  explicit EnterActivatesRow(WatchedListCard* card) : QObject(card), card_(card) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      const QModelIndex current = card_->list()->currentIndex();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()) {
        if (card_->enterDoubleClicks()) {
          Q_EMIT card_->rowDoubleClicked(current.row());
        } else {
          Q_EMIT card_->rowActivated(current.row());
        }
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  WatchedListCard* card_;
};

}  // namespace

QWidget* listRow(char32_t icon, const QString& text, const QList<QWidget*>& trailing, int indent, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(indent, 0, 8, 0);
  layout->setSpacing(0);
  layout->addWidget(glyphLabel(icon, lookColors::bodyText, 18, kIconColumn, row));
  // A narrow card cuts a long name with "…"; the row's tooltip keeps it whole.
  auto* label = new ElidingLabel(text, row);
  label->setObjectName(QStringLiteral("rowText"));
  QFont font = label->font();
  font.setPixelSize(kRowTextPixels);
  label->setFont(font);
  label->setCursor(Qt::PointingHandCursor);
  // No stretch of its own: a stretching text is the first to give up all its
  // room in a narrow row; so the name and a trailing text give up alike.
  layout->addWidget(label);
  layout->addStretch(1);
  for (QWidget* widget : trailing) {
    // The control becomes the row's child, so it is deleted with the row.
    widget->setParent(row);
    layout->addWidget(widget, 0, Qt::AlignVCenter);
  }
  row->setMinimumHeight(kRowHeight);
  return row;
}

QToolButton* removeRowButton(const QString& what, QWidget* parent) {
  auto* button = namedToolButton(what, parent);
  button->setObjectName(QStringLiteral("removeRowButton"));
  setGlyphIcon(button, glyphs::close, lookColors::bodyText, 16);
  markRowRemoval(button);
  return button;
}

QWidget* compactChip(const QString& text, QWidget* parent) {
  // A name on a chip (a national builder's) is cut in a narrow row, never holding it wider.
  auto* chip = new ElidingLabel(text, parent);
  chip->setObjectName(QStringLiteral("compactChip"));
  // A role ("Preinspection") stays whole beside a long name; a long name keeps its first letters.
  chip->keepLetters(kChipLetters);
  chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return chip;
}

WatchedListCard::WatchedListCard(const QString& title, QWidget* actions, char32_t emptyIcon,
                                 const QString& emptyMessage, QWidget* parent)
    : QWidget(parent) {
  stack_ = new QStackedWidget;
  loading_ = buildSectionLoading(stack_);
  empty_ = buildSectionEmpty(stack_, emptyIcon, emptyMessage);
  model_ = new QStandardItemModel(this);
  list_ = new RowWidgetList(stack_);
  list_->setObjectName(QStringLiteral("watchedList"));
  list_->setAccessibleName(title);
  list_->setModel(model_);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->installEventFilter(new EnterActivatesRow(this));
  stack_->addWidget(loading_);
  stack_->addWidget(empty_);
  stack_->addWidget(list_);
  stack_->setCurrentWidget(loading_);
  stack_->setFixedHeight(kPlaceholderHeight);
  // `finishRows` makes the stack as tall as its rows, so a bar would have nothing to scroll.
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  card_ = new CardSection(stack_, title, actions, nullptr, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(card_);

  // A double click begins with a plain click, so `rowActivated` comes before `rowDoubleClicked`.
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { Q_EMIT rowActivated(index.row()); });
  connect(list_, &QListView::doubleClicked, this,
          [this](const QModelIndex& index) { Q_EMIT rowDoubleClicked(index.row()); });
}

// The focus moves before the model is cleared, since clearing deletes the row widgets.
// `finishRows` later looks for it on the list to decide whether it must move on.
void WatchedListCard::clearRows() {
  // A row's button that held the focus goes with its row; the list keeps the focus.
  if (list_->isAncestorOf(QApplication::focusWidget())) list_->setFocus(kProgramFocusReason);
  model_->clear();
}

// The item is appended before the widget is attached, because its index is valid only once it is
// in a model. Its height is at least 44 px: a row whose hint is 30 gets 44, one of 60 keeps 60,
// and `finishRows` adds these heights up.
void WatchedListCard::addRow(QWidget* row, const QString& accessibleText, const QVariant& data) {
  auto* item = new QStandardItem;
  item->setData(accessibleText, Qt::AccessibleTextRole);
  item->setData(accessibleText, Qt::ToolTipRole);
  item->setData(data, kDataRole);
  item->setSizeHint(QSize(0, std::max(kRowHeight, row->sizeHint().height())));
  model_->appendRow(item);
  list_->setRowWidget(item->index(), row);
}

void WatchedListCard::finishRows() {
  const int rows = model_->rowCount();
  // Read before the page changes, because hiding the list takes its focus away.
  const bool listHadFocus = list_->hasFocus();
  stack_->setCurrentWidget(rows == 0 ? empty_ : list_);
  // An emptied list hands the focus to the card's next control, not the window's first.
  if (rows == 0 && listHadFocus) {
    if (QWidget* next = firstFocusable(this, stack_)) next->setFocus(kProgramFocusReason);
  }
  // The card grows with its rows; the page scrolls, not the card.
  int height = 0;
  for (int row = 0; row < rows; ++row) height += model_->item(row)->sizeHint().height();
  // Three 44 px rows in a 1 px frame: 132 + 2 * 1 + 2 = 136.
  stack_->setFixedHeight(rows == 0 ? kPlaceholderHeight : height + 2 * list_->frameWidth() + 2);
}

// Rows of an earlier result go too, so `rowCount()` is 0 while the empty page shows.
void WatchedListCard::showReadFailure(std::exception_ptr error) {
  logFailure(logWidgets, "List could not be read", error);
  model_->clear();
  stack_->setCurrentWidget(empty_);
  stack_->setFixedHeight(kPlaceholderHeight);
}

void WatchedListCard::setLoadingMessage(const QString& message) {
  // Depends on the loading page holding a QLabel of exactly this object name.
  loading_->findChild<QLabel*>(QStringLiteral("sectionLoadingMessage"))->setText(message);
}

bool WatchedListCard::isLoading() const { return stack_->currentWidget() == loading_; }
bool WatchedListCard::isEmptyShown() const { return stack_->currentWidget() == empty_; }
int WatchedListCard::rowCount() const { return model_->rowCount(); }
// For an index out of range this gives null, `rowText` an empty string and `rowData` an invalid
// QVariant.
QWidget* WatchedListCard::rowWidget(int index) const { return list_->indexWidget(model_->index(index, 0)); }
QString WatchedListCard::rowText(int index) const {
  return model_->index(index, 0).data(Qt::AccessibleTextRole).toString();
}
QVariant WatchedListCard::rowData(int index) const { return model_->index(index, 0).data(kDataRole); }

}  // namespace veltrix
