#pragma once
// The state of the order-tasks page: the watched tasks of the user's open
// lots under the saved task filter, the filter chips' rows, the page's row
// controllers and the vertical scroll offset kept across visits.

#include <QSet>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/org_tables.h"
#include "database/query.h"
#include "database/query_rows.h"
#include "helpers/task_filter_prefs.h"
#include "modules/tasks/order_task_row_controller.h"
#include "modules/tasks/task_providers.h"

namespace veltrix {

class Timestamp;

// The moment today's local midnight falls on, in UTC: tasks completed
// before it are no longer listed.
Timestamp localMidnightCutoff(const Timestamp& now);

using TaskRows = std::shared_ptr<const std::vector<db::JobSiteTaskExpanded>>;
struct TaskListLayout;

class JobSiteTasksController : public std::enable_shared_from_this<JobSiteTasksController> {
 public:
  // Layout constants of the task tables.
  static constexpr double headerShadowHeight = 1;
  static constexpr double sidebarWidth = 4;
  static constexpr double tableWidth = 1500;
  static constexpr double scrollbarSize = 15;

  explicit JobSiteTasksController(double initialVerticalOffset = 0);
  ~JobSiteTasksController();

  double initialVerticalOffset() const { return initialOffset_; }
  double currentVerticalOffset() const { return currentOffset_; }
  void setCurrentVerticalOffset(double offset) { currentOffset_ = offset; }

  TaskFilterProviders& filters() { return *filters_; }
  const std::shared_ptr<TaskFilterProviders>& sharedFilters() const { return filters_; }
  // Task names kept out by the user's settings, read once when the page starts.
  const QStringList& excludedTaskNames() const { return excludedNames_; }

  // The query of the tasks the filter lets through.
  db::Query<db::JobSiteTaskExpanded> getJobSiteTasks(const TaskFilterPrefs& prefs) const;
  // The first rows of that list: a screenful and more, read first so the page
  // shows them while the whole list is read.
  db::Query<db::JobSiteTaskExpanded> getFirstJobSiteTasks(const TaskFilterPrefs& prefs) const;
  static constexpr std::size_t kFirstRows = 200;

  // The current list; null until the first answer of the query.
  Observable<TaskRows> tasks;
  // The lines of the current list (set before `tasks`), worked out off the UI thread.
  const std::shared_ptr<const TaskListLayout>& tasksLayout() const { return layout_; }
  // False while `tasks` holds only the first rows of the list.
  bool tasksComplete() const { return tasksComplete_; }
  // The rows of the markets and builders of the saved filter (none until read).
  Observable<std::optional<std::vector<db::MarketData>>> filterMarkets;
  Observable<std::optional<std::vector<db::AccountData>>> filterBuilders;

  // Opens the lot page of a task's lot.
  static void openLot(const QString& lotId);

  // The task whose row controller changed its shown state.
  Observable<std::int64_t> changedRow{0};

  // The row controller of a task, made on first use, fed with the row.
  std::shared_ptr<JobSiteTaskRowController> rowController(const db::JobSiteTaskExpanded& row);
  // The one already made for the task id, or null.
  std::shared_ptr<JobSiteTaskRowController> findRowController(std::int64_t taskId) const;

  // --- the header's chips (each changes the saved filter and stores it)
  void selectMarket(std::int64_t marketId);
  QCoro::Task<> onMarketDeleted(std::int64_t marketId);
  void onMarketsDeleted();
  void onBuildersDeleted();
  void onTaskNamesDeleted();
  void setHideCompleted(bool hide);

  // Builder names in the builder filter, counted once whatever their case.
  int distinctBuilderNames() const;

 private:
  void watchFilter(const TaskFilterPrefs& prefs);
  QCoro::Task<> readTasks(std::uint64_t generation, TaskFilterPrefs prefs);
  // Answers are laid out one after another off the UI thread; one that
  // arrives meanwhile waits, and a newer one replaces it, except that the
  // whole list waits behind the first rows of its own filter: those are
  // laid out in a moment and shown while the whole list is.
  struct Answer {
    std::uint64_t generation = 0;
    std::vector<db::JobSiteTaskExpanded> rows;
    bool complete = false;
  };
  void takeRows(std::uint64_t generation, std::vector<db::JobSiteTaskExpanded> rows, bool complete);
  QCoro::Task<> layOutAnswers();
  void edit(const std::function<void(TaskFilterPrefs&)>& change);

  double initialOffset_;
  double currentOffset_;
  std::shared_ptr<TaskFilterProviders> filters_;
  QStringList excludedNames_;
  std::map<std::int64_t, std::shared_ptr<JobSiteTaskRowController>> rows_;
  std::vector<Subscription> rowWatches_;
  Subscription filterWatch_;
  Subscription tasksWatch_;
  Subscription marketsWatch_;
  Subscription buildersWatch_;
  // Counts filter changes: the reads of an older filter are dropped.
  std::uint64_t generation_ = 0;
  bool tasksComplete_ = false;
  std::optional<Answer> waiting_;
  std::optional<Answer> waitingWhole_;
  bool layingOut_ = false;
  std::shared_ptr<const TaskListLayout> layout_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace veltrix
