/*
 * Carries an account from the directory search to a stored local user. Choosing an account enables
 * the dialog's state, saving asks the service to create the user and writes the answer to the
 * local database, and finishing passes the stored row to the callback. createdUser links the last
 * two steps, so finish() has to come after saveUser().
 */
#include "modules/users/user_add_dialog_controller.h"

#include "api/conversions.h"
#include "api/user_api.h"
#include "api/veltrix_api.h"
#include "database/app_db.h"
#include "model/user_ad_search_results.h"
#include "model/user_result.h"

namespace veltrix {

UserAddDialogController::UserAddDialogController(UsersServices services) : services_(services) {}

void UserAddDialogController::onSelectedUserChanged(const std::optional<UserAdSearchResult>& account) {
  selectedAdUser.set(account);
  updateButtonStates();
}

void UserAddDialogController::updateButtonStates() { state.enable.set(selectedAdUser.get().has_value()); }

QCoro::Task<std::vector<UserAdSearchResult>> UserAddDialogController::searchUserAd(QString text) {
  // With the limit of 2, "a" gives an empty list without a request, while "an" is sent.
  if (text.size() < kMinDirectorySearchLength) co_return std::vector<UserAdSearchResult>{};
  isSearching.set(true);
  std::vector<UserAdSearchResult> found;
  try {
    auto searching = services_.api.getUserApi().searchAdUser(text);
    const auto answer = co_await std::move(searching);
    // An answer without data or without results counts as nothing found.
    if (answer.data && answer.data->results()) found = answer.data->results()->items();
  } catch (...) {
    // Lowered before rethrowing, because a failure skips the line after the handler and
    // isSearching would stay true.
    isSearching.set(false);
    throw;
  }
  isSearching.set(false);
  co_return found;
}

QCoro::Task<bool> UserAddDialogController::saveUser() {
  if (!selectedAdUser.get()) co_return false;
  // Copied, so a selection changed during the request cannot alter the name that is sent.
  const QString username = selectedAdUser.get()->username();
  api::VeltrixApi& api = services_.api;
  auto call = [&api, username] { return api.getUserApi().createUserFromAd(username); };
  auto hasUser = [](const UserResult& result) { return result.user().has_value(); };
  auto store = [this](const UserResult& result) -> QCoro::Task<> {
    db::AppDb& db = services_.db;
    const User user = *result.user();
    auto storing = db.user().insertOnConflictUpdate(api::toCompanion(user));
    co_await std::move(storing);
    // The row is read back so that createdUser holds what the database stored, not what the
    // service answered.
    auto reading = db.user().select(QStringLiteral("user_id = ?1"), {user.userId()}).getSingleOrNull();
    createdUser = co_await std::move(reading);
  };
  auto saving = runSave<UserResult>(state, kAddUserFailed, call, hasUser, store);
  co_return co_await std::move(saving);
}

QCoro::Task<> UserAddDialogController::finish() {
  if (!createdUser || !onCreated) co_return;
  auto telling = onCreated(*createdUser);
  co_await std::move(telling);
}

}  // namespace veltrix
