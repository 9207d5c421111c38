#pragma once
// The order-tasks page: the header with the filter chips and the filter
// button over the list of the tasks grouped by builder.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;

namespace veltrix {

class JobSiteTasksController;
class TaskListModel;
class TaskTable;

class JobSiteTasksView : public QWidget {
  Q_OBJECT
 public:
  explicit JobSiteTasksView(std::shared_ptr<JobSiteTasksController> controller, QWidget* parent = nullptr);
  ~JobSiteTasksView() override;

  TaskTable* table() const { return table_; }
  TaskListModel* model() const { return model_; }
  QWidget* chipsBar() const { return chips_; }
  // Shown until the whole list is in the table.
  QLabel* loadingMoreSign() const { return loadingMore_; }
  bool isLoadingShown() const;
  bool isEmptyShown() const;

 private:
  QWidget* jobSiteTasksHeader();
  QWidget* buildJobSiteTasksBody();
  void bindController();
  void rebuildChips();
  void showTasks();
  void showLoadingMore();
  void applyPendingOffset();
  // Puts the cursor back on the task it was on, once the task's line is in the table.
  void applyPendingCurrent();

  std::shared_ptr<JobSiteTasksController> controller_;
  QWidget* chips_ = nullptr;
  QLabel* loadingMore_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* empty_ = nullptr;
  TaskListModel* model_ = nullptr;
  TaskTable* table_ = nullptr;
  bool firstList_ = true;
  // An offset to restore once the list is tall enough to take it.
  std::optional<double> pendingOffset_;
  // The task the cursor was on when a new list came, and its column.
  struct CurrentCell {
    std::int64_t taskId = 0;
    int column = 0;
  };
  std::optional<CurrentCell> pendingCurrent_;
};

}  // namespace veltrix
