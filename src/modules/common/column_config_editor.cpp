/*
 * Edits a LotGridConfigNotifier through a Qt table. Ticks, drags, Ctrl+arrow keys and the restore
 * button end in calls on the notifier; the model keeps no copy of the columns and reads them from
 * it on demand. The notifier's changed signal then comes back to reset the model and to let the
 * widget choose between the table and the error text. A reset drops the view's current cell, so
 * the widget saves its position before and puts it back after.
 */
#include "modules/common/column_config_editor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

#include "core/async.h"
#include "core/logging.h"
#include "core/settings_store.h"
#include "helpers/storage_extensions.h"
#include "modules/common/column_definitions.h"
#include "widgets/colors.h"
#include "widgets/keyboard.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
// Names the drag payload, which is the dragged row's number as decimal text. mimeData() writes it
// and dropMimeData() accepts no other format.
const QString kRowMime = QStringLiteral("application/x-veltrix-column-row");
constexpr int kRowHeight = 40;
// Space between a row's ends and its inner box (and the title).
constexpr int kRowInset = 16;

// A key without a definition is shown as it is, so a configuration that holds an unknown column
// still lists a row for it.
QString titleOf(const QString& key) {
  const ColumnDefinition* d = columnDefinition(key);
  return d ? d->title : key;
}

// Draws a row's inner box (its background, when it has one) inset from the
// row's ends, and its title off the left end; the check boxes keep their
// cells so clicks land where they are drawn.
class ColumnRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The box is painted cell by cell. Only the first cell's left edge and the last cell's right
  // edge move in by the inset, so the pieces between them meet and look like one box across the
  // row.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool first = index.column() == 0;
    const bool last = index.column() == index.model()->columnCount() - 1;
    const QVariant box = index.data(Qt::BackgroundRole);
    if (box.canConvert<QColor>()) {
      painter->fillRect(option.rect.adjusted(first ? kRowInset : 0, 0, last ? -kRowInset : 0, 0), box.value<QColor>());
    }
    QStyleOptionViewItem inner(option);
    if (first) inner.rect.adjust(kRowInset, 0, 0, 0);
    QStyledItemDelegate::paint(painter, inner, index);
  }

 protected:
  // The base paint() fills in its own copy of the option through this method, and would otherwise
  // fill the whole cell with the background role and cover the inset.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->backgroundBrush = Qt::NoBrush;  // drawn inset by paint()
  }
};
}  // namespace

// --- table model

ColumnConfigModel::ColumnConfigModel(LotGridConfigNotifier& notifier, QObject* parent)
    : QAbstractTableModel(parent), notifier_(notifier) {
  // Every change is passed on as a full reset, because one notifier signal stands for edits of
  // flags, order and the whole configuration alike.
  connect(&notifier_, &LotGridConfigNotifier::changed, this, [this] {
    beginResetModel();
    endResetModel();
  });
}

int ColumnConfigModel::rowCount(const QModelIndex& parent) const {
  // With no configuration there are no rows and so no valid index. The methods below rely on this
  // when they read config() after checking only the index.
  return parent.isValid() || !notifier_.config() ? 0 : int(notifier_.config()->columns().size());
}

int ColumnConfigModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : (notifier_.isDivisionMode() ? 3 : 2);
}

QVariant ColumnConfigModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto& c = notifier_.config()->columns()[std::size_t(index.row())];
  // A flag that is absent counts as true, here and in flags().
  const bool enabled = c.isEnabled().value_or(true);
  const bool visible = c.isVisible().value_or(true);
  // A hidden column's row is boxed in the plain card colour on the table's lighter one.
  if (role == Qt::BackgroundRole) return visible ? QVariant() : QVariant(GlobalTheme::theme().cardColor);
  if (index.column() == 0) {
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return titleOf(c.key());
    if (role == Qt::ForegroundRole && !visible) return withOpacity(GlobalTheme::theme().bodyTextColor, 0.8);
    return {};
  }
  // Outside division mode availableColumn() is -1 and matches no cell, so the single check box
  // column shows visibility.
  const bool checked = index.column() == availableColumn() ? enabled : visible;
  if (role == Qt::CheckStateRole) return checked ? Qt::Checked : Qt::Unchecked;
  if (role == Qt::AccessibleTextRole) {
    // Gives a check box cell a spoken text such as "Visible on" or "Available off", since it has
    // no display text of its own.
    return QStringLiteral("%1 %2").arg(headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString(),
                                       checked ? QStringLiteral("on") : QStringLiteral("off"));
  }
  return {};
}

// Only hands the new state to the notifier. No dataChanged is emitted here: the view is refreshed
// by the reset that follows the notifier's changed signal.
bool ColumnConfigModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || index.column() == 0) return false;
  const QString key = notifier_.config()->columns()[std::size_t(index.row())].key();
  const bool on = value.toInt() == Qt::Checked;
  if (index.column() == availableColumn()) notifier_.setEnabled(key, on);
  else notifier_.setVisible(key, on);
  return true;
}

QVariant ColumnConfigModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 0) return QStringLiteral("Column");
  if (section == availableColumn()) return QStringLiteral("Available");
  return QStringLiteral("Visible");
}

Qt::ItemFlags ColumnConfigModel::flags(const QModelIndex& index) const {
  // Only the invalid index, the space between and below rows, takes drops. Rows lack the drop
  // flag, so a dragged row lands between two others and not on one.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  if (index.column() == 0) return f;
  const auto& c = notifier_.config()->columns()[std::size_t(index.row())];
  // "Visible" changes only while the column is available.
  if (index.column() == visibleColumn() && !c.isEnabled().value_or(true))
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  return f | Qt::ItemIsUserCheckable;
}

QStringList ColumnConfigModel::mimeTypes() const { return {kRowMime}; }

QMimeData* ColumnConfigModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  // Selection is by single whole rows, so the dragged indexes share one row and the first is
  // enough.
  data->setData(kRowMime, QByteArray::number(indexes.front().row()));
  return data;
}

bool ColumnConfigModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) {
  if (!data || !data->hasFormat(kRowMime)) return false;
  const int from = data->data(kRowMime).toInt();
  // The target is a gap counted while the dragged row is still in place: 0 is above the first row
  // and rowCount() is below the last. Qt passes row -1 when the drop is not between rows, and with
  // an invalid parent that means the end.
  int to = row >= 0 ? row : (parent.isValid() ? parent.row() : rowCount());
  notifier_.reorder(from, to);
  return false;  // the notifier already moved the row
}

// --- editor

ColumnConfigurationWidget::ColumnConfigurationWidget(LotGridConfigNotifier& notifier, QWidget* parent)
    : QWidget(parent), notifier_(notifier) {
  setObjectName(QStringLiteral("columnConfiguration"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* intro = new QHBoxLayout;
  auto* text =
      new QLabel(QStringLiteral("Configure available columns and set their default order and visibility."), this);
  text->setWordWrap(true);
  intro->addWidget(text, 1);
  intro->addSpacing(32);
  auto* restore = new QPushButton(QStringLiteral("Restore Default"), this);
  restore->setObjectName(QStringLiteral("restoreDefaultColumns"));
  intro->addWidget(restore);
  column->addSpacing(8);
  column->addLayout(intro);
  column->addSpacing(24);
  error_ = new QLabel(this);
  error_->hide();
  column->addWidget(error_);
  // The model connects to changed in its constructor, ahead of the refresh connection below, so by
  // the time refresh() runs the rows have already been reset.
  model_ = new ColumnConfigModel(notifier_, this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("columnConfigTable"));
  table_->setAccessibleName(QStringLiteral("Lot grid columns"));
  table_->setModel(model_);
  table_->setItemDelegate(new ColumnRowDelegate(table_));
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setDragEnabled(true);
  table_->setAcceptDrops(true);
  table_->setDropIndicatorShown(true);
  table_->setDragDropMode(QAbstractItemView::InternalMove);
  // Without overwrite mode the view offers the gaps between rows as drop places, which matches the
  // gap number that dropMimeData() expects.
  table_->setDragDropOverwriteMode(false);
  table_->setToolTip(QStringLiteral("Drag a row, or press Ctrl+Up or Ctrl+Down, to move a column"));
  // The filter sees Ctrl+Up and Ctrl+Down before the table does, which would otherwise use them to
  // move the current cell.
  table_->installEventFilter(this);
  // Tab leaves the table; the arrows move between its cells.
  table_->setTabKeyNavigation(false);
  keepItemFocusWithView(table_);
  // Must follow setModel(): the view connects its own reset handler there, and slots run in the
  // order of connection, so the view clears the current cell first and the kept one is set
  // afterwards.
  keepCurrentCell();
  column->addWidget(table_, 1);
  connect(restore, &QPushButton::clicked, &notifier_, &LotGridConfigNotifier::reset);
  connect(&notifier_, &LotGridConfigNotifier::changed, this, &ColumnConfigurationWidget::refresh);
  // Shows the state the notifier is already in; the connection above reports only later changes.
  refresh();
}

void ColumnConfigurationWidget::keepCurrentCell() {
  // A change resets the model; the keyboard stays on the cell it was on, so
  // Space toggles the same box again.
  auto kept = std::make_shared<QPoint>(-1, -1);
  // The position is kept as plain column and row numbers, since a model index does not survive a
  // reset. Both lambdas share it through the pointer.
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this, kept] {
    const QModelIndex current = table_->currentIndex();
    *kept = current.isValid() ? QPoint(current.column(), current.row()) : QPoint(-1, -1);
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this, kept] {
    // index() gives an invalid index for -1 or for a row that is gone after the change, and then
    // no cell is made current.
    const QModelIndex cell = model_->index(kept->y(), kept->x());
    if (cell.isValid()) table_->setCurrentIndex(cell);
  });
}

// An error takes the table's place only while there is no configuration; with one loaded the table
// stays and the error is hidden. With neither, both are hidden.
void ColumnConfigurationWidget::refresh() {
  if (notifier_.error() && !notifier_.config()) {
    error_->setText(QStringLiteral("Error: ") + *notifier_.error());
    error_->show();
    table_->hide();
    return;
  }
  error_->hide();
  table_->setVisible(notifier_.config().has_value());
}

bool ColumnConfigurationWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex current = table_->currentIndex();
    if ((key->modifiers() & Qt::ControlModifier) && current.isValid() &&
        (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      const int from = current.row();
      // Like a drop, the target is a gap counted before the row is taken out. From row 2, Up asks
      // for gap 1 and lands on row 1, while Down asks for gap 4 and lands on row 3, since gap 3 is
      // the row's own lower edge.
      const int to = key->key() == Qt::Key_Up ? from - 1 : from + 2;
      // At either end the key is swallowed without a move. In a table of 4 rows, Down on row 3
      // gives 5, which is above 4, and Up on row 0 gives -1.
      if (to < 0 || to > model_->rowCount()) return true;
      notifier_.reorder(from, to);
      const int landed = key->key() == Qt::Key_Up ? from - 1 : from + 1;
      // Comes after the reorder because the reset puts the current cell back at its old row
      // number; this moves it along with the column, so the keys can be pressed repeatedly.
      table_->setCurrentIndex(model_->index(landed, current.column()));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

LotGridColumnConfigView::LotGridColumnConfigView(LotGridConfigNotifier* notifier, QWidget* parent)
    : QWidget(parent), notifier_(notifier) {
  setObjectName(QStringLiteral("lotGridColumnConfigView"));
  // The notifier must not be null. As a child of the page it is deleted with it, so the caller
  // must not delete it as well.
  notifier_->setParent(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  editor_ = new ColumnConfigurationWidget(*notifier_, this);
  column->addWidget(editor_);
}

}  // namespace veltrix
