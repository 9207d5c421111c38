#pragma once
// The read-only data grid of list pages (communities, builders, markets,
// users, dashboard tables).
//
// How to use it: describe the columns once (`DataGridColumn`: field, title,
// text or number, width, and optional display, tooltip and colour rules),
// make a `DataGrid` with them, and give it rows (`DataGridRow`: a value per
// field plus the row's own record in `ref`). Until rows arrive it shows
// "Loading data..."; no rows show the empty message; `showError` shows the
// empty message too (a failed read never leaves the loading text behind).
// Number columns are centred and sort as numbers; a click on a header sorts.
// A click on a cell (or Enter on the current cell) emits `cellActivated`
// with the row's record and the column's field. `loadOnce` runs a database
// query and fills the grid.

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "controllers/data_grid_columns.h"
#include "core/async.h"
#include "database/query.h"
#include "widgets/data_grid_style.h"

class QSortFilterProxyModel;
class QStackedWidget;
class QTableView;

namespace veltrix {

class DataGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The role that sorts: numbers as numbers, texts without regard to case.
  static constexpr int kSortRole = Qt::UserRole + 1;

  explicit DataGridModel(std::vector<DataGridColumn> columns, QObject* parent = nullptr);
  void setRows(std::vector<DataGridRow> rows);
  const DataGridRow& rowAt(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  const std::vector<DataGridColumn>& columns() const { return columns_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<DataGridColumn> columns_;
  std::vector<DataGridRow> rows_;
};

class DataGrid : public QWidget {
  Q_OBJECT

 public:
  DataGrid(std::vector<DataGridColumn> columns, char32_t emptyIcon, QString emptyMessage, QWidget* parent = nullptr);

  void setRows(std::vector<DataGridRow> rows);
  void showError();
  bool isLoading() const;
  bool isEmptyShown() const;
  int rowCount() const;
  QTableView* view() const { return view_; }
  DataGridModel* model() const { return model_; }
  // The displayed text of a cell, in the order shown (sorting applied).
  QString shownText(int row, const QString& field) const;
  // As a click on that cell.
  void activate(int row, const QString& field);

  // Runs the query once and shows its rows; a failed read shows the empty message.
  template <typename T>
  void loadOnce(db::Query<T> query, std::function<std::vector<DataGridRow>(const std::vector<T>&)> toRows);

 Q_SIGNALS:
  void cellActivated(const QVariant& ref, const QString& field);
  void rowsLoaded(int count);

 private:
  void activateIndex(const QModelIndex& proxyIndex);
  int columnOf(const QString& field) const;
  void showPart(QWidget* part);

  DataGridModel* model_;
  QSortFilterProxyModel* proxy_;
  QTableView* view_;
  QStackedWidget* stack_;
  QWidget* loading_;
  QWidget* empty_;
};

namespace detail {
void logGridFailure(std::exception_ptr error);
}

template <typename T>
void DataGrid::loadOnce(db::Query<T> query, std::function<std::vector<DataGridRow>(const std::vector<T>&)> toRows) {
  QPointer<DataGrid> self(this);
  auto run = [](QPointer<DataGrid> grid, db::Query<T> q,
                std::function<std::vector<DataGridRow>(const std::vector<T>&)> convert) -> QCoro::Task<> {
    try {
      auto reading = q.get();
      const std::vector<T> rows = co_await std::move(reading);
      if (grid) grid->setRows(convert(rows));
    } catch (...) {
      detail::logGridFailure(std::current_exception());
      if (grid) grid->showError();
    }
  };
  spawn(run(self, std::move(query), std::move(toRows)));
}

}  // namespace veltrix
