#pragma once
// The lot's tasks at the end of its information card: one line per task in
// the order the database gives them, its name, whether and when it was
// completed ("Pending", or the local date) and by whom. Follows the task
// and user tables; shows "Loading data..." until the first list and
// nothing at all for a lot without tasks.

#include <QWidget>

#include <memory>

#include "core/observable.h"

class QStackedWidget;
class QStandardItemModel;
class QTableView;

namespace veltrix {

class LotDetailController;

class TaskSection : public QWidget {
  Q_OBJECT
 public:
  explicit TaskSection(const LotDetailController& controller, QWidget* parent = nullptr);

  enum Column { nameColumn, completedColumn, byColumn, columnCount };
  QTableView* table() const { return table_; }
  bool isLoading() const;
  int rowCount() const;
  // The three texts of a row: name, completion ("Pending" or the date), who.
  QStringList rowTexts(int row) const;

 private:
  void fill(const std::vector<struct db_task_row_tag>&) = delete;

  QStackedWidget* stack_;
  QWidget* loading_;
  QTableView* table_;
  QStandardItemModel* model_;
  Subscription subscription_;
};

}  // namespace veltrix
