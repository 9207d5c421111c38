/*
 * Turns the saved task filter into the list the page shows. A filter change reaches watchFilter,
 * which starts a new generation; readTasks reads a first batch and then watches the whole list,
 * takeRows queues each answer, and layOutAnswers works out its lines in the background before
 * publishing both. Work of an older generation is dropped on the way, and the reading and layout
 * coroutines test `alive_` after a wait before touching members. The chip methods leave the list
 * alone: they save a changed filter, and the watch on it does the rest.
 */
#include "modules/tasks/order_tasks_controller.h"

#include <utility>

#include "controllers/background.h"
#include "controllers/local_state.h"
#include "controllers/navigation_service.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "database/taking_watch.h"
#include "helpers/storage_extensions.h"
#include "model/timestamp.h"
#include "modules/tasks/order_tasks_model.h"

namespace veltrix {
namespace {

db::AppDb& database() { return locator().get<db::AppDb>(); }

// No store and an unreadable list both give an empty list, so the constructor carries on with
// nothing excluded.
QStringList readExcludedNames(SettingsStore* store) {
  if (!store) return {};
  try {
    return StorageExtensions::readStringList(*store);
  } catch (const std::exception& error) {
    qCWarning(logPages) << "The excluded task names cannot be read:" << error.what();
    return {};
  }
}

template <typename Range>
std::vector<std::int64_t> idList(const Range& ids) {
  return std::vector<std::int64_t>(ids.begin(), ids.end());
}

// The client's settings store. `find`: the page also runs without the
// client's local state (in tests), its filter then kept in memory only.
SettingsStore* settingsStore() {
  auto* state = locator().find<LocalState>();
  return state ? &state->settings() : nullptr;
}

}  // namespace

// Goes through local time because the day differs by zone: at UTC-5, 03:00 UTC on the 10th is
// still 22:00 on the 9th, so the cutoff is 05:00 UTC on the 9th.
Timestamp localMidnightCutoff(const Timestamp& now) {
  Timestamp::Fields today = now.toLocal().fields();
  return Timestamp::local({today.year, today.month, today.day}).toUtc();
}

JobSiteTasksController::JobSiteTasksController(double initialVerticalOffset)
    : initialOffset_(initialVerticalOffset),
      currentOffset_(initialVerticalOffset),
      filters_(std::make_shared<TaskFilterProviders>(database(), settingsStore())),
      excludedNames_(readExcludedNames(settingsStore())) {
  filterWatch_ = filters_->saved.watch([this](const TaskFilterPrefs& prefs) { watchFilter(prefs); });
  // The watch serves later changes; this call loads the list for the filter already saved.
  watchFilter(filters_->saved.get());
}

// Clears the shared flag first: a coroutine still waiting holds its own copy of the pointer and
// leaves when it resumes.
JobSiteTasksController::~JobSiteTasksController() {
  *alive_ = false;
  // The last list shown, its lines and answers still waiting go off the UI thread.
  releaseInBackground(tasks.take());
  releaseInBackground(std::move(layout_));
  if (waiting_) releaseValueInBackground(*std::move(waiting_));
  if (waitingWhole_) releaseValueInBackground(*std::move(waitingWhole_));
}

db::Query<db::JobSiteTaskExpanded> JobSiteTasksController::getJobSiteTasks(const TaskFilterPrefs& prefs) const {
  // The cutoff is fixed when the query is built, not when it runs.
  const Timestamp cutoff = localMidnightCutoff(Timestamp::fromMicrosecondsSinceEpoch(Clock::current().nowUtcMicros()));
  return database().getJobSiteTasks(cutoff, prefs.taskNames.items(), idList(prefs.markets), idList(prefs.builders),
                                    prefs.hideCompleted);
}

// Takes the same arguments as getJobSiteTasks plus the row limit. Keep the two in step, or the
// first rows would not belong to the list that replaces them.
db::Query<db::JobSiteTaskExpanded> JobSiteTasksController::getFirstJobSiteTasks(const TaskFilterPrefs& prefs) const {
  const Timestamp cutoff = localMidnightCutoff(Timestamp::fromMicrosecondsSinceEpoch(Clock::current().nowUtcMicros()));
  return database().getFirstJobSiteTasks(cutoff, prefs.taskNames.items(), idList(prefs.markets), idList(prefs.builders),
                                         prefs.hideCompleted, kFirstRows);
}

namespace {

// The callback keeps the bare pointer, so `what` must outlive it; the callers pass string
// literals.
std::function<void(std::exception_ptr)> failureLogger(const char* what) {
  return [what](std::exception_ptr error) { logFailure(logPages, what, error); };
}

}  // namespace

void JobSiteTasksController::watchFilter(const TaskFilterPrefs& prefs) {
  // Raised before anything else, so answers still under way for the old filter no longer match.
  const std::uint64_t generation = ++generation_;
  tasksWatch_ = {};
  spawn(readTasks(generation, prefs));
  // Clears the old filter's chip rows. A part of the filter with no ids gets no watch below, and
  // its rows stay unset.
  filterMarkets.forceSet(std::nullopt);
  filterBuilders.forceSet(std::nullopt);
  marketsWatch_ = {};
  buildersWatch_ = {};
  if (!prefs.markets.empty()) {
    QSet<std::int64_t> ids(prefs.markets.begin(), prefs.markets.end());
    marketsWatch_ = database().watchMarkets(ids).watch(
        [this](const std::vector<db::MarketData>& rows) { filterMarkets.forceSet(rows); },
        failureLogger("Reading the filter's markets failed"));
  }
  if (!prefs.builders.empty()) {
    QSet<std::int64_t> ids(prefs.builders.begin(), prefs.builders.end());
    buildersWatch_ = database().watchBuilders(ids).watch(
        [this](const std::vector<db::AccountData>& rows) { filterBuilders.forceSet(rows); },
        failureLogger("Reading the filter's builders failed"));
  }
}

// The first rows come before the whole list is asked for, so they never wait
// behind it and can never replace it; the watch then keeps the list fresh.
QCoro::Task<> JobSiteTasksController::readTasks(std::uint64_t generation, TaskFilterPrefs prefs) {
  // A copy of the pointer, since `this` may be gone after the wait. The constructor starts this
  // coroutine, when shared_from_this cannot be used yet.
  const auto alive = alive_;
  std::vector<db::JobSiteTaskExpanded> first;
  try {
    auto reading = getFirstJobSiteTasks(prefs).get();
    first = co_await std::move(reading);
  } catch (...) {
    // The whole list follows; its own failure is reported.
    qCWarning(logPages) << "Reading the first tasks failed:" << describeError(std::current_exception());
  }
  // `alive` has to be tested first: `generation_` is a member and must not be read once the
  // controller is destroyed.
  if (!*alive || generation != generation_) co_return;
  // An empty first batch, also what a failed read leaves, is not passed on; the whole list gives
  // the answer then.
  if (!first.empty()) takeRows(generation, std::move(first), false);
  // The rows are taken, not copied: a whole list is a few hundred thousand tasks.
  tasksWatch_ = db::watchTaking<db::JobSiteTaskExpanded>(
      database(), getJobSiteTasks(prefs),
      [this, generation](std::vector<db::JobSiteTaskExpanded> rows) { takeRows(generation, std::move(rows), true); },
      failureLogger("Reading the tasks failed"));
}

void JobSiteTasksController::takeRows(std::uint64_t generation, std::vector<db::JobSiteTaskExpanded> rows,
                                      bool complete) {
  if (generation != generation_) return;
  Answer answer{generation, std::move(rows), complete};
  // Example: first rows of generation 3 wait when the whole list of generation 3 arrives, so it
  // queues behind them. If they are already being laid out, `waiting_` is empty and the whole list
  // goes there. A newer filter's first rows replace both.
  if (complete && waiting_ && !waiting_->complete && waiting_->generation == generation) {
    waitingWhole_ = std::move(answer);
  } else {
    waiting_ = std::move(answer);
    waitingWhole_.reset();
  }
  // A running loop picks up the new answer itself; a second one would publish out of turn.
  if (!layingOut_) spawn(layOutAnswers());
}

QCoro::Task<> JobSiteTasksController::layOutAnswers() {
  layingOut_ = true;
  const auto alive = alive_;
  while (waiting_) {
    Answer answer = std::move(*waiting_);
    // Moving the value out leaves the optional engaged, so this assignment is what lets the loop
    // end. It also brings the whole list forward behind its first rows.
    waiting_ = std::exchange(waitingWhole_, std::nullopt);
    // Shared, so the background work and the page use the same rows without copying them.
    auto list = std::make_shared<const std::vector<db::JobSiteTaskExpanded>>(std::move(answer.rows));
    std::function<std::shared_ptr<const TaskListLayout>()> work = [list] {
      return std::make_shared<const TaskListLayout>(layoutTasks(*list));
    };
    std::shared_ptr<const TaskListLayout> layout;
    try {
      auto layingOut = computeInBackground(std::move(work));
      layout = co_await std::move(layingOut);
    } catch (...) {
      if (!*alive) co_return;
      qCWarning(logPages) << "The task list could not be laid out:" << describeError(std::current_exception());
      // The list shown before stays, and the next waiting answer gets its turn.
      continue;
    }
    if (!*alive) co_return;
    // An answer of an earlier filter is dropped.
    if (answer.generation != generation_) continue;
    // Row controllers made so far follow their rows' stored state.
    for (auto& [id, controller] : rows_) {
      // `rowOfTask` gives a task's index in the list. A controller whose task is not listed keeps
      // its last state.
      const auto it = layout->rowOfTask.find(id);
      if (it != layout->rowOfTask.end()) controller->setJobSiteTaskData((*list)[std::size_t(it->second)]);
    }
    // The flag and the layout are set before `tasks`, because its watchers may read both as soon
    // as they are told.
    tasksComplete_ = answer.complete;
    layout_ = std::move(layout);
    tasks.forceSet(std::move(list));
  }
  // No wait lies between the loop's last test and this line, so no answer can arrive unnoticed on
  // the UI thread.
  layingOut_ = false;
}

// The row only feeds a new controller. One already made ignores it and gets its stored state from
// layOutAnswers.
std::shared_ptr<JobSiteTaskRowController> JobSiteTasksController::rowController(const db::JobSiteTaskExpanded& row) {
  auto& slot = rows_[row.jobSiteTaskId];
  if (!slot) {
    slot = std::make_shared<JobSiteTaskRowController>();
    slot->setJobSiteTaskData(row);
    const std::int64_t id = row.jobSiteTaskId;
    // Watched only after the first feed, so making a controller does not report its row as
    // changed. Both the check state and the saving state lead to the same signal.
    auto changed = [this, id](bool) { changedRow.forceSet(id); };
    rowWatches_.push_back(slot->isComplete.watch(changed));
    rowWatches_.push_back(slot->isSaving.watch(changed));
  }
  return slot;
}

std::shared_ptr<JobSiteTaskRowController> JobSiteTasksController::findRowController(std::int64_t taskId) const {
  auto it = rows_.find(taskId);
  return it == rows_.end() ? nullptr : it->second;
}

// Changes a copy and saves it whole; the tasks are read again through the watch on `saved`, not
// from here.
void JobSiteTasksController::edit(const std::function<void(TaskFilterPrefs&)>& change) {
  TaskFilterPrefs prefs = filters_->saved.get();
  change(prefs);
  filters_->save(std::move(prefs));
}

void JobSiteTasksController::selectMarket(std::int64_t marketId) {
  edit([marketId](TaskFilterPrefs& prefs) { prefs.markets.insert(marketId); });
}

QCoro::Task<> JobSiteTasksController::onMarketDeleted(std::int64_t marketId) {
  // Holds the controller while the narrowed filter is worked out, as `filters_` is needed after
  // the wait.
  auto self = shared_from_this();
  auto narrowing = filters_->withoutMarket(filters_->saved.get(), marketId);
  TaskFilterPrefs prefs = co_await std::move(narrowing);
  filters_->save(std::move(prefs));
}

void JobSiteTasksController::onMarketsDeleted() {
  // Starts from default prefs and carries over only the task names, so the builders and the
  // hide-completed choice return to their defaults along with the markets.
  TaskFilterPrefs prefs;
  prefs.taskNames = filters_->saved.get().taskNames;
  filters_->save(std::move(prefs));
}

void JobSiteTasksController::onBuildersDeleted() {
  edit([](TaskFilterPrefs& prefs) { prefs.builders = {}; });
}

void JobSiteTasksController::onTaskNamesDeleted() {
  edit([](TaskFilterPrefs& prefs) { prefs.taskNames = {}; });
}

void JobSiteTasksController::setHideCompleted(bool hide) {
  edit([hide](TaskFilterPrefs& prefs) { prefs.hideCompleted = hide; });
}

int JobSiteTasksController::distinctBuilderNames() const {
  const auto& rows = filterBuilders.get();
  // Gives 0 while the builder rows are unread as well as for a filter without builders.
  if (!rows) return 0;
  QSet<QString> names;
  // Builders with different ids can share a name: "North" and "NORTH" count as 1.
  for (const auto& row : *rows) names.insert(row.accountName.toLower());
  return int(names.size());
}

void JobSiteTasksController::openLot(const QString& lotId) {
  locator().get<NavigationService>().push(QStringLiteral("/lots/detail"), lotId);
}

}  // namespace veltrix
