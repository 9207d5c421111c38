/*
 * Keeps what one task row shows apart from what is stored for it. A change of the check box flips
 * `isComplete` at once; setComplete then asks the service and writes the returned task to the
 * local database. `task_` changes only in setJobSiteTaskData, so it is the state a failed call
 * falls back to.
 */
#include "modules/tasks/order_task_row_controller.h"

#include <QDateTime>

#include "api/conversions.h"
#include "api/job_site_api.h"
#include "api/veltrix_api.h"
#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "model/job_site_task.h"
#include "model/job_site_task_result.h"

namespace veltrix {
namespace {

// In Qt formats "MM" is the month and "mm" the minutes, so the case matters.
const QString kDateFormat = QStringLiteral("MM-dd-yyyy");

}  // namespace

QString displayTaskDate(const Timestamp& time) { return time.toQDateTime().toLocalTime().toString(kDateFormat); }

void JobSiteTaskRowController::setJobSiteTaskData(db::JobSiteTaskExpanded task) {
  task_ = std::move(task);
  isComplete.set(task_.taskCompletedAt.has_value());
}

QString JobSiteTaskRowController::displayCreatedDate() const { return displayTaskDate(task_.createdAt); }

QString JobSiteTaskRowController::displayCompleteDate() const {
  return task_.taskCompletedAt ? displayTaskDate(*task_.taskCompletedAt) : QString();
}

void JobSiteTaskRowController::onOrderingCompleteChanged(std::optional<bool> value) {
  isComplete.set(!isComplete.get());
  if (value) spawn(setComplete(*value));
}

QCoro::Task<> JobSiteTaskRowController::setComplete(bool complete) {
  // One call at a time per row: the flag is set before the first co_await, so a second call ends
  // here.
  if (isSaving.get()) co_return;
  // Keeps the controller alive across the waits below, even if its owner lets go meanwhile.
  auto self = shared_from_this();
  isSaving.set(true);
  bool stored = false;
  try {
    auto calling =
        locator().get<api::VeltrixApi>().getJobSiteApi().setJobSiteTaskComplete(task_.jobSiteTaskId, complete);
    const auto answer = co_await std::move(calling);
    if (answer.data && answer.data->success() && answer.data->jobSiteTask()) {
      auto storing = locator().get<db::AppDb>().jobSiteTask().insertOnConflictUpdate(
          api::toCompanion(*answer.data->jobSiteTask()));
      co_await std::move(storing);
      // Reached only after the local write, so a failed write also takes the shown state back.
      stored = true;
    }
  } catch (const std::exception& error) {
    logFailureUnlessRefused(logPages, "Task completion failed", std::current_exception());
  } catch (...) {
    logFailure(logPages, "Task completion failed", std::current_exception());
  }
  // Without a stored answer the row shows the stored state again, not the flip.
  if (!stored) isComplete.set(task_.taskCompletedAt.has_value());
  isSaving.set(false);
}

}  // namespace veltrix
