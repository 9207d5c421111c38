#pragma once
// The order-tasks list as one table: per builder a header line, a column
// header line and the builder's task rows, then the space after the last
// group. Group offsets come from fixed heights, so the sticky header and the
// scroll positions need no measuring.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "modules/tasks/order_tasks_controller.h"
#include "widgets/stepped_rows_model.h"

namespace veltrix {

namespace tasklist {
inline constexpr int kBuilderHeaderHeight = 62;
inline constexpr int kColumnHeaderHeight = 50;
inline constexpr int kGroupHeaderHeight = kBuilderHeaderHeight + kColumnHeaderHeight;
inline constexpr int kRowHeight = 40;
// The space after the last group.
inline constexpr int kBottomPadding = 40;
// Left of the tables: the padding, then the coloured bar.
inline constexpr int kLeftPadding = 16;
inline constexpr int kColumnCount = 6;
enum Column { identifier, community, task, status, created, completed };
}  // namespace tasklist

struct TaskGroup {
  std::int64_t accountId = 0;
  QString accountName;
  std::int64_t marketId = 0;
  QString marketName;
  int firstLine = 0;  // the builder header line
  int rowCount = 0;
  double offset = 0;  // from the top of the list
  double height() const { return tasklist::kGroupHeaderHeight + tasklist::kRowHeight * rowCount; }
};

struct TaskLine {
  enum class Kind : std::uint8_t { builderHeader, columnHeader, task, bottomPadding };
  Kind kind;
  int group;
  int row;  // index into the rows, for tasks
};

// Groups rows by builder in the order of their first row; each group starts
// 112 + 40 x (rows of the group before) below the one before.
std::vector<TaskGroup> groupTasks(const std::vector<db::JobSiteTaskExpanded>& rows);

// The lines of a list: its groups, then per group a header line, a column
// header line and the group's rows in query order, then the closing space.
// Worked out off the UI thread for a whole list.
struct TaskListLayout {
  std::vector<TaskGroup> groups;
  std::vector<TaskLine> lines;
  std::vector<int> taskLines;                       // row index -> line
  std::unordered_map<std::int64_t, int> rowOfTask;  // task id -> row index
};
TaskListLayout layoutTasks(const std::vector<db::JobSiteTaskExpanded>& rows);
// How many lines of a list start above `offset` from its top, the line
// there included.
int taskLinesAbove(const TaskListLayout& layout, double offset);
// Every group's vertical offset.
std::vector<double> getTaskSectionOffsets(const std::vector<TaskGroup>& groups);
// The height of everything: 112 per group, 40 per row and the bottom space.
double taskContentHeight(const std::vector<TaskGroup>& groups, std::size_t rowCount);

class TaskListModel : public SteppedRowsModel {
  Q_OBJECT
 public:
  explicit TaskListModel(JobSiteTasksController& controller, QObject* parent = nullptr);
  // The rows and lines shown go off the UI thread: a page that leaves does not wait for them.
  ~TaskListModel() override;

  // Shows the rows in the given lines, or in lines worked out here when none
  // are given. The lines go into the table in steps; at once go those shown
  // before (they stay, taking the new values), `linesAtOnce` and the first step.
  void setRows(TaskRows rows, std::shared_ptr<const TaskListLayout> layout = nullptr, int linesAtOnce = 0);
  const std::vector<TaskGroup>& groups() const { return layout_->groups; }
  // Every line of the list, those not yet in the table too.
  const std::vector<TaskLine>& lines() const { return layout_->lines; }
  const TaskListLayout& layout() const { return *layout_; }
  // The task of a line in the table, or null.
  const db::JobSiteTaskExpanded* taskAt(int line) const;
  std::size_t taskCount() const { return rows_ ? rows_->size() : 0; }
  // The line of a task in the table, or -1.
  int lineOfTask(std::int64_t taskId) const;
  // Repaints a task's row after its controller changed.
  void taskChanged(std::int64_t taskId);

  // Whether the completed cell shows a date with the cross (else the check
  // box or, while saving, the progress circle).
  enum class CompletedCell { checkbox, saving, date };
  CompletedCell completedCell(const db::JobSiteTaskExpanded& task, bool* checked = nullptr) const;

  static QString columnTitle(int column);

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QString cellText(const TaskLine& line, int column) const;

  JobSiteTasksController& controller_;
  TaskRows rows_;
  std::shared_ptr<const TaskListLayout> layout_ = std::make_shared<const TaskListLayout>();
};

}  // namespace veltrix
