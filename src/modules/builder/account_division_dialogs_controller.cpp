#include "modules/builder/account_division_dialogs_controller.h"

#include "api/account_api.h"
#include "api/veltrix_api.h"
#include "controllers/dialog_records.h"
#include "database/app_db.h"
#include "model/division_account_config_result.h"
#include "modules/common/community_common.h"

namespace veltrix {

namespace {
const QString kAccountDivisionAddFailure = QStringLiteral("Failed to add division.");
const QString kAccountDivisionRemoveFailure = QStringLiteral("Failed to remove division from builder");
}  // namespace

AccountDivisionAddDialogController::AccountDivisionAddDialogController(db::AccountExpanded record)
    : LinkDialogController(
          QStringLiteral("Divisions to link"),
          [accountId = record.accountId] { return appDb().getDivisionsNotLinkedForAccount(accountId); },
          &db::DivisionData::divisionId, &db::DivisionData::divisionName),
      account(std::move(record)),
      divisionAccountName(account.accountName) {}

bool AccountDivisionAddDialogController::canSave() const {
  return selected.get().has_value() && !divisionAccountName.isEmpty();
}

QCoro::Task<bool> AccountDivisionAddDialogController::save() {
  const auto division = selected.get();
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
  auto saving = saveAndStore<DivisionAccountConfigResult>(state, kAccountDivisionAddFailure, call,
                                                          appDb().divisionAccountConfig(),
                                                          &DivisionAccountConfigResult::divisionAccountConfig);
  co_return co_await std::move(saving);
}

QCoro::Task<bool> AccountDivisionRemoveDialogController::removeDivision() {
  const std::int64_t id = divisionConfig.divisionAccountConfigId;
  auto call = [id]() { return appApi().getAccountApi().deleteDivisionAccountConfig(id); };
  auto removing = removeAndDelete(state, kAccountDivisionRemoveFailure, call, appDb().divisionAccountConfig(), id);
  co_return co_await std::move(removing);
}

}  // namespace veltrix
