/*
 * Holds the input of a new builder, loads the lists to choose from and saves the result. onInit
 * runs first and fills the choices; the search methods then answer from those lists without
 * reading the database again. Each change handler stores its value and has updateButtonState
 * decide whether the dialog can be confirmed. saveAccount sends the request, stores the answer
 * locally and opens the new builder's page.
 */
#include "modules/builder/new_account_dialog_controller.h"

#include "api/account_api.h"
#include "api/conversions.h"
#include "api/veltrix_api.h"
#include "core/failure_log.h"
#include "database/app_db.h"
#include "model/account_create.h"
#include "model/account_create_result.h"
#include "modules/common/org_common.h"

namespace veltrix {

namespace {
const QString kNewAccountFailure = QStringLiteral("Failed to create builder");

// The only choice when there is exactly one assigned row, else every assigned row.
template <typename Row, typename IdOf, typename NameOf>
void fillNewAccountChoices(std::optional<Row> only, const std::vector<Row>& all,
                           Observable<std::vector<IdName>>& choices, Observable<std::optional<IdName>>& selected,
                           IdOf idOf, NameOf nameOf) {
  // With a single assigned market of id 7, the list becomes just that market and it is selected at
  // once. With three, all are listed and nothing is selected. The callers leave the full list
  // empty in the first case, as it is not used.
  if (only) {
    const IdName one{idOf(*only), nameOf(*only)};
    choices.set({one});
    selected.set(one);
    return;
  }
  choices.set(toIdNames(all, idOf, nameOf));
}
}  // namespace

NewAccountDialogController::NewAccountDialogController(OrgServices services) : services_(services) {}

QCoro::Task<> NewAccountDialogController::onInit() {
  // Each list is read on its own: one failed read leaves the others offered.
  for (auto load : {&NewAccountDialogController::loadAccountMasterChoices,
                    &NewAccountDialogController::loadDivisionChoices, &NewAccountDialogController::loadMarketChoices}) {
    try {
      auto loading = (this->*load)();
      co_await std::move(loading);
    } catch (const std::exception& e) {
      logFailure(logOrgPages, "New builder choices could not be read", std::current_exception());
    }
  }
}

// Unlike divisions and markets, a national builder is never preselected here, even if the list has
// one entry.
QCoro::Task<> NewAccountDialogController::loadAccountMasterChoices() {
  auto reading = services_.db.accountMaster().select({}, {}, QStringLiteral("account_master_name ASC")).get();
  const auto rows = co_await std::move(reading);
  accountMasterChoices.set(toIdNames(
      rows, [](const db::AccountMasterData& r) { return r.accountMasterId; },
      [](const db::AccountMasterData& r) { return r.accountMasterName; }));
}

QCoro::Task<> NewAccountDialogController::loadDivisionChoices() {
  auto only = services_.db.getDefaultDivision();
  const auto one = co_await std::move(only);
  std::vector<db::DivisionData> all;
  // The full list is read only when there is no default division, which saves a second query for
  // users with exactly one.
  if (!one) {
    auto reading = services_.db.getDivisionsAssigned().get();
    all = co_await std::move(reading);
  }
  fillNewAccountChoices(
      one, all, divisionChoices, selectedDivision, [](const db::DivisionData& r) { return r.divisionId; },
      [](const db::DivisionData& r) { return r.divisionName; });
}

// Works as loadDivisionChoices does. The preselection bypasses onSelectedMarketChanged, so the
// button state is not recomputed here; the next change of the name takes the market into account.
QCoro::Task<> NewAccountDialogController::loadMarketChoices() {
  auto only = services_.db.getDefaultMarket();
  const auto one = co_await std::move(only);
  std::vector<db::MarketData> all;
  if (!one) {
    auto reading = services_.db.getMarketsAssigned().get();
    all = co_await std::move(reading);
  }
  fillNewAccountChoices(
      one, all, marketChoices, selectedMarket, [](const db::MarketData& r) { return r.marketId; },
      [](const db::MarketData& r) { return r.marketName; });
}

// Nothing is awaited in the three searches; they are coroutines because the chooser field expects
// a task.
QCoro::Task<std::vector<Suggestion>> NewAccountDialogController::searchMarkets(QString text) {
  co_return filterChoices(marketChoices.get(), text);
}

QCoro::Task<std::vector<Suggestion>> NewAccountDialogController::searchDivisions(QString text) {
  co_return filterChoices(divisionChoices.get(), text);
}

QCoro::Task<std::vector<Suggestion>> NewAccountDialogController::searchAccountMasters(QString text) {
  co_return filterChoices(accountMasterChoices.get(), text);
}

void NewAccountDialogController::onAccountNameChanged(const QString& text) {
  accountName = text;
  updateButtonState();
}

void NewAccountDialogController::onSelectedMarketChanged(std::optional<IdName> market) {
  selectedMarket.set(std::move(market));
  updateButtonState();
}

void NewAccountDialogController::onSelectedDivisionChanged(std::optional<IdName> division) {
  selectedDivision.set(std::move(division));
  updateButtonState();
}

void NewAccountDialogController::onSelectedNationalAccountChanged(std::optional<IdName> accountMaster) {
  selectedAccountMaster.set(std::move(accountMaster));
  updateButtonState();
}

bool NewAccountDialogController::updateButtonState() {
  // A name and a market are required; division and national builder do not count. "Acme" without a
  // market gives false, and choosing one turns it true.
  const bool can = !accountName.isEmpty() && selectedMarket.get().has_value();
  state.enable.set(can);
  return can;
}

QCoro::Task<bool> NewAccountDialogController::saveAccount() {
  // The selection is copied, so the check and the request use the same market.
  const auto market = selectedMarket.get();
  if (!market) {
    state.errorText.set(QStringLiteral("Please select a market."));
    co_return false;
  }
  AccountCreateBuilder builder;
  builder.marketId(market->id).accountName(accountName);
  // Optional parts are set only when chosen, which leaves them unset in the request otherwise.
  if (const auto division = selectedDivision.get()) builder.divisionId(division->id);
  // External users never see the national builder field, so never send one.
  if (const auto master = selectedAccountMaster.get(); master && !userIsExternal()) builder.accountMasterId(master->id);
  const AccountCreate request = builder.build();
  // The call owns a copy of the finished request, so later edits in the dialog do not reach it.
  auto call = [&api = services_.api, request]() { return api.getAccountApi().newAccount(request); };
  // Tells runSave whether the answer contains the builder. store dereferences that optional
  // without a test of its own, so it depends on this condition.
  auto has = [](const AccountCreateResult& r) { return r.account().has_value(); };
  auto store = [&db = services_.db](const AccountCreateResult& r) -> QCoro::Task<> {
    // The builder and its division link, if the answer has one, go into one batch. Updating on
    // conflict lets the write succeed when a row with the same key is already stored.
    db::Batch batch;
    db.account().insertOnConflictUpdateIn(batch, api::toCompanion(*r.account()));
    if (const auto& link = r.divisionAccountConfig()) {
      db.divisionAccountConfig().insertOnConflictUpdateIn(batch, api::toCompanion(*link));
    }
    auto writing = db.batch(std::move(batch));
    co_await std::move(writing);
    // The page opens only after the write has finished, so the new builder is already in the local
    // database when the detail page starts.
    pushRoute(QStringLiteral("/accounts/detail"), QVariant::fromValue<qlonglong>(r.account()->accountId()));
  };
  auto saving = runSave<AccountCreateResult>(state, kNewAccountFailure, call, has, store);
  co_return co_await std::move(saving);
}

}  // namespace veltrix
