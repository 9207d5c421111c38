#pragma once
// The task triggers of one division, read from the service each time the
// page loads them (they are not stored locally), with the division's row.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/org_tables.h"
#include "model/job_site_task_trigger.h"

namespace veltrix {

struct LeRouteState;
class JobSiteTriggerAddDialogController;
class JobSiteTriggerRemoveDialogController;

class JobSiteTriggerController : public std::enable_shared_from_this<JobSiteTriggerController> {
 public:
  explicit JobSiteTriggerController(std::int64_t divisionId);
  explicit JobSiteTriggerController(LeRouteState& entry);

  const std::int64_t arguments;
  Observable<std::optional<db::DivisionData>> division;
  Observable<std::vector<JobSiteTaskTrigger>> triggers;
  Observable<bool> loading{true};
  // Set when a load failed; cleared by the next answer.
  Observable<bool> loadFailed{false};

  // Starts the first load (once, however often the page is rebuilt).
  void onInit();
  // Reads the division, then the triggers. Only the newest load's answer is
  // taken; a failure ends the loading state with the error state.
  QCoro::Task<> buildTriggerList();
  QCoro::Task<> setDivisionName();
  QCoro::Task<std::optional<std::vector<JobSiteTaskTrigger>>> getJobSiteTaskTriggers();
  // After a confirmed deletion: the row leaves the list, no reload.
  void removeTrigger(const JobSiteTaskTrigger& trigger);
  QString divisionName() const;
  // The controllers of the add (no trigger) or edit dialog and of the delete
  // dialog; null without the division's row, which they need.
  std::shared_ptr<JobSiteTriggerAddDialogController> triggerDialog(std::optional<JobSiteTaskTrigger> trigger) const;
  std::shared_ptr<JobSiteTriggerRemoveDialogController> removeTriggerDialog(JobSiteTaskTrigger trigger) const;

 private:
  std::uint64_t loads_ = 0;
  bool started_ = false;
};

}  // namespace veltrix
