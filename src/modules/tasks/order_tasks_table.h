#pragma once
// The order-tasks list: one table view over all builder groups, painted by a
// delegate, with the current group's headers held at the top while its rows
// scroll beneath them. A click (or Enter) on a lot identifier opens the lot,
// on a check box marks the task, on the cross of a completed task clears it,
// on a builder's market chip filters by that market.

#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

#include "modules/tasks/order_tasks_model.h"

namespace veltrix {

struct TaskTableActions {
  std::function<void(const QString& lotId)> openLot;
  std::function<void(std::int64_t marketId)> selectMarket;
  // The check box was changed to `complete`.
  std::function<void(const db::JobSiteTaskExpanded&, bool complete)> toggle;
  // The cross of a completed task.
  std::function<void(const db::JobSiteTaskExpanded&)> clearComplete;
};

class TaskTableDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit TaskTableDelegate(const TaskListModel& model, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Shared with the sticky header.
  static void paintBuilderHeader(QPainter& p, const QRect& rect, const TaskGroup& group);
  static void paintColumnHeaderCell(QPainter& p, const QRect& rect, int column);
  // Where the market chip of a builder header stands.
  static QRect marketChipRect(const QRect& header, const TaskGroup& group, const QFont& font);
  // Where the check box or the cross of a completed cell stands.
  static QRect completedControlRect(const QRect& cell, TaskListModel::CompletedCell kind);

 private:
  void paintTask(QPainter& p, const QRect& rect, int column, const db::JobSiteTaskExpanded& task) const;

  const TaskListModel& model_;
};

class TaskTable : public QTableView {
  Q_OBJECT
 public:
  TaskTable(TaskListModel& model, TaskTableActions actions, QWidget* parent = nullptr);

  // Row heights, spans and column widths after the model took a new list;
  // lines coming in later take theirs as they come.
  void applyGeometry();
  double scrollOffset() const;
  void scrollToOffset(double offset);
  // The group whose headers stand at the top, and how far they are pushed up (<= 0).
  std::pair<int, double> stickyGroup() const;
  // Acts on a cell as a click on its control would.
  void activate(const QModelIndex& index);
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void activateAt(const QModelIndex& index, std::optional<QPoint> viewportPos);
  // Gives the header lines among `first`..`last` their heights and spans.
  void sizeHeaderRows(int first, int last);
  void refreshSticky();

  TaskListModel& model_;
  TaskTableActions actions_;
  class StickyTaskHeader* sticky_ = nullptr;
  // The rows given a header's height, given a task row's again once the
  // groups move.
  std::vector<int> headerRows_;
  friend class StickyTaskHeader;
};

}  // namespace veltrix
