#include "modules/builder/account_division_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "api/account_api.h"
#include "api/conversions.h"
#include "api/veltrix_api.h"
#include "database/app_db.h"
#include "model/division_account_config_result.h"
#include "modules/builder/org_common.h"
#include "widgets/dialog_records.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
const QString kAddFailure = QStringLiteral("Failed to add division.");
const QString kRemoveFailure = QStringLiteral("Failed to remove division from builder");
constexpr int kPhoneBodyHeight = 250;
constexpr int kRemoveWidth = 350;
constexpr int kRemovePhoneHeight = 150;

QString primary(const QString& text) {
  return QStringLiteral("<span style=\"color:%1\">%2</span>")
      .arg(cssColor(GlobalTheme::theme().primaryColor), text.toHtmlEscaped());
}
}  // namespace

AccountDivisionAddDialogController::AccountDivisionAddDialogController(db::AccountExpanded record)
    : account(std::move(record)), divisionAccountName(account.accountName) {}

QCoro::Task<> AccountDivisionAddDialogController::loadDivisionChoices() {
  try {
    auto reading = appDb().getDivisionsNotLinkedForAccount(account.accountId).get();
    const auto rows = co_await std::move(reading);
    divisionChoices.set(toIdNames(
        rows, [](const db::DivisionData& r) { return r.divisionId; }, [](const db::DivisionData& r) { return r.divisionName; }));
  } catch (const std::exception& e) {
    qCDebug(lcOrgPages) << "Divisions to link could not be read:" << e.what();
  }
  loading.set(false);
}

QCoro::Task<std::vector<Suggestion>> AccountDivisionAddDialogController::searchDivisions(QString text) {
  co_return filterChoices(divisionChoices.get(), text);
}

void AccountDivisionAddDialogController::onSelectedDivisionChanged(std::optional<IdName> division) {
  selectedDivision.set(std::move(division));
  updateSaveButton();
}

void AccountDivisionAddDialogController::updateSaveButton() {
  state.enable.set(selectedDivision.get().has_value() && !divisionAccountName.isEmpty());
}

QCoro::Task<bool> AccountDivisionAddDialogController::saveDivision() {
  const auto division = selectedDivision.get();
  if (!division) {
    state.errorText.set(QStringLiteral("Select a division"));
    co_return false;
  }
  if (divisionAccountName.isEmpty()) {
    state.errorText.set(QStringLiteral("Enter a division builder name"));
    co_return false;
  }
  auto call = [divisionId = division->id, accountId = account.accountId, name = divisionAccountName]() {
    return appApi().getAccountApi().addDivisionAccountConfig(divisionId, accountId, name);
  };
  auto saving = saveAndStore<DivisionAccountConfigResult>(state, kAddFailure, call, appDb().divisionAccountConfig(),
                                                          &DivisionAccountConfigResult::divisionAccountConfig);
  co_return co_await std::move(saving);
}

QCoro::Task<bool> AccountDivisionRemoveDialogController::removeDivision() {
  const std::int64_t id = divisionConfig.divisionAccountConfigId;
  auto call = [id]() { return appApi().getAccountApi().deleteDivisionAccountConfig(id); };
  auto removing = removeAndDelete(state, kRemoveFailure, call, appDb().divisionAccountConfig(), id);
  co_return co_await std::move(removing);
}

namespace {

QWidget* buildAddDivisionBody(const std::shared_ptr<AccountDivisionAddDialogController>& controller) {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("addDivisionBody"));
  body->setMinimumWidth(380);
  if (Screen::isPhone()) body->setFixedHeight(kPhoneBodyHeight);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 0);
  auto* stack = new QStackedWidget(body);
  column->addWidget(stack);

  auto* loading = new QWidget(stack);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new ProgressSpinner(24, 3, loading), 0, Qt::AlignCenter);
  stack->addWidget(loading);

  auto* none = new QLabel(QStringLiteral("All possible divisions are already assigned."), stack);
  none->setObjectName(QStringLiteral("noDivisionsLeft"));
  none->setAlignment(Qt::AlignCenter);
  none->setWordWrap(true);
  stack->addWidget(none);

  auto* choose = new QWidget(stack);
  auto* chooseColumn = new QVBoxLayout(choose);
  chooseColumn->setContentsMargins(0, 0, 0, 0);
  chooseColumn->addWidget(new QLabel(QStringLiteral("Division"), choose));
  auto* field = idNameChooser<AccountDivisionAddDialogController>(
      QStringLiteral("divisions"), QStringLiteral("Search for division"), glyphs::divisions, controller,
      &AccountDivisionAddDialogController::searchDivisions,
      [](AccountDivisionAddDialogController& c, std::optional<IdName> chosen) { c.onSelectedDivisionChanged(chosen); },
      choose);
  field->setObjectName(QStringLiteral("divisionField"));
  field->lineEdit()->setAccessibleName(QStringLiteral("Division"));
  chooseColumn->addWidget(field);
  stack->addWidget(choose);

  controller->selectedDivision.watch(field, [field](const std::optional<IdName>& chosen) {
    field->setChoice(chosen ? std::optional<QString>(chosen->name) : std::nullopt);
  });
  const auto showState = [stack, loading, none, choose, field, c = controller.get()] {
    if (c->loading.get()) {
      stack->setCurrentWidget(loading);
    } else if (c->divisionChoices.get().empty()) {
      stack->setCurrentWidget(none);
    } else {
      stack->setCurrentWidget(choose);
      field->setFocus();
    }
  };
  controller->loading.watch(stack, [showState](const bool&) { showState(); });
  showState();
  return body;
}

}  // namespace

QCoro::Task<> openAddDivisionDialog(db::AccountExpanded account) {
  DialogControllerScope<AccountDivisionAddDialogController> scope(
      std::make_shared<AccountDivisionAddDialogController>(std::move(account)));
  const auto controller = scope.shared();
  spawnKept(controller, [](AccountDivisionAddDialogController& c) { return c.loadDivisionChoices(); });
  StandardDialog dialog;
  dialog.title = QStringLiteral("Add Division");
  dialog.body = buildAddDivisionBody(controller);
  dialog.confirm = [controller]() { return controller->saveDivision(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

QCoro::Task<> openDeleteAssignmentDialog(db::DivisionAccountConfigExpanded link) {
  DialogControllerScope<AccountDivisionRemoveDialogController> scope(
      std::make_shared<AccountDivisionRemoveDialogController>(link));
  const auto controller = scope.shared();
  auto* body = new QLabel(QStringLiteral("Confirm removal of division %1 from %2.")
                              .arg(primary(link.divisionName), primary(link.accountName)));
  body->setObjectName(QStringLiteral("removeDivisionBody"));
  body->setWordWrap(true);
  body->setTextFormat(Qt::RichText);
  body->setContentsMargins(16, 16, 16, 0);
  if (Screen::isPhone()) {
    body->setFixedHeight(kRemovePhoneHeight);
  } else {
    body->setFixedWidth(kRemoveWidth);
  }
  StandardDialog dialog;
  dialog.title = QStringLiteral("Remove Division");
  dialog.body = body;
  dialog.confirmLabel = QStringLiteral("Confirm");
  dialog.style = ConfirmStyle::removal;
  dialog.confirm = [controller]() { return controller->removeDivision(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

}  // namespace veltrix
