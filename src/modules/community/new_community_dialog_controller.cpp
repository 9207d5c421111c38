/*
 * Keeps a new community's name, market and builder, decides whether it can be saved, and sends it
 * to the service. Each change handler updates its value and then recomputes the button state, so a
 * new handler has to do the same. The choosers' suggestions come from the local database, with
 * builders searched inside the selected market. A successful answer is written to that database in
 * one batch before the new community's page is opened.
 */
#include "modules/community/new_community_dialog_controller.h"

#include <QDebug>

#include "api/community_api.h"
#include "api/conversions.h"
#include "api/veltrix_api.h"
#include "core/failure_log.h"
#include "database/app_db.h"
#include "model/community_create.h"
#include "model/community_create_result.h"
#include "modules/common/org_common.h"

namespace veltrix {

namespace {
const QString kNewCommunityFailure = QStringLiteral("Failed to create community");
}  // namespace

NewCommunityDialogController::NewCommunityDialogController(std::optional<IdName> account, std::optional<IdName> market,
                                                           bool navigate, OrgServices services)
    : selectedAccount(std::move(account)),
      selectedMarket(std::move(market)),
      navigateOnSave(navigate),
      services_(services) {}

void NewCommunityDialogController::onCommunityNameChanged(const QString& text) {
  // Trimmed, so " Oak " is kept as "Oak" and blanks alone count as no name.
  enteredName_ = text.trimmed();
  updateButtonState();
}

void NewCommunityDialogController::onSelectedMarketChanged(std::optional<IdName> market) {
  selectedMarket.set(std::move(market));
  // Builders are searched within a market, so the chosen one is dropped whenever a market is set,
  // even the same one again.
  selectedAccount.set(std::nullopt);
  updateButtonState();
}

// Looks the id up in the local database for its name. Both nullopt and an id with no row there
// clear the builder; the button state follows only after the read.
QCoro::Task<> NewCommunityDialogController::onSelectedAccountChanged(std::optional<std::int64_t> accountId) {
  std::optional<IdName> account;
  if (accountId) {
    auto reading = services_.db.getAccount(*accountId).getSingleOrNull();
    const auto row = co_await std::move(reading);
    if (row) account = IdName{row->accountId, row->accountName};
  }
  selectedAccount.set(account);
  updateButtonState();
}

bool NewCommunityDialogController::updateButtonState() {
  const bool can = !enteredName_.isEmpty() && selectedMarket.get() && selectedAccount.get();
  state.enable.set(can);
  return can;
}

QCoro::Task<std::vector<Suggestion>> NewCommunityDialogController::assignedMarkets(QString text) {
  auto reading = services_.db.searchAssignedMarkets(likePattern(text)).get();
  const auto rows = co_await std::move(reading);
  using Row = std::decay_t<decltype(rows)>::value_type;
  co_return suggestionsOf(rows, &Row::marketName, &Row::marketId);
}

QCoro::Task<std::vector<Suggestion>> NewCommunityDialogController::searchAccount(QString text) {
  // Read before the first wait, so the search keeps the market it started with.
  const auto market = selectedMarket.get();
  if (!market) co_return std::vector<Suggestion>{};
  auto reading = services_.db.searchMarketAccounts(likePattern(text), market->id).get();
  const auto rows = co_await std::move(reading);
  using Row = std::decay_t<decltype(rows)>::value_type;
  co_return suggestionsOf(rows, &Row::accountName, &Row::accountId);
}

QCoro::Task<bool> NewCommunityDialogController::saveCommunity() {
  const auto market = selectedMarket.get();
  // Checked here as well as in updateButtonState, since the request dereferences the market.
  if (!market) {
    state.errorText.set(QStringLiteral("Select a market"));
    co_return false;
  }
  std::vector<std::int64_t> accountIds;
  if (const auto account = selectedAccount.get()) accountIds.push_back(account->id);
  const CommunityCreate request = CommunityCreateBuilder()
                                      .communityName(enteredName_)
                                      .accountIds(wire::List<std::int64_t>(accountIds))
                                      .marketId(market->id)
                                      .build();
  const bool navigate = navigateOnSave;
  auto call = [&api = services_.api, request]() { return api.getCommunityApi().newCommunity(request); };
  // store dereferences the community, so an answer without one must not reach it.
  auto has = [](const CommunityCreateResult& r) { return r.community().has_value(); };
  // The community and its builder links go into one batch, and the page is pushed only once that
  // write is done, so its row is already in the local database.
  auto store = [&db = services_.db, navigate](const CommunityCreateResult& r) -> QCoro::Task<> {
    db::Batch batch;
    db.community().insertOnConflictUpdateIn(batch, api::toCompanion(*r.community()));
    if (const auto links = r.communityAccounts()) {
      std::vector<db::CommunityAccountCompanion> rows;
      for (const auto& link : *links) rows.push_back(api::toCompanion(link));
      if (!rows.empty()) db.communityAccount().insertAllOnConflictUpdateIn(batch, std::move(rows));
    }
    auto writing = db.batch(std::move(batch));
    co_await std::move(writing);
    qCDebug(logCommunityPages) << "NAVIGATE" << navigate;
    if (navigate)
      pushRoute(QStringLiteral("/community/detail"), QVariant::fromValue<qlonglong>(r.community()->communityId()));
  };
  auto saving =
      runSave<CommunityCreateResult>(state, kNewCommunityFailure, call, has, store, RefusalText::messageAsSent);
  co_return co_await std::move(saving);
}

QCoro::Task<std::shared_ptr<NewCommunityDialogController>> NewCommunityDialogController::withPresets(
    OrgServices services, bool navigateOnSave, std::optional<std::int64_t> accountId,
    std::optional<std::int64_t> marketId) {
  std::optional<IdName> market;
  std::optional<IdName> account;
  try {
    // A given id without a local row leaves the market empty; the default is used only when no id
    // was given.
    if (marketId) {
      auto reading = services.db.market().select(QStringLiteral("market_id = ?1"), {*marketId}).getSingleOrNull();
      const auto row = co_await std::move(reading);
      if (row) market = IdName{row->marketId, row->marketName};
    } else {
      auto reading = services.db.getDefaultMarket();
      const auto row = co_await std::move(reading);
      if (row) market = IdName{row->marketId, row->marketName};
    }
    if (accountId) {
      auto reading = services.db.getAccount(*accountId).getSingleOrNull();
      const auto row = co_await std::move(reading);
      if (row) account = IdName{row->accountId, row->accountName};
    }
  } catch (const std::exception& e) {
    // The dialog still opens after a failed read. The market is read first, so it stays preset if
    // only the builder's read throws.
    logFailure(logCommunityPages, "New community presets could not be read", std::current_exception());
  }
  co_return std::make_shared<NewCommunityDialogController>(account, market, navigateOnSave, services);
}

}  // namespace veltrix
