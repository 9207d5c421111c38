/*
 * Serves rows of plain values to a table view and derives their look from the column's kind. The
 * columns are fixed at construction, while setRows replaces all rows at once.
 */
#include "modules/dashboard/dashboard_grid_model.h"

#include "widgets/theme.h"

namespace veltrix {

DashboardGridModel::DashboardGridModel(std::vector<DashboardColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

// The reset makes attached views drop their selection and read everything anew. Each row needs one
// value per column, in column order, since data() checks the column against columns_ and not
// against the row's length.
void DashboardGridModel::setRows(std::vector<Row> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int DashboardGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DashboardGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DashboardGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const DashboardColumn& column = columns_[index.column()];
  const QVariant& value = rows_[index.row()][index.column()];
  // Tested on number columns only, so a text cell is never replaced by the dash. A value that does
  // not convert to a number counts as 0 as well.
  const bool zero = column.isNumber && value.toLongLong() == 0;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return zero ? QVariant(QStringLiteral("-")) : value;
    case Qt::ToolTipRole:
      // Text can be elided in a narrow column, so the tooltip gives it in full.
      return column.isNumber ? QVariant() : value;
    case Qt::TextAlignmentRole:
      return column.isNumber ? int(Qt::AlignCenter) : int(Qt::AlignVCenter | Qt::AlignLeft);
    case Qt::ForegroundRole:
      return zero ? QVariant(GlobalTheme::theme().disabledColor) : QVariant();
    default:
      return {};
  }
}

QVariant DashboardGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return columns_[section].title;
  if (role == Qt::TextAlignmentRole && columns_[section].isNumber) return QVariant(int(Qt::AlignCenter));
  return {};
}

Qt::ItemFlags DashboardGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace veltrix
