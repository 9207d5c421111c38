#pragma once
// The "Builders" card of a community's page, with the dialogs that link a
// builder of the community's market to it and unlink one.

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/organisation_rows.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "widgets/dialog_flow.h"
#include "widgets/search_choose_field.h"

namespace veltrix {

class CommunityDetailController;
class WatchedListCard;

class CommunityAccountAddDialogController {
 public:
  CommunityAccountAddDialogController(std::int64_t communityId, QString communityName);

  const std::int64_t communityId;
  const QString communityName;
  Observable<std::optional<IdName>> chosenAccount;
  DialogState state;

  QCoro::Task<std::vector<Suggestion>> searchAccount(QString text);
  void onSelectedAccountChanged(std::optional<IdName> account);
  void updateButtonStates();
  QCoro::Task<bool> saveCommunityAccount();
};

class CommunityAccountDeleteDialogController {
 public:
  explicit CommunityAccountDeleteDialogController(db::CommunityAccountExpanded row) : row(std::move(row)) {}
  const db::CommunityAccountExpanded row;
  DialogState state;
  QCoro::Task<bool> deleteCommunityAccount();
};

QCoro::Task<> openAddAccountDialog(std::int64_t communityId, QString communityName);
QCoro::Task<> openDeleteCommunityAccountDialog(db::CommunityAccountExpanded row);

// The card, bound to the page controller.
WatchedListCard* buildAccountSection(CommunityDetailController& controller, QWidget* parent = nullptr);

}  // namespace veltrix
