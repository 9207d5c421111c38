#include "modules/users/user_add_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

#include "api/conversions.h"
#include "api/user_api.h"
#include "api/veltrix_api.h"
#include "controllers/glyph_codes.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "model/user_ad_search_results.h"
#include "model/user_result.h"
#include "modules/common/admin_parts.h"
#include "modules/common/indexed_choices.h"
#include "modules/users/users_controller.h"
#include "widgets/form_dropdowns.h"
#include "widgets/screen.h"
#include "widgets/search_choose_field.h"

namespace veltrix {

namespace {

constexpr int kSmallBodyHeight = 250;

}  // namespace

void UserAddDialogController::onSelectedUserChanged(const std::optional<UserAdSearchResult>& account) {
  selectedAdUser.set(account);
  updateButtonStates();
}

void UserAddDialogController::updateButtonStates() { state.enable.set(selectedAdUser.get().has_value()); }

QCoro::Task<std::vector<UserAdSearchResult>> UserAddDialogController::searchUserAd(QString text) {
  if (text.size() < kMinDirectorySearchLength) co_return std::vector<UserAdSearchResult>{};
  isSearching.set(true);
  std::vector<UserAdSearchResult> found;
  try {
    auto searching = locator().get<api::VeltrixApi>().getUserApi().searchAdUser(text);
    const auto answer = co_await std::move(searching);
    if (answer.data && answer.data->results()) found = answer.data->results()->items();
  } catch (...) {
    isSearching.set(false);
    throw;
  }
  isSearching.set(false);
  co_return found;
}

QCoro::Task<bool> UserAddDialogController::saveUser() {
  if (!selectedAdUser.get()) co_return false;
  const QString username = selectedAdUser.get()->username();
  auto call = [username] { return locator().get<api::VeltrixApi>().getUserApi().createUserFromAd(username); };
  auto hasUser = [](const UserResult& result) { return result.user().has_value(); };
  auto store = [this](const UserResult& result) -> QCoro::Task<> {
    db::AppDb& db = locator().get<db::AppDb>();
    const User user = *result.user();
    auto storing = db.user().insertOnConflictUpdate(api::toCompanion(user));
    co_await std::move(storing);
    auto reading = db.user().select(QStringLiteral("user_id = ?1"), {user.userId()}).getSingleOrNull();
    createdUser = co_await std::move(reading);
  };
  auto saving = runSave<UserResult>(state, kAddUserFailed, call, hasUser, store);
  co_return co_await std::move(saving);
}

QCoro::Task<> openAddUserDialog() {
  DialogControllerScope<UserAddDialogController> scope(std::make_shared<UserAddDialogController>());
  UserAddDialogController& controller = *scope;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(8);
  if (Screen::isPhone()) body->setFixedHeight(kSmallBodyHeight);
  column->addWidget(fieldLabel(QStringLiteral("User Type"), body));
  QComboBox* type = buildUserTypeDropdown(body);
  type->setAccessibleName(QStringLiteral("User Type"));
  // Its one choice cannot change, so it takes no focus: the search field is
  // the first input.
  type->setEnabled(false);
  column->addWidget(type);
  column->addWidget(fieldLabel(QStringLiteral("Active Directory User"), body));
  const IndexedChoices<UserAdSearchResult> choices;
  auto search = choices.search([keep = scope.shared()](QString text) { return keep->searchUserAd(std::move(text)); },
                               [](const UserAdSearchResult& found) {
                                 return found.username() + QStringLiteral(" \u2014 ") + found.email();
                               });
  auto chosen = choices.chosen([&controller](std::optional<UserAdSearchResult> found) {
    controller.onSelectedUserChanged(found);
  });
  auto* account = new SearchChooseField(QStringLiteral("users"), QStringLiteral("Search for user..."), glyphs::user,
                                        search, chosen, body);
  account->setObjectName(QStringLiteral("directoryUserField"));
  column->addWidget(account);
  controller.selectedAdUser.watch(account, [account](const std::optional<UserAdSearchResult>& chosenAccount) {
    account->setChoice(chosenAccount ? std::optional<QString>(chosenAccount->username()) : std::nullopt);
  });

  StandardDialog dialog;
  dialog.title = QStringLiteral("Add user");
  dialog.body = body;
  dialog.confirm = [&controller] { return controller.saveUser(); };
  auto showing = showStandardDialog(std::move(dialog), controller.state);
  co_await std::move(showing);
  if (controller.createdUser) {
    // The users page may have been left while the dialog was open.
    if (auto* page = locator().find<UsersController>()) {
      auto selecting = page->selectUser(*controller.createdUser);
      co_await std::move(selecting);
    }
  }
}

}  // namespace veltrix
