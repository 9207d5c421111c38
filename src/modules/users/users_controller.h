#pragma once
// The users page's state: the list of users the signed-in administrator may
// manage, the selected user's configuration as the service sent it, and the
// pending changes (e-mail, enabled state, roles, divisions, markets) that
// travel together in one update.

#include <QString>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/org_tables.h"
#include "database/query.h"
#include "model/user_config.h"
#include "model/user_config_update.h"
#include "model/user_role.h"

namespace veltrix {

namespace api {
class VeltrixApi;
}
namespace db {
class AppDb;
}
class AuthService;
class UserAddDialogController;

// The services the users page works with.
struct UsersServices {
  db::AppDb& db;
  api::VeltrixApi& api;
  // Whose roles decide which users the list holds.
  AuthService& auth;
  // The registered ones.
  static UsersServices fromLocator();
};

// A set that remembers the order in which its values entered it.
template <typename T>
class InsertionOrderedSet {
 public:
  bool contains(const T& value) const { return std::find(items_.begin(), items_.end(), value) != items_.end(); }
  void insert(const T& value) {
    if (!contains(value)) items_.push_back(value);
  }
  void erase(const T& value) { std::erase(items_, value); }
  void clear() { items_.clear(); }
  bool empty() const { return items_.empty(); }
  const std::vector<T>& items() const { return items_; }

 private:
  std::vector<T> items_;
};

// A role with the title and description the page shows for it.
struct RoleDescription {
  UserRole role;
  QString title;
  QString description;

  static RoleDescription forUserRole(UserRole role);
  // The roles the signed-in user may grant, in the order shown.
  static std::vector<RoleDescription> getAllowed();
};

// The assigned set of a configuration plus the add set minus the remove set.
template <typename T>
std::vector<T> effectiveSet(const std::vector<T>& assigned, const InsertionOrderedSet<T>& add,
                            const InsertionOrderedSet<T>& remove) {
  std::vector<T> effective;
  for (const T& value : assigned) {
    if (!remove.contains(value)) effective.push_back(value);
  }
  for (const T& value : add.items()) {
    if (std::find(effective.begin(), effective.end(), value) == effective.end()) effective.push_back(value);
  }
  return effective;
}

// Held by shared pointer: a running request keeps it alive when the page
// is left meanwhile.
class UsersController : public std::enable_shared_from_this<UsersController> {
 public:
  // The registered services.
  UsersController();
  explicit UsersController(UsersServices services);

  Observable<std::optional<UserConfig>> selectedConfig;
  Observable<std::int64_t> selectedUserId{-1};
  Observable<bool> isLoading{false};
  Observable<bool> isSaving{false};
  Observable<bool> canSave{false};
  Observable<QString> userFilter{QString()};
  Observable<bool> emailChanged{false};
  Observable<bool> enabledChanged{false};
  Observable<bool> divisionsChanged{false};
  Observable<bool> marketsChanged{false};
  Observable<bool> rolesChanged{false};
  // A new value makes the e-mail field show the stored address again.
  Observable<int> emailFieldKey{0};
  // Counts every change of the pending sets, for the checkboxes.
  Observable<int> pendingRevision{0};

  InsertionOrderedSet<std::int64_t> divisionsToAdd, divisionsToRemove;
  InsertionOrderedSet<std::int64_t> marketsToAdd, marketsToRemove;
  InsertionOrderedSet<UserRole> rolesToAdd, rolesToRemove;
  QString editedEmail;
  bool editedIsEnabled = false;

  // Reads the row's configuration and resets editing. A failed read keeps
  // the previous user's configuration and changes, and selects it again.
  QCoro::Task<> selectUser(db::UserData row);
  void initUserFields(const UserConfig& config);
  void endEditing();
  void resetKeys();
  void updateSaveButton();
  void onEmailChanged(const QString& text);
  void onUserEnabledChanged(bool value);
  void toggleDivision(std::int64_t id, bool checked);
  void toggleMarket(std::int64_t id, bool checked);
  void onRoleToggled(UserRole role, bool checked);

  std::vector<std::int64_t> getOriginalAssignedDivisionIds() const;
  std::vector<std::int64_t> getOriginalAssignedMarketIds() const;
  std::vector<UserRole> getOriginalAssignedRoles() const;
  std::vector<UserRole> effectiveRoles() const;
  bool isDivisionEffective(std::int64_t id) const;
  bool isMarketEffective(std::int64_t id) const;

  UserConfigUpdate buildUserConfigUpdate() const;
  // Sends the pending changes while Save may be pressed; the returned
  // configuration replaces the shown one.
  QCoro::Task<> saveUser();

  // The watched list for the signed-in user's roles; none for a user who
  // administers nobody.
  std::optional<db::Query<db::UserData>> getUsers() const;
  // The list of someone who administers nobody: always empty.
  static db::Query<db::UserData> noUsers();
  void updateUserFilter(const QString& text);

  // The "Add user" dialog's controller, whose new user this page selects
  // (when the page is still open by then).
  std::shared_ptr<UserAddDialogController> addUserDialog();

  // Whether the signed-in user may edit the configuration.
  static bool isUserEditable(const std::optional<UserConfig>& config);

 private:
  UsersServices services_;

  template <typename T>
  void toggle(const std::vector<T>& assigned, InsertionOrderedSet<T>& add, InsertionOrderedSet<T>& remove,
              const T& value, bool checked, Observable<bool>& changed);
};

}  // namespace veltrix
