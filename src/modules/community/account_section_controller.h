#pragma once
// The state of the dialogs of a community's "Builders" card: the builder of
// the community's market searched and picked to link to the community, and
// the removal of such a link, both stored locally once the service agreed.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "core/observable.h"
#include "database/organisation_rows.h"
#include "helpers/suggestion.h"
#include "modules/common/community_common.h"

namespace veltrix {

class CommunityAccountAddDialogController {
 public:
  CommunityAccountAddDialogController(std::int64_t communityId, QString communityName, OrgServices services);

  const std::int64_t communityId;
  const QString communityName;
  Observable<std::optional<IdName>> chosenAccount;
  DialogState state;

  QCoro::Task<std::vector<Suggestion>> searchAccount(QString text);
  void onSelectedAccountChanged(std::optional<IdName> account);
  void updateButtonStates();
  QCoro::Task<bool> saveCommunityAccount();

 private:
  OrgServices services_;
};

class CommunityAccountDeleteDialogController {
 public:
  CommunityAccountDeleteDialogController(db::CommunityAccountExpanded row, OrgServices services)
      : row(std::move(row)), services_(services) {}
  const db::CommunityAccountExpanded row;
  DialogState state;
  QCoro::Task<bool> deleteCommunityAccount();

 private:
  OrgServices services_;
};

}  // namespace veltrix
