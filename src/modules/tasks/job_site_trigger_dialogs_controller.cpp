/*
 * Holds the values the trigger dialogs edit and turns them into service requests. For an edit,
 * initFields() loads the task names and then copies the trigger into the observables; the handlers
 * change these and end in updateSaveButton(), which decides whether saving is possible. Saving
 * builds a create or an update request from the same observables, while a removal sends just the
 * trigger's id. Task names come from the service, markets and builders from the local database.
 */
#include "modules/tasks/job_site_trigger_dialogs_controller.h"

#include <functional>

#include "api/division_api.h"
#include "api/veltrix_api.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "model/job_site_task_trigger_result.h"

namespace veltrix {
namespace {

// Shown for a failed update as well, since saving uses one text for both calls.
const QString kSaveFailure = QStringLiteral("Failed to add trigger.");
const QString kRemoveFailure = QStringLiteral("Failed to remove trigger");
const QString kTaskNamesFailure = QStringLiteral("Failed to fetch task names");

// Runs the query through the database and gives its first row, or nothing when no row matches.
template <typename Row>
QCoro::Task<std::optional<Row>> firstRow(db::AppDb& db, std::function<std::vector<Row>(db::DbContext&)> select) {
  auto reading = db.run<std::vector<Row>>(std::move(select));
  const std::vector<Row> rows = co_await std::move(reading);
  if (rows.empty()) co_return std::nullopt;
  co_return rows.front();
}

}  // namespace

// --- add and edit

JobSiteTriggerAddDialogController::JobSiteTriggerAddDialogController(db::DivisionData d,
                                                                     std::optional<JobSiteTaskTrigger> trigger)
    : division(std::move(d)),
      currentTrigger(std::move(trigger)),
      db_(locator().get<db::AppDb>()),
      api_(locator().get<api::VeltrixApi>()) {}

// A failure is logged and shown in the dialog but not passed on, so initFields() continues and can
// end the loading state. An answer without data leaves the list as it was.
QCoro::Task<> JobSiteTriggerAddDialogController::populateTaskNames() {
  // Keeps the controller alive across the wait, even when the dialog closes before the answer
  // comes.
  auto self = shared_from_this();
  try {
    auto fetching = api_.getDivisionApi().getJobSiteTaskNames();
    const auto answer = co_await std::move(fetching);
    if (answer.data) taskNames.forceSet(answer.data->items());
  } catch (const std::exception& error) {
    logFailure(logPages, kTaskNamesFailure, std::current_exception());
    state.errorText.set(kTaskNamesFailure);
  }
}

// The names must be there first, because the trigger's name is looked up among them by id. For a
// new trigger the fields keep their defaults. updateSaveButton() is not called here, so the enable
// flag stays as it was until a field changes.
QCoro::Task<> JobSiteTriggerAddDialogController::initFields() {
  auto self = shared_from_this();
  auto populating = populateTaskNames();
  co_await std::move(populating);
  if (currentTrigger) {
    const JobSiteTaskTrigger& t = *currentTrigger;
    try {
      if (t.accountId()) {
        const auto table = db_.account();
        // The table and the id are copied into the query, so that it does not depend on this
        // coroutine's locals.
        const std::int64_t id = *t.accountId();
        auto reading = firstRow<db::AccountData>(
            db_, [table, id](db::DbContext& c) { return table.selectIn(c, QStringLiteral("account_id = ?1"), {id}); });
        builder.forceSet(co_await std::move(reading));
      }
      if (t.marketId()) {
        const auto table = db_.market();
        const std::int64_t id = *t.marketId();
        auto reading = firstRow<db::MarketData>(
            db_, [table, id](db::DbContext& c) { return table.selectIn(c, QStringLiteral("market_id = ?1"), {id}); });
        market.forceSet(co_await std::move(reading));
      }
    } catch (const std::exception& error) {
      // The fields below are filled all the same. The builder is read first, so when that read
      // fails the market is not read either.
      qCWarning(logPages) << "Reading the trigger's market or builder failed:" << error.what();
    }
    // Derived from the ids alone: no market id means the division, a market id the market, and
    // both ids the builder.
    target.set(!t.marketId() ? CriteriaType::division : t.accountId() ? CriteriaType::account : CriteriaType::market);
    // The values are set directly: onStageTypeChanged() would replace the trigger's status with a
    // default.
    skip.set(t.shouldSkipTask());
    stageType.set(t.stageType());
    stageValue.set(int(t.stageValue()));
    productType.set(t.productType());
    // When the trigger's name is not in the list, taskName stays empty and a name must be chosen
    // before saving.
    for (const auto& name : taskNames.get()) {
      if (name.jobSiteTaskNameId() == t.jobSiteTaskNameId()) taskName.forceSet(name);
    }
  }
  // Also reached after the failures handled above, so the spinner does not stay.
  loading.set(false);
}

void JobSiteTriggerAddDialogController::onTaskNameChanged(std::optional<JobSiteTaskName> name) {
  taskName.forceSet(std::move(name));
  updateSaveButton();
}

// Drops the rows the new target does not use, since buildCreate() sends whichever market and
// builder are set. Going from builder to market clears the builder and keeps the market; no type
// counts as the division.
void JobSiteTriggerAddDialogController::onCriteriaTypeChanged(std::optional<CriteriaType> type) {
  const CriteriaType chosen = type.value_or(CriteriaType::division);
  if (chosen == CriteriaType::division) {
    builder.forceSet(std::nullopt);
    market.forceSet(std::nullopt);
  } else if (chosen == CriteriaType::market) {
    builder.forceSet(std::nullopt);
  }
  target.set(chosen);
  updateSaveButton();
}

void JobSiteTriggerAddDialogController::onSelectedMarketChanged(std::optional<db::MarketData> chosen) {
  // Without a market no builder can stay chosen.
  if (!chosen) builder.forceSet(std::nullopt);
  market.forceSet(std::move(chosen));
  updateSaveButton();
}

void JobSiteTriggerAddDialogController::onSelectedAccountChanged(std::optional<db::AccountData> chosen) {
  builder.forceSet(std::move(chosen));
  updateSaveButton();
}

void JobSiteTriggerAddDialogController::onShouldSkipTaskChanged() {
  skip.set(!skip.get());
  updateSaveButton();
}

void JobSiteTriggerAddDialogController::onStageTypeChanged(StageType stage) {
  // HVAC has one status only, which its dropdown shows chosen: take it.
  stageValue.set(stage == StageType::hvac ? 1 : 0);
  // Set after the value, so that watchers of the stage already find the status that goes with it.
  // For stages other than HVAC that is 0, which means none chosen and keeps saving off unless the
  // task is skipped.
  stageType.set(stage);
  updateSaveButton();
}

void JobSiteTriggerAddDialogController::onStageValueChanged(int value) {
  stageValue.set(value);
  updateSaveButton();
}

// Saving needs a name, a complete target and either a status or the skip mark. With a builder as
// target and just a market chosen, the target is incomplete and the button stays off.
void JobSiteTriggerAddDialogController::updateSaveButton() {
  const CriteriaType t = target.get();
  const bool targetComplete = t == CriteriaType::division || (t == CriteriaType::market && market.get()) ||
                              (t == CriteriaType::account && market.get() && builder.get());
  state.enable.set(taskName.get().has_value() && targetComplete && (skip.get() || stageValue.get() != 0));
}

// The target itself is not sent; it shows in which ids are present. For a skipped task stage and
// status go out as 0, although the observables keep their values: a status of 3 is sent as 0.
JobSiteTaskTriggerCreate JobSiteTriggerAddDialogController::buildCreate() const {
  JobSiteTaskTriggerCreateBuilder b;
  b.divisionId(division.divisionId);
  if (market.get()) b.marketId(market.get()->marketId);
  if (builder.get()) b.accountId(builder.get()->accountId);
  b.productType(productType.get());
  b.shouldSkipTask(skip.get());
  b.stageType(skip.get() ? 0 : std::int64_t(stageType.get()));
  b.stageValue(skip.get() ? 0 : std::int64_t(stageValue.get()));
  b.jobSiteTaskNameId(taskName.get() ? taskName.get()->jobSiteTaskNameId() : 0);
  return b.build();
}

// Copies from buildCreate(), so both requests follow the same rules, and adds the id of the edited
// trigger. A new field must be added in both methods.
JobSiteTaskTriggerUpdate JobSiteTriggerAddDialogController::buildUpdate() const {
  const JobSiteTaskTriggerCreate create = buildCreate();
  JobSiteTaskTriggerUpdateBuilder b;
  b.divisionId(create.divisionId());
  if (create.marketId()) b.marketId(*create.marketId());
  if (create.accountId()) b.accountId(*create.accountId());
  b.productType(create.productType());
  b.shouldSkipTask(create.shouldSkipTask());
  b.stageType(create.stageType());
  b.stageValue(create.stageValue());
  b.jobSiteTaskNameId(create.jobSiteTaskNameId());
  b.jobSiteTaskTriggerId(currentTrigger ? currentTrigger->jobSiteTaskTriggerId() : 0);
  return b.build();
}

QCoro::Task<bool> JobSiteTriggerAddDialogController::saveJobSiteTrigger() {
  auto self = shared_from_this();
  std::function<QCoro::Task<api::ApiResponse<JobSiteTaskTriggerResult>>()> call;
  api::VeltrixApi& api = api_;
  if (currentTrigger) {
    // The request is built once, here, and travels inside the lambda, so changes to the fields
    // during the save do not reach it.
    call = [&api, request = buildUpdate()]() { return api.getDivisionApi().updateJobSiteTaskTrigger(request); };
  } else {
    call = [&api, request = buildCreate()]() { return api.getDivisionApi().addJobSiteTaskTrigger(request); };
  }
  auto has = [](const JobSiteTaskTriggerResult& r) { return r.jobSiteTaskTrigger().has_value(); };
  // Triggers are not stored locally: the page reloads them.
  auto store = [](const JobSiteTaskTriggerResult&) -> QCoro::Task<> { co_return; };
  auto saving = runSave<JobSiteTaskTriggerResult>(state, kSaveFailure, call, has, store);
  co_return co_await std::move(saving);
}

// Reads the division's markets and filters them here, ignoring case and matching anywhere in the
// name: "ort" finds "North". An empty text matches every row.
QCoro::Task<std::vector<db::MarketData>> JobSiteTriggerAddDialogController::searchMarkets(QString text) const {
  auto reading = db_.getMarketDataForDivision(division.divisionId).get();
  const auto rows = co_await std::move(reading);
  std::vector<db::MarketData> found;
  for (const auto& row : rows) {
    if (row.marketName.toLower().contains(text.toLower())) found.push_back(row);
  }
  co_return found;
}

QCoro::Task<std::vector<db::AccountData>> JobSiteTriggerAddDialogController::searchBuilders(QString text) const {
  // A copy, so a change of the market during the read does not affect this search.
  const auto chosen = market.get();
  if (!chosen) co_return std::vector<db::AccountData>{};
  auto reading = db_.getAccountDataForMarket(chosen->marketId).get();
  const auto rows = co_await std::move(reading);
  std::vector<db::AccountData> found;
  for (const auto& row : rows) {
    if (row.accountName.toLower().contains(text.toLower())) found.push_back(row);
  }
  co_return found;
}

// --- delete

JobSiteTriggerRemoveDialogController::JobSiteTriggerRemoveDialogController(db::DivisionData d, JobSiteTaskTrigger t)
    : division(std::move(d)), trigger(std::move(t)), api_(locator().get<api::VeltrixApi>()) {}

// Unlike saving, this takes no reference to the controller itself, so the caller must hold it
// until the call completes. The result also stays in removed, which the delete dialog reads after
// closing.
QCoro::Task<bool> JobSiteTriggerRemoveDialogController::removeTrigger() {
  const std::int64_t id = trigger.jobSiteTaskTriggerId();
  api::VeltrixApi& api = api_;
  auto call = [&api, id]() { return api.getDivisionApi().deleteJobSiteTaskTrigger(id); };
  auto nothingLocal = []() -> QCoro::Task<> { co_return; };
  auto removing = runRemoval(state, kRemoveFailure, call, nothingLocal);
  removed = co_await std::move(removing);
  co_return removed;
}

// The builder is added only below a market; a trigger with a builder name but no market name gives
// just the division.
QStringList getBreadcrumbs(const QString& divisionName, const JobSiteTaskTrigger& trigger) {
  QStringList parts{divisionName};
  if (trigger.marketName()) {
    parts << *trigger.marketName();
    if (trigger.accountName()) parts << *trigger.accountName();
  }
  return parts;
}

}  // namespace veltrix
