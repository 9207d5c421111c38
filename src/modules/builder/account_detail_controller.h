#pragma once
// The state of one builder's page: the stored builder as last read, the
// information card's edit mode with its edited name, national builder and
// note e-mail recipients and their change marks, and the partial update
// that saves them; the states of the page's dialogs.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/organisation_rows.h"
#include "database/query.h"
#include "helpers/suggestion.h"
#include "model/account_update.h"
#include "modules/common/community_common.h"
#include "modules/common/email_text_editing_controller.h"

namespace veltrix {

class AccountDivisionAddDialogController;
class AccountDivisionRemoveDialogController;
class NewCommunityDialogController;

class AccountDetailController : public std::enable_shared_from_this<AccountDetailController> {
 public:
  AccountDetailController(std::int64_t accountId, OrgServices services);
  ~AccountDetailController();
  AccountDetailController(const AccountDetailController&) = delete;
  AccountDetailController& operator=(const AccountDetailController&) = delete;

  const std::int64_t accountId;
  // Bumped after each read of the builder.
  Observable<int> dataRevision{0};
  Observable<bool> editing{false};
  QString editedName;
  Observable<bool> nameChanged{false};
  Observable<std::optional<IdName>> selectedAccountMaster;
  Observable<bool> accountMasterChanged{false};
  EmailTextEditingController emailController;
  Observable<QStringList> emailList;
  Observable<bool> emailsChanged{false};
  // Renewed when the name field must show the stored name again.
  Observable<int> nameFieldKey{0};
  Observable<bool> saveEnabled{false};
  Observable<bool> saving{false};
  Observable<QString> errorText{QString()};

  const std::optional<db::AccountExpanded>& account() const { return account_; }

  QCoro::Task<std::optional<db::AccountExpanded>> getAccountData();
  void initAccountFields(const db::AccountExpanded& record);
  void onAccountNameChanged(const QString& text);
  void onSelectedAccountMasterChanged(std::optional<IdName> accountMaster);
  QCoro::Task<std::vector<Suggestion>> searchAccountMasters(QString text);
  void emailListChanged();
  void toggleEditing() { editing.set(!editing.get()); }
  void updateSaveButton();
  bool editingOrNotEmpty(const std::optional<IdName>& accountMaster) const;
  // Whether the signed-in user may change the recipients.
  static bool canEditEmails();
  AccountUpdate buildAccountUpdate() const;
  QCoro::Task<> saveAccount();
  void endEditing();
  QString displayDateUpdated() const;
  db::Query<db::DivisionAccountConfigExpanded> getDivisionsForAccountStream() const;
  db::Query<db::GetCommunitiesForAccountResult> watchCommunitiesForAccount() const;
  void navigateToLotGridForAccount(bool showCompleted = false);

  // Linking the builder to one more division, and removing a link.
  std::shared_ptr<AccountDivisionAddDialogController> addDivisionDialog(db::AccountExpanded account) const;
  std::shared_ptr<AccountDivisionRemoveDialogController> removeDivisionDialog(
      db::DivisionAccountConfigExpanded link) const;
  // "Create new community" with this builder and its market preset; the new
  // community's page does not open.
  QCoro::Task<std::shared_ptr<NewCommunityDialogController>> newCommunityDialog() const;

 private:
  OrgServices services_;
  std::optional<db::AccountExpanded> account_;
  Subscription emailWatch_;
};

}  // namespace veltrix
