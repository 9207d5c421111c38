#pragma once
// The state of the trigger page's dialogs: adding or editing a trigger (task
// name, target, stage and status, or skipping the task) and deleting one.
// Both talk to the service only; the page reloads or drops rows afterwards.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "core/observable.h"
#include "database/org_tables.h"
#include "model/job_site_task_name.h"
#include "model/job_site_task_trigger.h"
#include "model/job_site_task_trigger_create.h"
#include "model/job_site_task_trigger_update.h"
#include "model/product_type.h"
#include "model/stage_type.h"

namespace veltrix {

namespace api {
class VeltrixApi;
}
namespace db {
class AppDb;
}

// The target of a trigger; sent as the presence of market_id and account_id.
enum class CriteriaType { division, market, account };

class JobSiteTriggerAddDialogController : public std::enable_shared_from_this<JobSiteTriggerAddDialogController> {
 public:
  JobSiteTriggerAddDialogController(db::DivisionData division, std::optional<JobSiteTaskTrigger> currentTrigger);

  const db::DivisionData division;
  const std::optional<JobSiteTaskTrigger> currentTrigger;
  Observable<std::vector<JobSiteTaskName>> taskNames;
  Observable<std::optional<JobSiteTaskName>> taskName;
  Observable<std::optional<db::MarketData>> market;
  Observable<std::optional<db::AccountData>> builder;
  Observable<CriteriaType> target{CriteriaType::division};
  Observable<ProductType> productType{ProductType::none};
  Observable<bool> skip{false};
  Observable<StageType> stageType{StageType::foundation};
  Observable<int> stageValue{0};
  Observable<bool> loading{true};
  DialogState state;

  // Fetches the task names and, for an edit, fills the fields from the trigger.
  QCoro::Task<> initFields();
  QCoro::Task<> populateTaskNames();

  void onTaskNameChanged(std::optional<JobSiteTaskName> name);
  void onCriteriaTypeChanged(std::optional<CriteriaType> type);
  void onSelectedMarketChanged(std::optional<db::MarketData> chosen);
  void onSelectedAccountChanged(std::optional<db::AccountData> chosen);
  void onShouldSkipTaskChanged();
  void onStageTypeChanged(StageType stage);
  void onStageValueChanged(int value);
  void updateSaveButton();

  JobSiteTaskTriggerCreate buildCreate() const;
  JobSiteTaskTriggerUpdate buildUpdate() const;
  QCoro::Task<bool> saveJobSiteTrigger();

  // The type-ahead sources: the division's markets, the chosen market's builders.
  QCoro::Task<std::vector<db::MarketData>> searchMarkets(QString text) const;
  QCoro::Task<std::vector<db::AccountData>> searchBuilders(QString text) const;

 private:
  db::AppDb& db_;
  api::VeltrixApi& api_;
};

class JobSiteTriggerRemoveDialogController {
 public:
  JobSiteTriggerRemoveDialogController(db::DivisionData division, JobSiteTaskTrigger trigger);

  const db::DivisionData division;
  const JobSiteTaskTrigger trigger;
  bool removed = false;
  DialogState state;

  QCoro::Task<bool> removeTrigger();

 private:
  api::VeltrixApi& api_;
};

// The target line of a trigger: the division, then its market and builder.
QStringList getBreadcrumbs(const QString& divisionName, const JobSiteTaskTrigger& trigger);

}  // namespace veltrix
