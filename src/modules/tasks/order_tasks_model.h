#pragma once
// The order-tasks list as one table: per builder a header line, a column
// header line and the builder's task rows, then the space after the last
// group. Group offsets come from fixed heights, so the sticky header and the
// scroll positions need no measuring.

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

#include "modules/tasks/order_tasks_controller.h"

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
// Every group's vertical offset.
std::vector<double> getTaskSectionOffsets(const std::vector<TaskGroup>& groups);
// The height of everything: 112 per group, 40 per row and the bottom space.
double taskContentHeight(const std::vector<TaskGroup>& groups, std::size_t rowCount);

class TaskListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TaskListModel(JobSiteTasksController& controller, QObject* parent = nullptr);

  void setRows(TaskRows rows);
  const std::vector<TaskGroup>& groups() const { return groups_; }
  const std::vector<TaskLine>& lines() const { return lines_; }
  const db::JobSiteTaskExpanded* taskAt(int line) const;
  std::size_t taskCount() const { return rows_ ? rows_->size() : 0; }
  // The line of a task, or -1.
  int lineOfTask(std::int64_t taskId) const;
  // Repaints a task's row after its controller changed.
  void taskChanged(std::int64_t taskId);

  // Whether the completed cell shows a date with the cross (else the check
  // box or, while saving, the progress circle).
  enum class CompletedCell { checkbox, saving, date };
  CompletedCell completedCell(const db::JobSiteTaskExpanded& task, bool* checked = nullptr) const;

  static QString columnTitle(int column);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QString cellText(const TaskLine& line, int column) const;

  JobSiteTasksController& controller_;
  TaskRows rows_;
  std::vector<TaskGroup> groups_;
  std::vector<TaskLine> lines_;
  std::vector<int> taskLines_;  // row index -> line
};

}  // namespace veltrix
