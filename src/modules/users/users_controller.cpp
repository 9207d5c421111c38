/*
 * Keeps the selected user's configuration as a baseline and the edits as differences from it.
 * Choosing a user loads a configuration as the new baseline; edits then set changed flags, and
 * these flags decide canSave. Saving turns the differences into one update, and the configuration
 * that comes back replaces the baseline. Loading and saving both finish with endEditing(), which
 * returns the edits to the baseline. The user list is a query picked by the signed-in user's role
 * and the filter text.
 */
#include "modules/users/users_controller.h"

#include <QLoggingCategory>

#include "api/conversions.h"
#include "api/user_api.h"
#include "api/veltrix_api.h"
#include "controllers/auth_service.h"
#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "model/user_config_update_result.h"
#include "modules/users/user_add_dialog_controller.h"

namespace veltrix {

namespace {

bool signedInIsGlobalAdmin() { return locator().get<AuthService>().isGlobalAdmin(); }

bool signedInIsDivisionAdmin() { return locator().get<AuthService>().isDivisionAdmin(); }

// The page may have been left while the dialog was open.
QCoro::Task<> selectIfStillOpen(std::weak_ptr<UsersController> page, db::UserData user) {
  // The lock holds the page's controller for the whole selection. When that controller is already
  // gone, the new user is simply not selected.
  const auto open = page.lock();
  if (!open) co_return;
  auto selecting = open->selectUser(std::move(user));
  co_await std::move(selecting);
}

}  // namespace

UsersServices UsersServices::fromLocator() {
  return {locator().get<db::AppDb>(), locator().get<api::VeltrixApi>(), locator().get<AuthService>()};
}

UsersController::UsersController() : UsersController(UsersServices::fromLocator()) {}

UsersController::UsersController(UsersServices services) : services_(services) {}

std::shared_ptr<UserAddDialogController> UsersController::addUserDialog() {
  auto dialog = std::make_shared<UserAddDialogController>(services_);
  // A weak pointer keeps the dialog from prolonging the life of the page's controller.
  dialog->onCreated = [page = weak_from_this()](db::UserData user) { return selectIfStillOpen(page, std::move(user)); };
  return dialog;
}

RoleDescription RoleDescription::forUserRole(UserRole role) {
  switch (role) {
    case UserRole::unknown:
      return {role, QStringLiteral("Unknown"), QString()};
    case UserRole::globalAdmin:
      return {role, QStringLiteral("Global Admin"), QString()};
    case UserRole::divisionAdmin:
      return {role, QStringLiteral("Division Admin"), QStringLiteral("Admin for assigned divisions")};
    case UserRole::field:
      return {role, QStringLiteral("Field User"), QString()};
    case UserRole::office:
      return {role, QStringLiteral("Office User"), QString()};
    // A role without its own case is replaced by undefined, so the returned role can differ from
    // the one passed in.
    default:
      return {UserRole::undefined, QStringLiteral("Undefined"),
              QStringLiteral("This role is unsupported in your version of Veltrix")};
  }
}

std::vector<RoleDescription> RoleDescription::getAllowed() {
  std::vector<UserRole> roles;
  // The global check comes first, so someone with both roles gets the longer list. With neither
  // role the list stays empty.
  if (signedInIsGlobalAdmin()) {
    roles = {UserRole::globalAdmin, UserRole::divisionAdmin, UserRole::field, UserRole::office};
  } else if (signedInIsDivisionAdmin()) {
    roles = {UserRole::divisionAdmin, UserRole::field, UserRole::office};
  }
  std::vector<RoleDescription> allowed;
  for (UserRole role : roles) allowed.push_back(forUserRole(role));
  return allowed;
}

QCoro::Task<> UsersController::selectUser(db::UserData row) {
  // Keeps this object alive through the wait, even when its other owners let go of it.
  const auto self = shared_from_this();
  // Taken from the configuration rather than from selectedUserId, because the configuration is
  // what stays in place when the read fails. With none loaded, -1 stands for nobody.
  const std::int64_t previous = selectedConfig.get() ? selectedConfig.get()->user().userId() : -1;
  isLoading.set(true);
  selectedUserId.set(row.userId);
  try {
    auto reading = services_.api.getUserApi().getUserConfiguration(row.userId);
    const auto answer = co_await std::move(reading);
    // An answer without data clears the configuration, so no details remain to be edited.
    selectedConfig.set(answer.data);
    if (answer.data) initUserFields(*answer.data);
    endEditing();
  } catch (...) {
    // The failure is logged and not rethrown, so isLoading is lowered below on either path.
    logFailure(logUi, "Reading the user configuration failed", std::current_exception());
    selectedUserId.set(previous);
  }
  isLoading.set(false);
}

// Copies the baseline into the edited values and empties the pending sets, but leaves the changed
// flags to endEditing(). The revision is raised last so that its watchers read the emptied sets.
void UsersController::initUserFields(const UserConfig& config) {
  editedEmail = config.user().email();
  editedIsEnabled = config.user().isEnabled();
  for (auto* set : {&divisionsToAdd, &divisionsToRemove, &marketsToAdd, &marketsToRemove}) set->clear();
  rolesToAdd.clear();
  rolesToRemove.clear();
  pendingRevision.set(pendingRevision.get() + 1);
}

// The values are restored before resetKeys(), because a watcher of the key copies editedEmail into
// the field. canSave is computed last, from the lowered flags.
void UsersController::endEditing() {
  if (selectedConfig.get()) initUserFields(*selectedConfig.get());
  for (auto* flag : {&emailChanged, &enabledChanged, &divisionsChanged, &marketsChanged, &rolesChanged}) {
    flag->set(false);
  }
  resetKeys();
  updateSaveButton();
}

// The number itself has no meaning. Raising it gives watchers a change to react to even when the
// stored address is the same as before.
void UsersController::resetKeys() { emailFieldKey.set(emailFieldKey.get() + 1); }

void UsersController::updateSaveButton() {
  canSave.set(emailChanged.get() || enabledChanged.get() || divisionsChanged.get() || marketsChanged.get() ||
              rolesChanged.get());
}

// Compares with the stored address instead of noting that something was typed, so typing the old
// address again lowers the flag, and canSave with it if nothing else has changed.
void UsersController::onEmailChanged(const QString& text) {
  editedEmail = text;
  emailChanged.set(selectedConfig.get() && text != selectedConfig.get()->user().email());
  updateSaveButton();
}

void UsersController::onUserEnabledChanged(bool value) {
  editedIsEnabled = value;
  enabledChanged.set(selectedConfig.get() && value != selectedConfig.get()->user().isEnabled());
  updateSaveButton();
}

// Records a checkbox as a difference from the assigned values, so a change that is taken back
// leaves no trace. With 1 and 2 assigned, unchecking 2 puts it into remove and checking it again
// takes it out; checking 3 puts it into add and unchecking it takes it out. Assigned values go
// only into remove and others only into add, so the two sets do not overlap.
template <typename T>
void UsersController::toggle(const std::vector<T>& assigned, InsertionOrderedSet<T>& add,
                             InsertionOrderedSet<T>& remove, const T& value, bool checked, Observable<bool>& changed) {
  const bool isAssigned = std::find(assigned.begin(), assigned.end(), value) != assigned.end();
  if (checked && isAssigned) remove.erase(value);
  else if (checked) add.insert(value);
  else if (isAssigned) remove.insert(value);
  else add.erase(value);
  changed.set(!remove.empty() || !add.empty());
  // Raised even when the changed flag keeps its value, as with the second box altered in a group,
  // so that the checkboxes still refresh.
  pendingRevision.set(pendingRevision.get() + 1);
  updateSaveButton();
}

void UsersController::toggleDivision(std::int64_t id, bool checked) {
  toggle(getOriginalAssignedDivisionIds(), divisionsToAdd, divisionsToRemove, id, checked, divisionsChanged);
}

void UsersController::toggleMarket(std::int64_t id, bool checked) {
  toggle(getOriginalAssignedMarketIds(), marketsToAdd, marketsToRemove, id, checked, marketsChanged);
}

void UsersController::onRoleToggled(UserRole role, bool checked) {
  toggle(getOriginalAssignedRoles(), rolesToAdd, rolesToRemove, role, checked, rolesChanged);
}

std::vector<std::int64_t> UsersController::getOriginalAssignedDivisionIds() const {
  std::vector<std::int64_t> ids;
  if (!selectedConfig.get()) return ids;
  for (const auto& division : selectedConfig.get()->divisions()) {
    // The configuration can also list divisions the user does not have; an entry counts as
    // assigned only when it carries a userDivisionId.
    if (division.userDivisionId()) ids.push_back(division.divisionId());
  }
  return ids;
}

std::vector<std::int64_t> UsersController::getOriginalAssignedMarketIds() const {
  std::vector<std::int64_t> ids;
  if (!selectedConfig.get()) return ids;
  for (const auto& market : selectedConfig.get()->markets()) {
    // As with divisions, a market without a userMarketId is listed but not assigned.
    if (market.userMarketId()) ids.push_back(market.marketId());
  }
  return ids;
}

std::vector<UserRole> UsersController::getOriginalAssignedRoles() const {
  if (!selectedConfig.get()) return {};
  return selectedConfig.get()->roles().items();
}

std::vector<UserRole> UsersController::effectiveRoles() const {
  return effectiveSet(getOriginalAssignedRoles(), rolesToAdd, rolesToRemove);
}

// Answers for the state after a save: an assigned division waiting in the remove set gives false,
// an unassigned one waiting in the add set gives true.
bool UsersController::isDivisionEffective(std::int64_t id) const {
  const auto ids = effectiveSet(getOriginalAssignedDivisionIds(), divisionsToAdd, divisionsToRemove);
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool UsersController::isMarketEffective(std::int64_t id) const {
  const auto ids = effectiveSet(getOriginalAssignedMarketIds(), marketsToAdd, marketsToRemove);
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The two has-flags start as false and are raised only together with a changed value, so an
// untouched e-mail or enabled state is marked as not part of the update. The add and remove lists
// are passed along even when they are empty.
UserConfigUpdate UsersController::buildUserConfigUpdate() const {
  UserConfigUpdateBuilder update;
  update.userId(selectedConfig.get() ? selectedConfig.get()->user().userId() : -1)
      .hasEmail(false)
      .hasIsEnabled(false)
      .addDivisionIds(wire::List<std::int64_t>(divisionsToAdd.items()))
      .removeDivisionIds(wire::List<std::int64_t>(divisionsToRemove.items()))
      .addMarketIds(wire::List<std::int64_t>(marketsToAdd.items()))
      .removeMarketIds(wire::List<std::int64_t>(marketsToRemove.items()))
      .addRoles(wire::List<UserRole>(rolesToAdd.items()))
      .removeRoles(wire::List<UserRole>(rolesToRemove.items()));
  if (emailChanged.get()) update.email(editedEmail).hasEmail(true);
  if (enabledChanged.get()) update.isEnabled(editedIsEnabled).hasIsEnabled(true);
  return update.build();
}

QCoro::Task<> UsersController::saveUser() {
  // A second call during a running save returns here, so this controller has one update under way
  // at a time.
  if (!canSave.get() || isSaving.get()) co_return;
  const auto self = shared_from_this();
  isSaving.set(true);
  if (!selectedConfig.get()) {
    isSaving.set(false);
    co_return;
  }
  try {
    auto sending = services_.api.getUserApi().updateUserConfiguration(buildUserConfigUpdate());
    const auto answer = co_await std::move(sending);
    // Without success and a returned configuration nothing is reset: the pending changes stay and
    // can be sent again. A request that throws leaves them in place too.
    if (answer.data && answer.data->success() && answer.data->userConfig()) {
      const UserConfig config = *answer.data->userConfig();
      // The local row is written before the baseline is replaced, so a failed write also leaves
      // the edits pending.
      auto storing = services_.db.user().insertOnConflictUpdate(api::toUserCompanion(config));
      co_await std::move(storing);
      selectedConfig.set(config);
      initUserFields(config);
      endEditing();
    }
  } catch (...) {
    logFailure(logUi, "Saving the user configuration failed", std::current_exception());
  }
  isSaving.set(false);
}

// The filter "an" becomes "%an%", and an empty one "%%". A global admin gets the query over all
// users even when also a division admin; with neither role there is no query at all.
std::optional<db::Query<db::UserData>> UsersController::getUsers() const {
  const QString pattern = QStringLiteral("%") + userFilter.get() + QStringLiteral("%");
  if (services_.auth.isGlobalAdmin()) return services_.db.getAllUsers(pattern);
  if (services_.auth.isDivisionAdmin()) return services_.db.getUserForAssignedDivision(pattern);
  return std::nullopt;
}

void UsersController::updateUserFilter(const QString& text) { userFilter.set(text); }

// Without a configuration the answer is true. It is false only when a division admin looks at a
// user who holds the global admin role.
bool UsersController::isUserEditable(const std::optional<UserConfig>& config) {
  if (!config) return true;
  const auto& roles = config->roles().items();
  const bool configIsGlobal = std::find(roles.begin(), roles.end(), UserRole::globalAdmin) != roles.end();
  return !(signedInIsDivisionAdmin() && configIsGlobal);
}

// Gives the list something to watch like any other query; the function ignores its context and
// returns no rows.
db::Query<db::UserData> UsersController::noUsers() {
  db::AppDb& db = locator().get<db::AppDb>();
  return db::Query<db::UserData>(&db, {QStringLiteral("User")},
                                 [](db::DbContext&) { return std::vector<db::UserData>{}; });
}

}  // namespace veltrix
