/*
 * Shows rows in a sortable table, inside a stack that swaps between a loading part, an empty part
 * and the table. Rows go into DataGridModel, which finds a cell's value by its column's field. A
 * sort proxy stands between the model and the view, so a row number from the view must be mapped
 * back before it names a row of the model. Clicks and Enter meet in activateIndex, which does that
 * mapping and emits the row's record. setRows and showError replace the model's rows first, then
 * choose the part shown, then emit rowsLoaded.
 */
#include "widgets/data_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/failure_log.h"
#include "widgets/dialog_flow.h"
#include "widgets/keyboard.h"
#include "widgets/section_placeholders.h"

namespace veltrix {

namespace {

QString defaultDisplay(const QVariant& value) { return value.toString(); }

// Enter on the current cell acts as a click on it.
class EnterActivates : public QObject {
 public:
  EnterActivates(std::function<void()> activate, QObject* parent) : QObject(parent), activate_(std::move(activate)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        activate_();
        // Returning true ends the event here, so the view's own key handling does not run for
        // Enter.
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> activate_;
};

}  // namespace

namespace detail {
void logGridFailure(std::exception_ptr error) { logFailure(logWidgets, "Grid rows could not be read", error); }
}  // namespace detail

DataGridModel::DataGridModel(std::vector<DataGridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

void DataGridModel::setRows(std::vector<DataGridRow> rows) {
  // The reset makes the proxy and the view drop what they hold about the old rows, so an index
  // taken before this call must not be used after it.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int DataGridModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children: giving the row total there would make
  // the table look like a tree.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const DataGridColumn& column = columns_.at(static_cast<std::size_t>(index.column()));
  const QVariant value = rows_.at(static_cast<std::size_t>(index.row())).cells.value(column.field);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return column.display ? column.display(value) : defaultDisplay(value);
    case Qt::ToolTipRole:
      return column.toolTip ? QVariant(column.toolTip(value)) : QVariant();
    case Qt::ForegroundRole:
      if (column.foreground) {
        const QColor color = column.foreground(value);
        // An invalid colour means the rule has no opinion on this value; the empty answer below
        // leaves the view its usual text colour.
        if (color.isValid()) return color;
      }
      return {};
    case Qt::FontRole:
      if (column.link) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    case Qt::TextAlignmentRole:
      return column.kind == DataGridKind::number ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case kSortRole:
      // Numbers compare as integers, so 9 comes before 10, where as text "10" would come first.
      // Lower-casing puts "apple" before "Banana", though "B" has the smaller character code.
      return column.kind == DataGridKind::number ? QVariant(value.toLongLong()) : QVariant(value.toString().toLower());
    default:
      return {};
  }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return columns_.at(static_cast<std::size_t>(section)).title;
  return {};
}

DataGrid::DataGrid(std::vector<DataGridColumn> columns, char32_t emptyIcon, QString emptyMessage, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_);
  loading_ = buildSectionLoading(stack_);
  empty_ = buildSectionEmpty(stack_, emptyIcon, emptyMessage);
  model_ = new DataGridModel(std::move(columns), this);
  proxy_ = new QSortFilterProxyModel(this);
  proxy_->setSourceModel(model_);
  proxy_->setSortRole(DataGridModel::kSortRole);
  view_ = new QTableView(stack_);
  view_->setObjectName(QStringLiteral("dataGrid"));
  view_->setModel(proxy_);
  setUpKeyboardTable(view_, QAbstractItemView::SingleSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectItems);
  view_->setSortingEnabled(true);
  view_->horizontalHeader()->setSortIndicatorShown(true);
  // Enabling sorting sorts at once by the header's current column. Column -1 takes that back, so
  // rows keep the order given to setRows until a header is clicked.
  view_->sortByColumn(-1, Qt::AscendingOrder);
  // Without tracking, the view emits entered only while a mouse button is held, and the link
  // cursor would not follow the pointer.
  view_->setMouseTracking(true);
  // With autoSize false the columns become Interactive, so this comes before the widths below and
  // lets them hold; stretched columns would ignore them.
  applyDataGridConfig(view_, dataGridConfig(this, false, dataGridStyleDefault(this)));
  const auto& described = model_->columns();
  for (int i = 0; i < static_cast<int>(described.size()); ++i) {
    const DataGridColumn& c = described[static_cast<std::size_t>(i)];
    if (c.hidden) view_->setColumnHidden(i, true);
    // A width of 0 keeps the header's default. Otherwise minWidth is the floor: width 80 with
    // minWidth 120 gives 120.
    if (c.width > 0) view_->setColumnWidth(i, std::max(c.width, c.minWidth));
  }
  view_->horizontalHeader()->setStretchLastSection(true);
  stack_->addWidget(loading_);
  stack_->addWidget(empty_);
  stack_->addWidget(view_);
  showPart(loading_);

  connect(view_, &QTableView::clicked, this, &DataGrid::activateIndex);
  // The current cell is read when the key arrives, not when the filter is made. With no current
  // cell the index is invalid and activateIndex ignores it.
  view_->installEventFilter(new EnterActivates([this] { activateIndex(view_->currentIndex()); }, this));
  connect(view_, &QTableView::entered, this, [this](const QModelIndex& index) {
    // Sorting moves rows but not columns, so the proxy's column number fits the model without
    // mapping.
    const bool link = index.isValid() && model_->columns().at(static_cast<std::size_t>(index.column())).link;
    view_->viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
  });
}

void DataGrid::setRows(std::vector<DataGridRow> rows) {
  // Counted first, because the move below hands the rows away.
  const int count = static_cast<int>(rows.size());
  model_->setRows(std::move(rows));
  showPart(count == 0 ? empty_ : static_cast<QWidget*>(view_));
  Q_EMIT rowsLoaded(count);
}

void DataGrid::showError() {
  model_->setRows({});
  showPart(empty_);
  Q_EMIT rowsLoaded(0);
}

void DataGrid::showPart(QWidget* part) {
  // hasFocus follows the focus proxy and the swap may hide the focused part, so the answer is
  // taken before either changes.
  const bool focused = hasFocus();
  stack_->setCurrentWidget(part);
  // The focus passes to the table only while it shows: Tab would give it to
  // a hidden table, which cannot take it, and stay where it was.
  setFocusProxy(part == view_ ? view_ : nullptr);
  if (focused && part == view_) view_->setFocus(Qt::OtherFocusReason);
}

bool DataGrid::isLoading() const { return stack_->currentWidget() == loading_; }
bool DataGrid::isEmptyShown() const { return stack_->currentWidget() == empty_; }
int DataGrid::rowCount() const { return model_->rowCount(); }

int DataGrid::columnOf(const QString& field) const {
  const auto& columns = model_->columns();
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    if (columns[static_cast<std::size_t>(i)].field == field) return i;
  }
  // An index built with column -1 is invalid, so for an unknown field shownText gives an empty
  // string and activate does nothing.
  return -1;
}

QString DataGrid::shownText(int row, const QString& field) const {
  return proxy_->index(row, columnOf(field)).data(Qt::DisplayRole).toString();
}

void DataGrid::activate(int row, const QString& field) { activateIndex(proxy_->index(row, columnOf(field))); }

void DataGrid::activateIndex(const QModelIndex& proxyIndex) {
  if (!proxyIndex.isValid()) return;
  // The proxy's row is the place on screen: after sorting, shown row 0 may be row 2 of the model,
  // and rowAt needs the 2.
  const QModelIndex source = proxy_->mapToSource(proxyIndex);
  const auto& column = model_->columns().at(static_cast<std::size_t>(source.column()));
  Q_EMIT cellActivated(model_->rowAt(source.row()).ref, column.field);
}

}  // namespace veltrix
