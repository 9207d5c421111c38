#pragma once
// The state of the "Add user" dialog: the account chosen from the
// organisation's directory (searched through the service), and the user
// created from it, stored locally and handed to whoever opened the dialog
// (the users page selects it).

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "core/observable.h"
#include "database/org_tables.h"
#include "model/user_ad_search_result.h"
#include "modules/users/users_controller.h"

namespace veltrix {

inline const QString kAddUserFailed = QStringLiteral("Failed to add user.");
// Shorter texts are not sent to the directory search.
inline constexpr int kMinDirectorySearchLength = 2;

class UserAddDialogController {
 public:
  explicit UserAddDialogController(UsersServices services);

  DialogState state;
  Observable<std::optional<UserAdSearchResult>> selectedAdUser;
  Observable<bool> isSearching{false};
  std::optional<db::UserData> createdUser;
  // Given the created user once the dialog has closed; unset: nobody is told.
  std::function<QCoro::Task<>(db::UserData)> onCreated;

  void onSelectedUserChanged(const std::optional<UserAdSearchResult>& account);
  void updateButtonStates();
  QCoro::Task<std::vector<UserAdSearchResult>> searchUserAd(QString text);
  QCoro::Task<bool> saveUser();
  // Hands the created user, if any, to `onCreated`.
  QCoro::Task<> finish();

 private:
  UsersServices services_;
};

}  // namespace veltrix
