/*
 * Links a builder to a division and removes such a link, through the account API and then the
 * local divisionAccountConfig table. The add controller gives LinkDialogController the query for
 * divisions not yet linked to this builder, and turns the chosen one into a request. Both
 * operations hand their call, failure text and table to a shared helper along with the dialog's
 * state, and return its bool.
 */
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

// The base is built before the members, so the query lambda copies accountId while record is still
// whole; only then is record moved into account. divisionAccountName reads account, so account
// must stay declared before it.
AccountDivisionAddDialogController::AccountDivisionAddDialogController(db::AccountExpanded record, OrgServices services)
    : LinkDialogController(
          QStringLiteral("Divisions to link"),
          [&db = services.db, accountId = record.accountId] { return db.getDivisionsNotLinkedForAccount(accountId); },
          &db::DivisionData::divisionId, &db::DivisionData::divisionName),
      account(std::move(record)),
      divisionAccountName(account.accountName),
      services_(services) {}

bool AccountDivisionAddDialogController::canSave() const {
  return selected.get().has_value() && !divisionAccountName.isEmpty();
}

// Tests the two conditions of canSave one at a time, so that the error text can name the missing
// one.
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
  auto call = [&api = services_.api, divisionId = division->id, accountId = account.accountId,
               name = divisionAccountName]() {
    return api.getAccountApi().addDivisionAccountConfig(divisionId, accountId, name);
  };
  auto saving = saveAndStore<DivisionAccountConfigResult>(state, kAccountDivisionAddFailure, call,
                                                          services_.db.divisionAccountConfig(),
                                                          &DivisionAccountConfigResult::divisionAccountConfig);
  co_return co_await std::move(saving);
}

QCoro::Task<bool> AccountDivisionRemoveDialogController::removeDivision() {
  // The same id goes to the server call and to the local delete, so both address one link.
  const std::int64_t id = divisionConfig.divisionAccountConfigId;
  auto call = [&api = services_.api, id]() { return api.getAccountApi().deleteDivisionAccountConfig(id); };
  auto removing = removeAndDelete(state, kAccountDivisionRemoveFailure, call, services_.db.divisionAccountConfig(), id);
  co_return co_await std::move(removing);
}

}  // namespace veltrix
