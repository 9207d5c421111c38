/*
 * Turns flat query rows into lines grouped by account and serves them to Qt views as a table
 * model. layoutTasks builds the whole list: groupTasks gives it the groups with their offsets,
 * then it adds the lines and the lookups between task id, row and line. TaskListModel holds the
 * rows beside the layout, whose indexes point into those rows, so setRows swaps both together.
 * Lines reach the table in steps, so rowCount() can be smaller than the number of lines, and the
 * lookups check against it first.
 */
#include "modules/tasks/order_tasks_model.h"

#include <algorithm>
#include <unordered_map>

#include "controllers/background.h"
#include "modules/tasks/status_elements.h"
#include "widgets/common_identifier.h"

namespace veltrix {

using namespace tasklist;

std::vector<TaskGroup> groupTasks(const std::vector<db::JobSiteTaskExpanded>& rows) {
  std::vector<TaskGroup> groups;
  std::unordered_map<std::int64_t, std::size_t> byAccount;
  for (const auto& row : rows) {
    // The value offered is the index the new group is about to get, so a known account finds its
    // group and a new one is appended at just that place.
    auto [it, added] = byAccount.try_emplace(row.accountId, groups.size());
    if (added) groups.push_back({row.accountId, row.accountName, row.marketId, row.marketName});
    ++groups[it->second].rowCount;
  }
  // A group's height depends on its rowCount, so the offsets can be worked out only after the last
  // row is counted.
  const auto offsets = getTaskSectionOffsets(groups);
  for (std::size_t g = 0; g < groups.size(); ++g) groups[g].offset = offsets[g];
  return groups;
}

// Finds the last group that starts at or above the offset, then counts the rows begun below its
// headers. With one group at 0 and offset 200, 200 - 112 = 88 and 88 / 40 gives 2, plus 1 makes 3
// rows, so the result is 0 + 2 + 3 = 5. Within the header height both header lines count. An
// offset above the first group gives 1, an empty list 0.
int taskLinesAbove(const TaskListLayout& layout, double offset) {
  const auto& groups = layout.groups;
  auto after = std::upper_bound(groups.begin(), groups.end(), offset,
                                [](double y, const TaskGroup& group) { return y < group.offset; });
  if (after == groups.begin()) return std::min(1, int(layout.lines.size()));
  const TaskGroup& group = *std::prev(after);
  const double intoRows = offset - group.offset - kGroupHeaderHeight;
  const int rows = intoRows < 0 ? 0 : std::min(group.rowCount, int(intoRows / kRowHeight) + 1);
  return std::min(int(layout.lines.size()), group.firstLine + 2 + rows);
}

// Each offset is the sum of the heights before it: after a first group of 3 rows the second starts
// at 112 + 3 x 40 = 232.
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

// For 2 groups and 5 rows this is 224 + 200 + 40 = 464.
double taskContentHeight(const std::vector<TaskGroup>& groups, std::size_t rowCount) {
  return double(kGroupHeaderHeight) * double(groups.size()) + double(kRowHeight) * double(rowCount) + kBottomPadding;
}

TaskListLayout layoutTasks(const std::vector<db::JobSiteTaskExpanded>& rows) {
  TaskListLayout layout;
  layout.groups = groupTasks(rows);
  layout.taskLines.assign(rows.size(), -1);
  // An empty list has no lines at all, not even the bottom padding.
  if (rows.empty()) return layout;
  // Rows of a group follow in query order, groups in the order of their first row.
  std::unordered_map<std::int64_t, int> groupOf;
  for (int g = 0; g < int(layout.groups.size()); ++g) groupOf.emplace(layout.groups[std::size_t(g)].accountId, g);
  std::vector<std::vector<int>> members(layout.groups.size());
  for (int r = 0; r < int(rows.size()); ++r) members[std::size_t(groupOf[rows[std::size_t(r)].accountId])].push_back(r);
  // Two header lines per group and one closing line, so the vector never grows while it is filled.
  layout.lines.reserve(rows.size() + 2 * layout.groups.size() + 1);
  layout.rowOfTask.reserve(rows.size());
  for (int g = 0; g < int(layout.groups.size()); ++g) {
    layout.groups[std::size_t(g)].firstLine = int(layout.lines.size());
    layout.lines.push_back({TaskLine::Kind::builderHeader, g, -1});
    layout.lines.push_back({TaskLine::Kind::columnHeader, g, -1});
    for (int r : members[std::size_t(g)]) {
      layout.taskLines[std::size_t(r)] = int(layout.lines.size());
      layout.lines.push_back({TaskLine::Kind::task, g, r});
    }
  }
  layout.lines.push_back({TaskLine::Kind::bottomPadding, -1, -1});
  // emplace keeps the first entry, so if a task id occurs twice the lookup leads to its first row.
  for (int r = 0; r < int(rows.size()); ++r) layout.rowOfTask.emplace(rows[std::size_t(r)].jobSiteTaskId, r);
  return layout;
}

TaskListModel::TaskListModel(JobSiteTasksController& controller, QObject* parent)
    : SteppedRowsModel(parent), controller_(controller) {}

TaskListModel::~TaskListModel() {
  releaseInBackground(std::move(rows_));
  releaseInBackground(std::move(layout_));
}

// A layout passed in must have been made from these same rows, because its lines are used as
// indexes into them without a further check.
void TaskListModel::setRows(TaskRows rows, std::shared_ptr<const TaskListLayout> layout, int linesAtOnce) {
  if (!layout) layout = std::make_shared<const TaskListLayout>(rows ? layoutTasks(*rows) : TaskListLayout{});
  // Read before the swap below moves the layout away.
  const int total = int(layout->lines.size());
  // The columns never change: the lines shown stay.
  replaceRows(
      total,
      [&] {
        // What was shown may be the last hold on a whole list: it goes off this thread.
        releaseInBackground(std::exchange(rows_, std::move(rows)));
        releaseInBackground(std::exchange(layout_, std::move(layout)));
      },
      true, linesAtOnce);
}

// The bounds are tested before the line is read, and lines not yet in the table count as absent.
const db::JobSiteTaskExpanded* TaskListModel::taskAt(int line) const {
  const auto& lines = layout_->lines;
  if (line < 0 || line >= rowCount() || lines[std::size_t(line)].kind != TaskLine::Kind::task) return nullptr;
  return &(*rows_)[std::size_t(lines[std::size_t(line)].row)];
}

int TaskListModel::lineOfTask(std::int64_t taskId) const {
  const auto it = layout_->rowOfTask.find(taskId);
  const int line = it == layout_->rowOfTask.end() ? -1 : layout_->taskLines[std::size_t(it->second)];
  return line < rowCount() ? line : -1;
}

// Only the completed cell is signalled, as it is the one that depends on the controller; a task
// without a line in the table is ignored.
void TaskListModel::taskChanged(std::int64_t taskId) {
  const int line = lineOfTask(taskId);
  if (line >= 0) Q_EMIT dataChanged(index(line, completed), index(line, completed));
}

// A row's controller, when there is one, overrules the stored date. A task marked complete there
// whose row has no date yet shows a ticked box, or the spinner while it saves. `checked` is filled
// in for every kind of cell.
TaskListModel::CompletedCell TaskListModel::completedCell(const db::JobSiteTaskExpanded& task, bool* checked) const {
  const auto controller = controller_.findRowController(task.jobSiteTaskId);
  const bool complete = controller ? controller->isComplete.get() : task.taskCompletedAt.has_value();
  if (checked) *checked = complete;
  if (complete && task.taskCompletedAt) return CompletedCell::date;
  return controller && controller->isSaving.get() ? CompletedCell::saving : CompletedCell::checkbox;
}

namespace {

// The identifier as its cell draws it: the address follows only where the
// lot's method shows it beside the lot number, so none is read twice.
QString shownIdentifier(const db::JobSiteTaskExpanded& task) {
  QString text;
  for (const IdentifierSpan& span :
       commonIdentifierSpans(task.identifierMethod, task.identifier, task.jobAddress, std::nullopt)) {
    if (span.role == IdentifierSpan::Role::secondary && !text.isEmpty()) text += QLatin1Char(' ');
    text += span.text;
  }
  return text;
}

}  // namespace

// The titles must stay in the order of the Column enum; an index out of range gives an empty
// string.
QString TaskListModel::columnTitle(int column) {
  static const QStringList titles = {QStringLiteral("Identifier"),   QStringLiteral("Community"),
                                     QStringLiteral("Task"),         QStringLiteral("Status"),
                                     QStringLiteral("Task Created"), QStringLiteral("Task Completed")};
  return titles.value(column);
}

int TaskListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QString TaskListModel::cellText(const TaskLine& line, int column) const {
  switch (line.kind) {
    case TaskLine::Kind::builderHeader: {
      // The builder line is one cell across all columns in the table, so only its first column has
      // text.
      if (column != 0) return {};
      const TaskGroup& group = layout_->groups[std::size_t(line.group)];
      return group.accountName + QStringLiteral(", ") + group.marketName;
    }
    case TaskLine::Kind::columnHeader:
      return columnTitle(column);
    case TaskLine::Kind::bottomPadding:
      return {};
    case TaskLine::Kind::task:
      break;
  }
  const auto& task = (*rows_)[std::size_t(line.row)];
  switch (column) {
    case identifier:
      return shownIdentifier(task);
    case community:
      return task.communityName;
    case tasklist::task:
      return task.taskName;
    case status: {
      const StatusElements elements = taskStatusElements(task);
      return elements.hasStatus() ? elements.stageLabel + QStringLiteral(": ") + elements.valueString()
                                  : elements.stageLabel;
    }
    case created:
      return displayTaskDate(task.createdAt);
    case completed: {
      bool checked = false;
      switch (completedCell(task, &checked)) {
        case CompletedCell::date:
          return QStringLiteral("Completed ") + displayTaskDate(*task.taskCompletedAt);
        case CompletedCell::saving:
          return QStringLiteral("Saving");
        case CompletedCell::checkbox:
          return checked ? QStringLiteral("Complete") : QStringLiteral("Not complete");
      }
    }
    default:
      return {};
  }
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TaskLine& line = layout_->lines[std::size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return cellText(line, index.column());
    case Qt::CheckStateRole: {
      if (line.kind != TaskLine::Kind::task || index.column() != completed) return {};
      bool checked = false;
      completedCell((*rows_)[std::size_t(line.row)], &checked);
      return checked ? Qt::Checked : Qt::Unchecked;
    }
    default:
      return {};
  }
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)) {
    return columnTitle(section);
  }
  return {};
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
  const TaskLine& line = layout_->lines[std::size_t(index.row())];
  // Header lines stay enabled so that the keyboard can reach them, while the closing space cannot
  // be entered.
  if (line.kind == TaskLine::Kind::bottomPadding) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace veltrix
