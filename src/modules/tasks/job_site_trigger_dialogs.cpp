#include "modules/tasks/job_site_trigger_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "api/division_api.h"
#include "api/veltrix_api.h"
#include "controllers/glyph_codes.h"
#include "core/async.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "model/job_site_task_trigger_result.h"
#include "modules/tasks/stage_dropdowns.h"
#include "widgets/screen.h"
#include "widgets/search_choose_field.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

const QString kSaveFailure = QStringLiteral("Failed to add trigger.");
const QString kRemoveFailure = QStringLiteral("Failed to remove trigger");
const QString kTaskNamesFailure = QStringLiteral("Failed to fetch task names");
constexpr int kSmallBodyHeight = 250;
constexpr int kDeleteBodyWidth = 350;
constexpr int kDeleteSmallBodyHeight = 150;

db::AppDb& triggersDb() { return locator().get<db::AppDb>(); }
api::DivisionApi divisionApi() { return locator().get<api::VeltrixApi>().getDivisionApi(); }

template <typename Row>
QCoro::Task<std::optional<Row>> firstRow(std::function<std::vector<Row>(db::DbContext&)> select) {
  auto reading = triggersDb().run<std::vector<Row>>(std::move(select));
  const std::vector<Row> rows = co_await std::move(reading);
  if (rows.empty()) co_return std::nullopt;
  co_return rows.front();
}

}  // namespace

// --- add and edit

JobSiteTriggerAddDialogController::JobSiteTriggerAddDialogController(db::DivisionData d,
                                                                     std::optional<JobSiteTaskTrigger> trigger)
    : division(std::move(d)), currentTrigger(std::move(trigger)) {}

QCoro::Task<> JobSiteTriggerAddDialogController::populateTaskNames() {
  auto self = shared_from_this();
  try {
    auto fetching = divisionApi().getJobSiteTaskNames();
    const auto answer = co_await std::move(fetching);
    if (answer.data) taskNames.forceSet(answer.data->items());
  } catch (const std::exception& error) {
    qCDebug(logPages) << kTaskNamesFailure << error.what();
    state.errorText.set(kTaskNamesFailure);
  }
}

QCoro::Task<> JobSiteTriggerAddDialogController::initFields() {
  auto self = shared_from_this();
  auto populating = populateTaskNames();
  co_await std::move(populating);
  if (currentTrigger) {
    const JobSiteTaskTrigger& t = *currentTrigger;
    try {
      if (t.accountId()) {
        const auto table = triggersDb().account();
        const std::int64_t id = *t.accountId();
        auto reading = firstRow<db::AccountData>(
            [table, id](db::DbContext& c) { return table.selectIn(c, QStringLiteral("account_id = ?1"), {id}); });
        builder.forceSet(co_await std::move(reading));
      }
      if (t.marketId()) {
        const auto table = triggersDb().market();
        const std::int64_t id = *t.marketId();
        auto reading = firstRow<db::MarketData>(
            [table, id](db::DbContext& c) { return table.selectIn(c, QStringLiteral("market_id = ?1"), {id}); });
        market.forceSet(co_await std::move(reading));
      }
    } catch (const std::exception& error) {
      qCWarning(logPages) << "Reading the trigger's market or builder failed:" << error.what();
    }
    target.set(!t.marketId() ? CriteriaType::division : t.accountId() ? CriteriaType::account : CriteriaType::market);
    skip.set(t.shouldSkipTask());
    stageType.set(t.stageType());
    stageValue.set(int(t.stageValue()));
    productType.set(t.productType());
    for (const auto& name : taskNames.get()) {
      if (name.jobSiteTaskNameId() == t.jobSiteTaskNameId()) taskName.forceSet(name);
    }
  }
  loading.set(false);
}

void JobSiteTriggerAddDialogController::onTaskNameChanged(std::optional<JobSiteTaskName> name) {
  taskName.forceSet(std::move(name));
  updateSaveButton();
}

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
  stageType.set(stage);
  updateSaveButton();
}

void JobSiteTriggerAddDialogController::onStageValueChanged(int value) {
  stageValue.set(value);
  updateSaveButton();
}

void JobSiteTriggerAddDialogController::updateSaveButton() {
  const CriteriaType t = target.get();
  const bool targetComplete = t == CriteriaType::division || (t == CriteriaType::market && market.get()) ||
                              (t == CriteriaType::account && market.get() && builder.get());
  state.enable.set(taskName.get().has_value() && targetComplete && (skip.get() || stageValue.get() != 0));
}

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
  if (currentTrigger) {
    call = [request = buildUpdate()]() { return divisionApi().updateJobSiteTaskTrigger(request); };
  } else {
    call = [request = buildCreate()]() { return divisionApi().addJobSiteTaskTrigger(request); };
  }
  auto has = [](const JobSiteTaskTriggerResult& r) { return r.jobSiteTaskTrigger().has_value(); };
  // Triggers are not stored locally: the page reloads them.
  auto store = [](const JobSiteTaskTriggerResult&) -> QCoro::Task<> { co_return; };
  auto saving = runSave<JobSiteTaskTriggerResult>(state, kSaveFailure, call, has, store);
  co_return co_await std::move(saving);
}

QCoro::Task<std::vector<db::MarketData>> JobSiteTriggerAddDialogController::searchMarkets(QString text) const {
  auto reading = triggersDb().getMarketDataForDivision(division.divisionId).get();
  const auto rows = co_await std::move(reading);
  std::vector<db::MarketData> found;
  for (const auto& row : rows) {
    if (row.marketName.toLower().contains(text.toLower())) found.push_back(row);
  }
  co_return found;
}

QCoro::Task<std::vector<db::AccountData>> JobSiteTriggerAddDialogController::searchBuilders(QString text) const {
  const auto chosen = market.get();
  if (!chosen) co_return std::vector<db::AccountData>{};
  auto reading = triggersDb().getAccountDataForMarket(chosen->marketId).get();
  const auto rows = co_await std::move(reading);
  std::vector<db::AccountData> found;
  for (const auto& row : rows) {
    if (row.accountName.toLower().contains(text.toLower())) found.push_back(row);
  }
  co_return found;
}

// --- delete

JobSiteTriggerRemoveDialogController::JobSiteTriggerRemoveDialogController(db::DivisionData d, JobSiteTaskTrigger t)
    : division(std::move(d)), trigger(std::move(t)) {}

QCoro::Task<bool> JobSiteTriggerRemoveDialogController::removeTrigger() {
  const std::int64_t id = trigger.jobSiteTaskTriggerId();
  auto call = [id]() { return divisionApi().deleteJobSiteTaskTrigger(id); };
  auto nothingLocal = []() -> QCoro::Task<> { co_return; };
  auto removing = runRemoval(state, kRemoveFailure, call, nothingLocal);
  removed = co_await std::move(removing);
  co_return removed;
}

QStringList getBreadcrumbs(const QString& divisionName, const JobSiteTaskTrigger& trigger) {
  QStringList parts{divisionName};
  if (trigger.marketName()) {
    parts << *trigger.marketName();
    if (trigger.accountName()) parts << *trigger.accountName();
  }
  return parts;
}

// --- dialog bodies

namespace {

template <typename Row>
SearchChooseField* rowChooser(const QString& things, const QString& hint, char32_t icon,
                              std::function<QCoro::Task<std::vector<Row>>(QString)> search,
                              std::function<QString(const Row&)> name, std::function<void(std::optional<Row>)> chosen) {
  auto rows = std::make_shared<std::vector<Row>>();
  auto suggest = [search, name, rows](QString text) -> QCoro::Task<std::vector<Suggestion>> {
    auto finding = search(text);
    *rows = co_await std::move(finding);
    std::vector<Suggestion> out;
    for (std::size_t i = 0; i < rows->size(); ++i) out.push_back({name((*rows)[i]), QVariant::fromValue(int(i))});
    co_return out;
  };
  auto choose = [rows, chosen](std::optional<Suggestion> s) {
    if (!s) {
      chosen(std::nullopt);
      return;
    }
    const int i = s->value.toInt();
    if (i >= 0 && i < int(rows->size())) chosen((*rows)[std::size_t(i)]);
  };
  auto* field = new SearchChooseField(things, hint, icon, suggest, choose);
  field->lineEdit()->setAccessibleName(hint);
  return field;
}

QComboBox* criteriaDropdown(JobSiteTriggerAddDialogController& c, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("criteriaDropdown"));
  box->setAccessibleName(QStringLiteral("Target"));
  box->addItem(QStringLiteral("Apply to entire division"), int(CriteriaType::division));
  box->addItem(QStringLiteral("Apply to specific market"), int(CriteriaType::market));
  box->addItem(QStringLiteral("Apply to specific builder"), int(CriteriaType::account));
  QObject::connect(box, &QComboBox::activated, box, [&c, box](int index) {
    c.onCriteriaTypeChanged(CriteriaType(box->itemData(index).toInt()));
  });
  return box;
}

// The stage and status rows: two dropdowns that stay in place (so the focus
// and the Tab order survive) and show the stage, the status or, while the
// task is skipped, "Not required".
class StageRows : public QWidget {
 public:
  StageRows(std::shared_ptr<JobSiteTriggerAddDialogController> c, QWidget* parent)
      : QWidget(parent), c_(std::move(c)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* ctl = c_.get();
    stage_ = buildStageTypeDropdown(ctl->stageType.get(), [ctl](StageType s) { ctl->onStageTypeChanged(s); }, this);
    status_ = pickDropdownForStageType(ctl->stageType.get(), ctl->stageValue.get(),
                                       [ctl](int code) { ctl->onStageValueChanged(code); }, this);
    layout->addWidget(stage_);
    layout->addWidget(status_);
    c_->stageType.watch(this, [this](StageType) { refresh(); });
    c_->stageValue.watch(this, [this](int) { refresh(); });
    c_->skip.watch(this, [this](bool) { refresh(); });
    refresh();
  }

 private:
  void refresh() {
    if (c_->skip.get()) {
      showNotRequired(stage_);
      showNotRequired(status_);
      return;
    }
    showStageType(stage_, c_->stageType.get());
    fillStatusDropdown(status_, c_->stageType.get(), c_->stageValue.get());
  }
  std::shared_ptr<JobSiteTriggerAddDialogController> c_;
  QComboBox* stage_;
  QComboBox* status_;
};

QWidget* buildTriggerBody(const std::shared_ptr<JobSiteTriggerAddDialogController>& controller) {
  auto& c = *controller;
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("triggerDialogBody"));
  if (Screen::isPhone()) body->setFixedHeight(kSmallBodyHeight);
  auto* stack = new QStackedLayout(body);
  stack->setStackingMode(QStackedLayout::StackAll);
  auto* form = new QWidget(body);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(16, 16, 16, 0);
  column->setSpacing(8);

  auto* names = new QComboBox(form);
  names->setObjectName(QStringLiteral("taskNameDropdown"));
  names->setAccessibleName(QStringLiteral("Task name"));
  names->setPlaceholderText(QStringLiteral("Select task type"));
  auto fillNames = [names, controller] {
    names->clear();
    for (const auto& name : controller->taskNames.get()) {
      names->addItem(name.taskName(), QVariant::fromValue<qlonglong>(name.jobSiteTaskNameId()));
    }
    const auto chosen = controller->taskName.get();
    names->setCurrentIndex(chosen ? names->findData(QVariant::fromValue<qlonglong>(chosen->jobSiteTaskNameId())) : -1);
  };
  c.taskNames.watch(names, [fillNames](const auto&) { fillNames(); });
  c.taskName.watch(names, [fillNames](const auto&) { fillNames(); });
  fillNames();
  QObject::connect(names, &QComboBox::activated, names, [controller](int index) {
    const auto& list = controller->taskNames.get();
    if (index >= 0 && index < int(list.size())) controller->onTaskNameChanged(list[std::size_t(index)]);
  });
  column->addWidget(names);

  auto* criteria = criteriaDropdown(c, form);
  c.target.watch(criteria, [criteria](CriteriaType t) { criteria->setCurrentIndex(criteria->findData(int(t))); });
  criteria->setCurrentIndex(criteria->findData(int(c.target.get())));
  column->addWidget(criteria);

  column->addWidget(new StageRows(controller, form));

  auto* marketField = rowChooser<db::MarketData>(
      QStringLiteral("markets"), QStringLiteral("Search for a market"), glyphs::markets,
      [controller](QString text) { return controller->searchMarkets(text); },
      [](const db::MarketData& m) { return m.marketName; },
      [controller](std::optional<db::MarketData> m) { controller->onSelectedMarketChanged(std::move(m)); });
  marketField->setObjectName(QStringLiteral("triggerMarketField"));
  column->addWidget(marketField);
  auto* builderField = rowChooser<db::AccountData>(
      QStringLiteral("builders"), QStringLiteral("Select an builder"), glyphs::builders,
      [controller](QString text) { return controller->searchBuilders(text); },
      [](const db::AccountData& a) { return a.accountName; },
      [controller](std::optional<db::AccountData> a) { controller->onSelectedAccountChanged(std::move(a)); });
  builderField->setObjectName(QStringLiteral("triggerBuilderField"));
  column->addWidget(builderField);
  auto refreshTargets = [marketField, builderField, controller] {
    const auto& ctl = *controller;
    const CriteriaType t = ctl.target.get();
    marketField->setVisible(t != CriteriaType::division);
    builderField->setVisible(t == CriteriaType::account);
    marketField->setChoice(ctl.market.get() ? std::optional<QString>(ctl.market.get()->marketName) : std::nullopt);
    builderField->setChoice(ctl.builder.get() ? std::optional<QString>(ctl.builder.get()->accountName) : std::nullopt);
    builderField->setSearchable(ctl.market.get().has_value());
  };
  c.target.watch(marketField, [refreshTargets](CriteriaType) { refreshTargets(); });
  c.market.watch(marketField, [refreshTargets](const auto&) { refreshTargets(); });
  c.builder.watch(builderField, [refreshTargets](const auto&) { refreshTargets(); });
  refreshTargets();

  auto* skipBox = new QFrame(form);
  skipBox->setObjectName(QStringLiteral("skipTaskBox"));
  auto* skipRow = new QVBoxLayout(skipBox);
  auto* skip = new QCheckBox(QStringLiteral("Do not create task"), skipBox);
  skip->setObjectName(QStringLiteral("skipTaskCheck"));
  skip->setAccessibleName(QStringLiteral("Do not create task"));
  skip->setChecked(c.skip.get());
  c.skip.watch(skip, [skip](bool on) {
    const QSignalBlocker quiet(skip);
    skip->setChecked(on);
  });
  QObject::connect(skip, &QCheckBox::clicked, skip, [controller] { controller->onShouldSkipTaskChanged(); });
  skipRow->addWidget(skip);
  column->addWidget(skipBox);
  column->addStretch();

  auto* spinner = new ProgressSpinner(24, 3, body);
  auto* spinnerHolder = new QWidget(body);
  auto* centre = new QVBoxLayout(spinnerHolder);
  centre->addWidget(spinner, 0, Qt::AlignCenter);
  spinnerHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
  stack->addWidget(form);
  stack->addWidget(spinnerHolder);
  c.loading.watch(spinnerHolder, [spinnerHolder](bool on) { spinnerHolder->setVisible(on); });
  spinnerHolder->setVisible(c.loading.get());
  QTimer::singleShot(0, names, [names] { names->setFocus(); });
  return body;
}

}  // namespace

QCoro::Task<> openTriggerDialog(db::DivisionData division, std::optional<JobSiteTaskTrigger> currentTrigger) {
  const bool editing = currentTrigger.has_value();
  DialogControllerScope<JobSiteTriggerAddDialogController> scope(
      std::make_shared<JobSiteTriggerAddDialogController>(std::move(division), std::move(currentTrigger)));
  const auto controller = scope.shared();
  spawn(controller->initFields());
  StandardDialog dialog;
  dialog.title = editing ? QStringLiteral("Edit Task Trigger") : QStringLiteral("New Task Trigger");
  dialog.body = buildTriggerBody(controller);
  dialog.confirm = [controller]() { return controller->saveJobSiteTrigger(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

QCoro::Task<bool> openDeleteTriggerDialog(db::DivisionData division, JobSiteTaskTrigger trigger) {
  DialogControllerScope<JobSiteTriggerRemoveDialogController> scope(
      std::make_shared<JobSiteTriggerRemoveDialogController>(division, trigger));
  const auto controller = scope.shared();
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("removeTriggerBody"));
  if (Screen::isPhone()) {
    body->setFixedHeight(kDeleteSmallBodyHeight);
  } else {
    // At least this wide; wider when the prompt needs it, never cut.
    body->setMinimumWidth(kDeleteBodyWidth);
  }
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 0);
  column->setSpacing(8);
  auto* prompt = new QLabel(QStringLiteral("Please confirm you want to remove the following trigger."), body);
  column->addWidget(prompt);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(0);
  auto* name = new QLabel(trigger.taskName(), body);
  name->setObjectName(QStringLiteral("removeTriggerName"));
  name->setTextFormat(Qt::PlainText);
  auto* forTarget = new QLabel(QStringLiteral(" for target: "), body);
  forTarget->setObjectName(QStringLiteral("removeTriggerFor"));
  nameRow->addWidget(name);
  nameRow->addWidget(forTarget);
  nameRow->addStretch(1);
  column->addLayout(nameRow);
  auto* target = new QLabel(getBreadcrumbs(division.divisionName, trigger).join(QStringLiteral("  /  ")), body);
  target->setObjectName(QStringLiteral("removeTriggerTarget"));
  column->addWidget(target);
  auto showing = showRemovalDialog(QStringLiteral("Delete Trigger"), body, controller->state,
                                   [controller] { return controller->removeTrigger(); });
  co_await std::move(showing);
  co_return controller->removed;
}

}  // namespace veltrix
