#pragma once
// The state of a builder's divisions card's dialogs: "Add Division" links
// the builder to a division of its market that the user may see, "Remove
// Division" removes such a link. Both change the local links afterwards, so
// the card's watched query shows the change.

#include <QString>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "database/organisation_rows.h"
#include "modules/common/community_common.h"
#include "modules/common/link_dialog_controller.h"

namespace veltrix {

class AccountDivisionAddDialogController : public LinkDialogController<db::DivisionData> {
 public:
  AccountDivisionAddDialogController(db::AccountExpanded account, OrgServices services);

  const db::AccountExpanded account;
  // Sent as the link's name: the builder's name.
  QString divisionAccountName;

  QCoro::Task<bool> save() override;

 protected:
  bool canSave() const override;

 private:
  OrgServices services_;
};

class AccountDivisionRemoveDialogController {
 public:
  AccountDivisionRemoveDialogController(db::DivisionAccountConfigExpanded link, OrgServices services)
      : divisionConfig(std::move(link)), services_(services) {}
  const db::DivisionAccountConfigExpanded divisionConfig;
  DialogState state;
  QCoro::Task<bool> removeDivision();

 private:
  OrgServices services_;
};

}  // namespace veltrix
