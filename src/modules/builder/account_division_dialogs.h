#pragma once
// The dialogs of a builder's divisions card: "Add Division" links the
// builder to a division of its market that the user may see, "Remove
// Division" removes such a link. Both change the local links afterwards, so
// the card's watched query shows the change.

#include <QString>

#include <qcoro/qcorotask.h>

#include "database/organisation_rows.h"
#include "modules/common/community_common.h"
#include "modules/common/link_dialog.h"
#include "modules/common/page_controls.h"
#include "widgets/dialog_flow.h"

namespace veltrix {

class AccountDivisionAddDialogController : public LinkDialogController<db::DivisionData> {
 public:
  explicit AccountDivisionAddDialogController(db::AccountExpanded account);

  const db::AccountExpanded account;
  // Sent as the link's name: the builder's name.
  QString divisionAccountName;

  QCoro::Task<bool> save() override;

 protected:
  bool canSave() const override;
};

class AccountDivisionRemoveDialogController {
 public:
  explicit AccountDivisionRemoveDialogController(db::DivisionAccountConfigExpanded link) : divisionConfig(std::move(link)) {}
  const db::DivisionAccountConfigExpanded divisionConfig;
  DialogState state;
  QCoro::Task<bool> removeDivision();
};

QCoro::Task<> openAddDivisionDialog(db::AccountExpanded account);
QCoro::Task<> openDeleteAssignmentDialog(db::DivisionAccountConfigExpanded link);

}  // namespace veltrix
