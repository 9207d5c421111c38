/*
 * Searches the builders for a community, keeps the picked one and sends the link or its removal to
 * the service. The picked builder alone decides whether the add dialog can be confirmed: a change
 * of it sets state.enable. Both actions pass the request as a callable to a helper, together with
 * the dialog's state, the failure text and the local table, and return the helper's bool.
 */
#include "modules/community/account_section_controller.h"

#include "api/community_api.h"
#include "api/veltrix_api.h"
#include "controllers/dialog_records.h"
#include "database/app_db.h"
#include "model/community_account_result.h"

namespace veltrix {

namespace {
const QString kCommunityAccountAddFailure = QStringLiteral("Failed to add builder to community");
const QString kCommunityAccountRemoveFailure = QStringLiteral("Failed to remove builder from community");
}  // namespace

CommunityAccountAddDialogController::CommunityAccountAddDialogController(std::int64_t id, QString name,
                                                                         OrgServices services)
    : communityId(id), communityName(std::move(name)), services_(services) {}

QCoro::Task<std::vector<Suggestion>> CommunityAccountAddDialogController::searchAccount(QString text) {
  auto reading = services_.db.searchAccountsForCommunity(communityId, likePattern(text)).get();
  const auto rows = co_await std::move(reading);
  using Row = std::decay_t<decltype(rows)>::value_type;
  co_return suggestionsOf(rows, &Row::accountName, &Row::accountId);
}

void CommunityAccountAddDialogController::onSelectedAccountChanged(std::optional<IdName> account) {
  chosenAccount.set(std::move(account));
  // Must follow the set above, as the button state is computed from the stored choice.
  updateButtonStates();
}

void CommunityAccountAddDialogController::updateButtonStates() { state.enable.set(chosenAccount.get().has_value()); }

QCoro::Task<bool> CommunityAccountAddDialogController::saveCommunityAccount() {
  const auto account = chosenAccount.get();
  // Guards the dereference below when nothing is picked; no request is sent.
  if (!account) co_return false;
  const std::int64_t community = communityId;
  // The ids are copied, so a later change of the choice cannot alter the request; only the API
  // object is held by reference.
  auto call = [&api = services_.api, community, id = account->id]() {
    return api.getCommunityApi().addCommunityAccount(community, id);
  };
  auto saving =
      saveAndStore<CommunityAccountResult>(state, kCommunityAccountAddFailure, call, services_.db.communityAccount(),
                                           &CommunityAccountResult::communityAccount);
  co_return co_await std::move(saving);
}

QCoro::Task<bool> CommunityAccountDeleteDialogController::deleteCommunityAccount() {
  const std::int64_t id = row.communityAccountId;
  auto call = [&api = services_.api, id]() { return api.getCommunityApi().deleteCommunityAccount(id); };
  auto removing = removeAndDelete(state, kCommunityAccountRemoveFailure, call, services_.db.communityAccount(), id);
  co_return co_await std::move(removing);
}

}  // namespace veltrix
