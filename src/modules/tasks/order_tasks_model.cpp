#include "modules/tasks/order_tasks_model.h"

#include <unordered_map>

#include "modules/tasks/status_elements.h"

namespace veltrix {

using namespace tasklist;

std::vector<TaskGroup> groupTasks(const std::vector<db::JobSiteTaskExpanded>& rows) {
  std::vector<TaskGroup> groups;
  std::unordered_map<std::int64_t, std::size_t> byAccount;
  for (const auto& row : rows) {
    auto [it, added] = byAccount.try_emplace(row.accountId, groups.size());
    if (added) groups.push_back({row.accountId, row.accountName, row.marketId, row.marketName});
    ++groups[it->second].rowCount;
  }
  const auto offsets = getTaskSectionOffsets(groups);
  for (std::size_t g = 0; g < groups.size(); ++g) groups[g].offset = offsets[g];
  return groups;
}

std::vector<double> getTaskSectionOffsets(const std::vector<TaskGroup>& groups) {
  std::vector<double> offsets;
  offsets.reserve(groups.size());
  double offset = 0;
  for (const auto& group : groups) {
    offsets.push_back(offset);
    offset += group.height();
  }
  return offsets;
}

double taskContentHeight(const std::vector<TaskGroup>& groups, std::size_t rowCount) {
  return double(kGroupHeaderHeight) * double(groups.size()) + double(kRowHeight) * double(rowCount) + kBottomPadding;
}

TaskListModel::TaskListModel(JobSiteTasksController& controller, QObject* parent)
    : QAbstractTableModel(parent), controller_(controller) {}

void TaskListModel::setRows(TaskRows rows) {
  beginResetModel();
  rows_ = std::move(rows);
  groups_ = rows_ ? groupTasks(*rows_) : std::vector<TaskGroup>{};
  lines_.clear();
  taskLines_.assign(taskCount(), -1);
  if (rows_ && !rows_->empty()) {
    // Rows of a group follow in query order, groups in the order of their first row.
    std::unordered_map<std::int64_t, int> groupOf;
    for (int g = 0; g < int(groups_.size()); ++g) groupOf.emplace(groups_[std::size_t(g)].accountId, g);
    std::vector<std::vector<int>> members(groups_.size());
    for (int r = 0; r < int(rows_->size()); ++r) members[std::size_t(groupOf[(*rows_)[std::size_t(r)].accountId])].push_back(r);
    lines_.reserve(rows_->size() + 2 * groups_.size() + 1);
    for (int g = 0; g < int(groups_.size()); ++g) {
      groups_[std::size_t(g)].firstLine = int(lines_.size());
      lines_.push_back({TaskLine::Kind::builderHeader, g, -1});
      lines_.push_back({TaskLine::Kind::columnHeader, g, -1});
      for (int r : members[std::size_t(g)]) {
        taskLines_[std::size_t(r)] = int(lines_.size());
        lines_.push_back({TaskLine::Kind::task, g, r});
      }
    }
    lines_.push_back({TaskLine::Kind::bottomPadding, -1, -1});
  }
  endResetModel();
}

const db::JobSiteTaskExpanded* TaskListModel::taskAt(int line) const {
  if (line < 0 || line >= int(lines_.size()) || lines_[std::size_t(line)].kind != TaskLine::Kind::task) return nullptr;
  return &(*rows_)[std::size_t(lines_[std::size_t(line)].row)];
}

int TaskListModel::lineOfTask(std::int64_t taskId) const {
  if (!rows_) return -1;
  for (std::size_t r = 0; r < rows_->size(); ++r) {
    if ((*rows_)[r].jobSiteTaskId == taskId) return taskLines_[r];
  }
  return -1;
}

void TaskListModel::taskChanged(std::int64_t taskId) {
  const int line = lineOfTask(taskId);
  if (line >= 0) Q_EMIT dataChanged(index(line, completed), index(line, completed));
}

TaskListModel::CompletedCell TaskListModel::completedCell(const db::JobSiteTaskExpanded& task, bool* checked) const {
  const auto controller = controller_.findRowController(task.jobSiteTaskId);
  const bool complete = controller ? controller->isComplete.get() : task.taskCompletedAt.has_value();
  if (checked) *checked = complete;
  if (complete && task.taskCompletedAt) return CompletedCell::date;
  return controller && controller->isSaving.get() ? CompletedCell::saving : CompletedCell::checkbox;
}

QString TaskListModel::columnTitle(int column) {
  static const QStringList titles = {QStringLiteral("Identifier"),   QStringLiteral("Community"),
                                     QStringLiteral("Task"),         QStringLiteral("Status"),
                                     QStringLiteral("Task Created"), QStringLiteral("Task Completed")};
  return titles.value(column);
}

int TaskListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

int TaskListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QString TaskListModel::cellText(const TaskLine& line, int column) const {
  switch (line.kind) {
    case TaskLine::Kind::builderHeader: {
      if (column != 0) return {};
      const TaskGroup& group = groups_[std::size_t(line.group)];
      return group.accountName + QStringLiteral(", ") + group.marketName;
    }
    case TaskLine::Kind::columnHeader: return columnTitle(column);
    case TaskLine::Kind::bottomPadding: return {};
    case TaskLine::Kind::task: break;
  }
  const auto& task = (*rows_)[std::size_t(line.row)];
  switch (column) {
    case identifier: return task.jobAddress ? task.identifier + QStringLiteral(" ") + *task.jobAddress : task.identifier;
    case community: return task.communityName;
    case tasklist::task: return task.taskName;
    case status: {
      const StatusElements elements = taskStatusElements(task);
      return elements.hasStatus() ? elements.stageLabel + QStringLiteral(": ") + elements.valueString()
                                  : elements.stageLabel;
    }
    case created: return displayTaskDate(task.createdAt);
    case completed: {
      bool checked = false;
      switch (completedCell(task, &checked)) {
        case CompletedCell::date: return QStringLiteral("Completed ") + displayTaskDate(*task.taskCompletedAt);
        case CompletedCell::saving: return QStringLiteral("Saving");
        case CompletedCell::checkbox: return checked ? QStringLiteral("Complete") : QStringLiteral("Not complete");
      }
    }
    default: return {};
  }
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(lines_.size())) return {};
  const TaskLine& line = lines_[std::size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return cellText(line, index.column());
    case Qt::CheckStateRole: {
      if (line.kind != TaskLine::Kind::task || index.column() != completed) return {};
      bool checked = false;
      completedCell((*rows_)[std::size_t(line.row)], &checked);
      return checked ? Qt::Checked : Qt::Unchecked;
    }
    default: return {};
  }
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)) {
    return columnTitle(section);
  }
  return {};
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const TaskLine& line = lines_[std::size_t(index.row())];
  if (line.kind == TaskLine::Kind::bottomPadding) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace veltrix
