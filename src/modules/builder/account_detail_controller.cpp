/*
 * Reads one builder from the local database, compares the user's edits with it and sends the
 * changed parts as a partial update. Each change handler stores its edit, recomputes its own mark
 * and ends in updateSaveButton, which joins the marks with the edit mode. account_ is the stored
 * side of those comparisons, so it is replaced before the edit fields are refilled. A successful
 * save goes through the database and back into account_, and endEditing then resets the edit
 * state.
 */
#include "modules/builder/account_detail_controller.h"

#include "api/account_api.h"
#include "api/conversions.h"
#include "api/veltrix_api.h"
#include "controllers/local_state.h"
#include "core/failure_log.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "model/account_update_result.h"
#include "modules/builder/account_division_dialogs_controller.h"
#include "modules/common/org_common.h"
#include "modules/community/community_detail_controller.h"
#include "modules/community/new_community_dialog_controller.h"

namespace veltrix {

namespace {
const QString kUpdateFailure = QStringLiteral("Failed to update builder.");

// Empty for a builder without a master, the same value a cleared choice has.
std::optional<IdName> masterOf(const db::AccountExpanded& record) {
  if (!record.accountMaster) return std::nullopt;
  return IdName{record.accountMaster->accountMasterId, record.accountMaster->accountMasterName};
}
}  // namespace

AccountDetailController::AccountDetailController(std::int64_t id, OrgServices services)
    : accountId(id), services_(services) {
  // The listener holds a bare this. emailWatch_ is declared after emailController, so it is
  // destroyed first.
  emailWatch_ = emailController.addresses().addListener([this] { emailListChanged(); });
}

AccountDetailController::~AccountDetailController() = default;

QCoro::Task<std::optional<db::AccountExpanded>> AccountDetailController::getAccountData() {
  auto reading = services_.db.getAccount(accountId).getSingleOrNull();
  auto row = co_await std::move(reading);
  if (row) {
    // Set before initAccountFields: refilling the e-mail controller can reach emailListChanged,
    // which compares with account_. When no row is found, the earlier record, fields and revision
    // stay as they were.
    account_ = *row;
    initAccountFields(*row);
    dataRevision.set(dataRevision.get() + 1);
  }
  co_return row;
}

// Refills the edited values but leaves the name and master marks alone; endEditing clears those
// itself.
void AccountDetailController::initAccountFields(const db::AccountExpanded& record) {
  editedName = record.accountName;
  selectedAccountMaster.set(masterOf(record));
  emailController.clear();
  emailController.addAllEmails(record.noteEmailRecipients);
}

void AccountDetailController::onAccountNameChanged(const QString& text) {
  editedName = text;
  // Compared with the stored name, not the previous text: with "North" stored, typing "North1"
  // sets the mark and deleting the 1 clears it.
  nameChanged.set(text != (account_ ? account_->accountName : QString()));
  updateSaveButton();
}

void AccountDetailController::onSelectedAccountMasterChanged(std::optional<IdName> accountMaster) {
  selectedAccountMaster.set(accountMaster);
  const std::optional<std::int64_t> stored = account_ && account_->accountMaster
                                                 ? std::optional<std::int64_t>(account_->accountMaster->accountMasterId)
                                                 : std::nullopt;
  const std::optional<std::int64_t> chosen =
      accountMaster ? std::optional<std::int64_t>(accountMaster->id) : std::nullopt;
  // Ids are compared, and two empty values are equal. With 7 stored, clearing the choice sets the
  // mark and choosing 7 again clears it.
  accountMasterChanged.set(chosen != stored);
  updateSaveButton();
}

QCoro::Task<std::vector<Suggestion>> AccountDetailController::searchAccountMasters(QString text) {
  auto reading = services_.db.searchAccountMaster(likePattern(text)).get();
  const auto rows = co_await std::move(reading);
  using Row = std::decay_t<decltype(rows)>::value_type;
  co_return suggestionsOf(rows, &Row::accountMasterName, &Row::accountMasterId);
}

void AccountDetailController::emailListChanged() {
  const QStringList list = emailController.emails();
  emailList.set(list);
  // List comparison heeds order, so the same addresses in another order count as a change.
  emailsChanged.set(list != (account_ ? account_->noteEmailRecipients : QStringList()));
  updateSaveButton();
}

void AccountDetailController::updateSaveButton() {
  saveEnabled.set(editing.get() && (nameChanged.get() || accountMasterChanged.get() || emailsChanged.get()));
}

bool AccountDetailController::editingOrNotEmpty(const std::optional<IdName>& accountMaster) const {
  return editing.get() || accountMaster.has_value();
}

// An external user is turned down even when an admin.
bool AccountDetailController::canEditEmails() { return userIsAnyAdmin() && !userIsExternal(); }

AccountUpdate AccountDetailController::buildAccountUpdate() const {
  AccountUpdateBuilder update;
  update.accountId(accountId);
  if (nameChanged.get()) update.accountName(editedName).hasAccountName(true);
  // The flag is sent even when the choice was cleared: a set flag without an id means the master
  // was removed, while no flag means it was not touched.
  if (accountMasterChanged.get()) {
    if (const auto master = selectedAccountMaster.get()) update.accountMasterId(master->id);
    update.hasAccountMasterId(true);
  }
  // Only users who may edit the recipients send them: a stored list that
  // loads changed (a repeated address) must not be rewritten by anyone else.
  if (emailsChanged.get() && canEditEmails()) {
    update
        .noteEmailRecipients(wire::List<QString>(std::vector<QString>(emailList.get().begin(), emailList.get().end())))
        .hasNoteEmailRecipients(true);
  }
  return update.build();
}

QCoro::Task<> AccountDetailController::saveAccount() {
  // The name field also calls this, so the button's state is checked here, and a second call
  // during a running save does nothing.
  if (!saveEnabled.get() || saving.get()) co_return;
  // Keeps the controller alive across the awaits if the page closes meanwhile. This needs a
  // controller owned by a shared_ptr.
  const auto keep = shared_from_this();
  saving.set(true);
  errorText.set(QString());
  try {
    auto sending = services_.api.getAccountApi().updateAccount(buildAccountUpdate());
    const auto answer = co_await std::move(sending);
    if (answer.data) {
      const AccountUpdateResult& result = *answer.data;
      if (result.success() && result.account()) {
        // The answer is stored first and then read back through getAccount, because account_ holds
        // the expanded row with its master and market names.
        auto writing = services_.db.account().insertOnConflictUpdate(api::toCompanion(*result.account()));
        co_await std::move(writing);
        auto reading = services_.db.getAccount(accountId).getSingle();
        account_ = co_await std::move(reading);
        dataRevision.set(dataRevision.get() + 1);
        endEditing();
      } else if (!result.success()) {
        // A refused update leaves the edit mode and the edits in place beside the message.
        errorText.set(result.message().value_or(QString()));
      }
    }
  } catch (const std::exception& e) {
    logFailureUnlessRefused(logOrgPages, kUpdateFailure, std::current_exception());
    errorText.set(kUpdateFailure);
  }
  // Reached after success, refusal and a caught exception alike, so a later save can start.
  saving.set(false);
}

// Serves both Cancel and a finished save; what the fields return to depends on whether account_
// was replaced before.
void AccountDetailController::endEditing() {
  if (account_) initAccountFields(*account_);
  // The marks are cleared after the refill, since loading a stored list with a repeated address
  // can itself set emailsChanged.
  accountMasterChanged.set(false);
  nameChanged.set(false);
  emailsChanged.set(false);
  errorText.set(QString());
  nameFieldKey.set(nameFieldKey.get() + 1);
  editing.set(false);
  updateSaveButton();
}

QString AccountDetailController::displayDateUpdated() const {
  return account_ ? lastUpdatedText(account_->updatedAt) : QString();
}

db::Query<db::DivisionAccountConfigExpanded> AccountDetailController::getDivisionsForAccountStream() const {
  return services_.db.getDivisionsForAccount(accountId);
}

db::Query<db::GetCommunitiesForAccountResult> AccountDetailController::watchCommunitiesForAccount() const {
  return services_.db.getCommunitiesForAccount(accountId);
}

void AccountDetailController::navigateToLotGridForAccount(bool showCompleted) {
  if (!account_) return;
  auto& state = locator().get<LocalState>();
  // The shared state is filled before the route opens, so the lots page can find its filter there.
  state.setAccountQuery(account_->accountId, account_->accountName);
  state.showCompleted.set(showCompleted);
  pushRoute(QStringLiteral("/lots"));
}

std::shared_ptr<AccountDivisionAddDialogController> AccountDetailController::addDivisionDialog(
    db::AccountExpanded account) const {
  return std::make_shared<AccountDivisionAddDialogController>(std::move(account), services_);
}

std::shared_ptr<AccountDivisionRemoveDialogController> AccountDetailController::removeDivisionDialog(
    db::DivisionAccountConfigExpanded link) const {
  return std::make_shared<AccountDivisionRemoveDialogController>(std::move(link), services_);
}

QCoro::Task<std::shared_ptr<NewCommunityDialogController>> AccountDetailController::newCommunityDialog() const {
  // Without a record read yet, the dialog gets the builder but no market.
  const std::optional<std::int64_t> market = account_ ? std::optional<std::int64_t>(account_->marketId) : std::nullopt;
  return NewCommunityDialogController::withPresets(services_, false, accountId, market);
}

}  // namespace veltrix
