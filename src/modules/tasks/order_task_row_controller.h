#pragma once
// The completion state of one task row: whether it shows as complete,
// whether its call to the service runs, and the call itself, whose returned
// task is stored locally (the watched task list then shows it).

#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/query_rows.h"

namespace veltrix {

// A task's date as the rows show it: "MM-dd-yyyy" in local time.
QString displayTaskDate(const Timestamp& time);

class JobSiteTaskRowController : public std::enable_shared_from_this<JobSiteTaskRowController> {
 public:
  Observable<bool> isComplete{false};
  Observable<bool> isSaving{false};

  // Takes the row's stored state; the shown state follows it.
  void setJobSiteTaskData(db::JobSiteTaskExpanded task);
  const db::JobSiteTaskExpanded& jobSiteTaskData() const { return task_; }

  // "MM-dd-yyyy" in local time; "" for a task that is not complete.
  QString displayCreatedDate() const;
  QString displayCompleteDate() const;

  // The check box was changed: shows the new value at once and asks the service.
  void onOrderingCompleteChanged(std::optional<bool> value);
  // Asks the service to mark the task (not) complete and stores the returned
  // task. When no task comes back the shown state returns to the stored one.
  QCoro::Task<> setComplete(bool complete);

 private:
  db::JobSiteTaskExpanded task_;
};

}  // namespace veltrix
