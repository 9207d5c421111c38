/*
 * Loads one division and its task triggers, publishes them through observables, and makes the
 * controllers of the add and remove dialogs. A load reads the division from the local database
 * first and then asks the service for the triggers. The dialogs need the stored division, so their
 * factories return null until it has been read. A counter tells overlapping loads apart, and only
 * the newest may set the list and the flags.
 */
#include "modules/tasks/job_site_trigger_controller.h"

#include "api/division_api.h"
#include "api/veltrix_api.h"
#include "controllers/navigation_service.h"
#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "modules/tasks/job_site_trigger_dialogs_controller.h"

namespace veltrix {

JobSiteTriggerController::JobSiteTriggerController(std::int64_t divisionId) : arguments(divisionId) {}

// The route's argument is the division id; toLongLong() gives 0 when it cannot be converted.
JobSiteTriggerController::JobSiteTriggerController(LeRouteState& entry)
    : JobSiteTriggerController(entry.arguments.toLongLong()) {}

void JobSiteTriggerController::onInit() {
  // exchange() returns the earlier value, so the first call sees false and loads, and later calls
  // return here.
  if (std::exchange(started_, true)) return;
  spawn(buildTriggerList());
}

QString JobSiteTriggerController::divisionName() const {
  return division.get() ? division.get()->divisionName : QString();
}

std::shared_ptr<JobSiteTriggerAddDialogController> JobSiteTriggerController::triggerDialog(
    std::optional<JobSiteTaskTrigger> trigger) const {
  if (!division.get()) return nullptr;
  return std::make_shared<JobSiteTriggerAddDialogController>(*division.get(), std::move(trigger));
}

std::shared_ptr<JobSiteTriggerRemoveDialogController> JobSiteTriggerController::removeTriggerDialog(
    JobSiteTaskTrigger trigger) const {
  if (!division.get()) return nullptr;
  return std::make_shared<JobSiteTriggerRemoveDialogController>(*division.get(), std::move(trigger));
}

QCoro::Task<> JobSiteTriggerController::setDivisionName() {
  // Keeps the controller alive across the co_await, after which its members are used again.
  auto self = shared_from_this();
  auto& database = locator().get<db::AppDb>();
  const auto table = database.division();
  const std::int64_t id = arguments;
  auto reading = database.run<std::vector<db::DivisionData>>(
      [table, id](db::DbContext& c) { return table.selectIn(c, QStringLiteral("division_id = ?1"), {id}); });
  const std::vector<db::DivisionData> rows = co_await std::move(reading);
  // The throw lands in buildTriggerList(), which then sets loadFailed without asking the service.
  if (rows.size() != 1) throw std::runtime_error("division " + std::to_string(arguments) + " is not stored");
  division.forceSet(rows.front());
}

QCoro::Task<std::optional<std::vector<JobSiteTaskTrigger>>> JobSiteTriggerController::getJobSiteTaskTriggers() {
  auto self = shared_from_this();
  auto calling = locator().get<api::VeltrixApi>().getDivisionApi().getJobSiteTaskTriggers(arguments);
  const auto answer = co_await std::move(calling);
  if (!answer.data) co_return std::nullopt;
  co_return answer.data->items();
}

QCoro::Task<> JobSiteTriggerController::buildTriggerList() {
  auto self = shared_from_this();
  // If load 1 is still waiting when load 2 starts, loads_ becomes 2; load 1 then finds 1 != 2 and
  // leaves the list and flags to load 2.
  const std::uint64_t load = ++loads_;
  try {
    auto naming = setDivisionName();
    co_await std::move(naming);
    auto fetching = getJobSiteTaskTriggers();
    auto list = co_await std::move(fetching);
    // A later load started meanwhile: its answer is the one to show.
    if (load != loads_) co_return;
    // An answer without data gives an empty list and does not count as a failed load.
    triggers.forceSet(list ? std::move(*list) : std::vector<JobSiteTaskTrigger>{});
    loadFailed.set(false);
    loading.set(false);
  } catch (const std::exception&) {
    logFailure(logPages, "Loading the task triggers failed", std::current_exception());
    if (load != loads_) co_return;
    loadFailed.set(true);
    loading.set(false);
  }
}

// Works on a copy and publishes it whole; a trigger that is not in the list changes nothing, and
// of equal ones only the first goes.
void JobSiteTriggerController::removeTrigger(const JobSiteTaskTrigger& trigger) {
  auto list = triggers.get();
  auto it = std::find(list.begin(), list.end(), trigger);
  if (it == list.end()) return;
  list.erase(it);
  triggers.forceSet(std::move(list));
}

}  // namespace veltrix
