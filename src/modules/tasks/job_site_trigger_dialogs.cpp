/*
 * Builds the bodies of the add or edit dialog and of the delete dialog and runs each over a
 * controller that holds its state. User input goes from the widgets to the controller's handlers,
 * which change observables; watchers then write the values back into the widgets, so what is shown
 * follows the controller. Each open function is a coroutine that takes hold of its controller
 * first, shows the dialog and completes when it has closed. Confirming calls the controller's save
 * or removal.
 */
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

#include "controllers/glyph_codes.h"
#include "core/async.h"
#include "modules/tasks/stage_dropdowns.h"
#include "widgets/dialog_flow.h"
#include "widgets/screen.h"
#include "widgets/search_choose_field.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

// The two heights are fixed and apply on phones only; the width is a minimum for the delete dialog
// elsewhere.
constexpr int kSmallBodyHeight = 250;
constexpr int kDeleteBodyWidth = 350;
constexpr int kDeleteSmallBodyHeight = 150;

// Adapts a search for rows to a field that knows only text suggestions. The rows found last stay
// in a vector shared by both lambdas, and a suggestion carries its index there: picking the one
// with value 2 passes on the third row.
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
    // A cleared field is passed on as no row, so that the controller drops its choice too.
    if (!s) {
      chosen(std::nullopt);
      return;
    }
    const int i = s->value.toInt();
    // The index is checked against the rows held now; with three rows an index of 3 or more
    // chooses nothing.
    if (i >= 0 && i < int(rows->size())) chosen((*rows)[std::size_t(i)]);
  };
  auto* field = new SearchChooseField(things, hint, icon, suggest, choose);
  field->lineEdit()->setAccessibleName(hint);
  return field;
}

// The items carry the enum value as data, so their order in the list is free. The controller is
// captured by reference and must outlive the box.
QComboBox* criteriaDropdown(JobSiteTriggerAddDialogController& c, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("criteriaDropdown"));
  box->setAccessibleName(QStringLiteral("Target"));
  box->addItem(QStringLiteral("Apply to entire division"), int(CriteriaType::division));
  box->addItem(QStringLiteral("Apply to specific market"), int(CriteriaType::market));
  box->addItem(QStringLiteral("Apply to specific builder"), int(CriteriaType::account));
  // The activated signal comes from the user's choices, not from setCurrentIndex, so the watcher
  // that writes the target back does not call the handler again.
  QObject::connect(box, &QComboBox::activated, box,
                   [&c, box](int index) { c.onCriteriaTypeChanged(CriteriaType(box->itemData(index).toInt())); });
  return box;
}

// The stage and status rows: two dropdowns that stay in place (so the focus
// and the Tab order survive) and show the stage, the status or, while the
// task is skipped, "Not required".
class StageRows : public QWidget {
 public:
  // Whichever of the three observables changes, refresh() brings both dropdowns up to date from
  // the controller.
  StageRows(std::shared_ptr<JobSiteTriggerAddDialogController> c, QWidget* parent) : QWidget(parent), c_(std::move(c)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // A raw pointer is enough in the callbacks, because c_ holds the controller while this widget
    // exists.
    auto* ctl = c_.get();
    stage_ = buildStageTypeDropdown(
        ctl->stageType.get(), [ctl](StageType s) { ctl->onStageTypeChanged(s); }, this);
    status_ = pickDropdownForStageType(
        ctl->stageType.get(), ctl->stageValue.get(), [ctl](int code) { ctl->onStageValueChanged(code); }, this);
    layout->addWidget(stage_);
    layout->addWidget(status_);
    c_->stageType.watch(this, [this](StageType) { refresh(); });
    c_->stageValue.watch(this, [this](int) { refresh(); });
    c_->skip.watch(this, [this](bool) { refresh(); });
    refresh();
  }

 private:
  void refresh() {
    // Skipping wins over stage and status. The controller keeps both values meanwhile, so
    // unticking the box brings them back.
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

// Runs while initFields() may still be loading: each field shows the present value once and then
// follows its observable, so values that arrive later still appear. The lambdas here share
// ownership of the controller.
QWidget* buildTriggerBody(const std::shared_ptr<JobSiteTriggerAddDialogController>& controller) {
  auto& c = *controller;
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("triggerDialogBody"));
  if (Screen::isPhone()) body->setFixedHeight(kSmallBodyHeight);
  auto* stack = new QStackedLayout(body);
  // StackAll shows the form and the spinner together in one area; the default mode would show the
  // current page only.
  stack->setStackingMode(QStackedLayout::StackAll);
  auto* form = new QWidget(body);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(16, 16, 16, 0);
  column->setSpacing(8);

  auto* names = new ElidingComboBox(form);
  names->setObjectName(QStringLiteral("taskNameDropdown"));
  names->setAccessibleName(QStringLiteral("Task name"));
  names->setPlaceholderText(QStringLiteral("Select task type"));
  // Refills the list and selects the chosen name again. It watches both observables, because for
  // an edit the names arrive first and the chosen one is set afterwards.
  auto fillNames = [names, controller] {
    names->clear();
    for (const auto& name : controller->taskNames.get()) {
      names->addItem(name.taskName(), QVariant::fromValue<qlonglong>(name.jobSiteTaskNameId()));
    }
    const auto chosen = controller->taskName.get();
    // The ids are wrapped as qlonglong on both sides so that findData can match them. With no name
    // chosen, or one that is not in the list, the index is -1 and the placeholder shows.
    names->setCurrentIndex(chosen ? names->findData(QVariant::fromValue<qlonglong>(chosen->jobSiteTaskNameId())) : -1);
  };
  c.taskNames.watch(names, [fillNames](const auto&) { fillNames(); });
  c.taskName.watch(names, [fillNames](const auto&) { fillNames(); });
  fillNames();
  // The box's index is also the index into taskNames, since fillNames adds the items in that
  // order.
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
  // Shows the fields the target needs: none for the division, the market field for a market, and
  // both for a builder, which is looked up within its market. The texts come from the controller's
  // rows, so a row cleared there disappears here.
  auto refreshTargets = [marketField, builderField, controller] {
    const auto& ctl = *controller;
    const CriteriaType t = ctl.target.get();
    marketField->setVisible(t != CriteriaType::division);
    builderField->setVisible(t == CriteriaType::account);
    marketField->setChoice(ctl.market.get() ? std::optional<QString>(ctl.market.get()->marketName) : std::nullopt);
    builderField->setChoice(ctl.builder.get() ? std::optional<QString>(ctl.builder.get()->accountName) : std::nullopt);
    // Without a market searchBuilders() finds nothing, so the builder field is not searchable
    // until one is chosen.
    builderField->setSearchable(ctl.market.get().has_value());
  };
  // One handler can change several of these: clearing the market also clears the builder. Each
  // change therefore refreshes both fields.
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
    // Keeps the box from sending signals while the controller's value is written back.
    const QSignalBlocker quiet(skip);
    skip->setChecked(on);
  });
  // The handler flips the controller's value instead of reading the box. Both agree before a
  // click, as the watcher mirrors the value: an unticked box becomes ticked and skip goes from
  // false to true.
  QObject::connect(skip, &QCheckBox::clicked, skip, [controller] { controller->onShouldSkipTaskChanged(); });
  skipRow->addWidget(skip);
  column->addWidget(skipBox);
  column->addStretch();

  auto* spinner = new ProgressSpinner(24, 3, body);
  auto* spinnerHolder = new QWidget(body);
  auto* centre = new QVBoxLayout(spinnerHolder);
  centre->addWidget(spinner, 0, Qt::AlignCenter);
  // The holder takes the same area as the form; with this attribute mouse events are delivered as
  // if it were not there.
  spinnerHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
  stack->addWidget(form);
  stack->addWidget(spinnerHolder);
  c.loading.watch(spinnerHolder, [spinnerHolder](bool on) { spinnerHolder->setVisible(on); });
  spinnerHolder->setVisible(c.loading.get());
  // The body is not in a shown dialog yet, so the focus is set from the event loop. With names as
  // context the call is dropped if the box is gone by then.
  QTimer::singleShot(0, names, [names] { names->setFocus(); });
  return body;
}

}  // namespace

QCoro::Task<> openTriggerDialog(std::shared_ptr<JobSiteTriggerAddDialogController> controllerOfDialog) {
  DialogControllerScope<JobSiteTriggerAddDialogController> scope(std::move(controllerOfDialog));
  const auto controller = scope.shared();
  const bool editing = controller->currentTrigger.has_value();
  // Not awaited, so the dialog opens at once and shows the spinner. The coroutine holds its own
  // reference to the controller and may finish after the dialog has closed.
  spawn(controller->initFields());
  StandardDialog dialog;
  dialog.title = editing ? QStringLiteral("Edit Task Trigger") : QStringLiteral("New Task Trigger");
  dialog.body = buildTriggerBody(controller);
  // The dialog also gets the controller's state, where updateSaveButton() sets whether confirming
  // is enabled.
  dialog.confirm = [controller]() { return controller->saveJobSiteTrigger(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

QCoro::Task<bool> openDeleteTriggerDialog(std::shared_ptr<JobSiteTriggerRemoveDialogController> controllerOfDialog) {
  DialogControllerScope<JobSiteTriggerRemoveDialogController> scope(std::move(controllerOfDialog));
  const auto controller = scope.shared();
  // The reference stays valid across the wait, since the local shared pointer holds the controller
  // until the coroutine ends.
  const JobSiteTaskTrigger& trigger = controller->trigger;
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
  // Task names are data, so markup in them is shown as typed rather than interpreted.
  name->setTextFormat(Qt::PlainText);
  auto* forTarget = new QLabel(QStringLiteral(" for target: "), body);
  forTarget->setObjectName(QStringLiteral("removeTriggerFor"));
  nameRow->addWidget(name);
  nameRow->addWidget(forTarget);
  nameRow->addStretch(1);
  column->addLayout(nameRow);
  // For division A, market B and builder C this reads "A  /  B  /  C".
  auto* target =
      new QLabel(getBreadcrumbs(controller->division.divisionName, trigger).join(QStringLiteral("  /  ")), body);
  target->setObjectName(QStringLiteral("removeTriggerTarget"));
  column->addWidget(target);
  auto showing = showRemovalDialog(QStringLiteral("Delete Trigger"), body, controller->state,
                                   [controller] { return controller->removeTrigger(); });
  co_await std::move(showing);
  // Still false when the dialog was closed without a removal, so the page keeps its row.
  co_return controller->removed;
}

}  // namespace veltrix
