#pragma once
// The "Add user" dialog: find an account of the organisation's directory
// through the service, create the user from it, and select the new user on
// the users page.

#include <QString>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/org_tables.h"
#include "model/user_ad_search_result.h"
#include "widgets/dialog_flow.h"

namespace veltrix {

inline const QString kAddUserFailed = QStringLiteral("Failed to add user.");
// Shorter texts are not sent to the directory search.
inline constexpr int kMinDirectorySearchLength = 2;

class UserAddDialogController {
 public:
  DialogState state;
  Observable<std::optional<UserAdSearchResult>> selectedAdUser;
  Observable<bool> isSearching{false};
  std::optional<db::UserData> createdUser;

  void onSelectedUserChanged(const std::optional<UserAdSearchResult>& account);
  void updateButtonStates();
  QCoro::Task<std::vector<UserAdSearchResult>> searchUserAd(QString text);
  QCoro::Task<bool> saveUser();
};

// Opens the dialog; completes when it has closed and the new user, if any,
// has been selected.
QCoro::Task<> openAddUserDialog();

}  // namespace veltrix
