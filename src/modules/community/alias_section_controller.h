#pragma once
// The state of the alias dialogs of a community's page: the name of an alias
// being created or renamed, and the deletion of one, each stored locally
// once the service agreed.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "database/org_tables.h"
#include "modules/common/community_common.h"

namespace veltrix {

// The create and the edit dialog differ only in their request and texts.
class AliasDialogController {
 public:
  // Create: no alias yet. Edit: the alias being renamed.
  AliasDialogController(std::int64_t communityId, std::optional<db::CommunityAliasData> alias, OrgServices services);

  const std::int64_t communityId;
  const std::optional<db::CommunityAliasData> alias;
  DialogState state;

  const QString& aliasName() const { return aliasName_; }
  void onAliasNameChanged(const QString& text);
  void updateSaveButton();
  QCoro::Task<bool> saveAlias();

 private:
  OrgServices services_;
  QString aliasName_;
};

class AliasDeleteDialogController {
 public:
  AliasDeleteDialogController(db::CommunityAliasData alias, QString communityName, OrgServices services)
      : alias(std::move(alias)), communityName(std::move(communityName)), services_(services) {}
  const db::CommunityAliasData alias;
  const QString communityName;
  DialogState state;
  QCoro::Task<bool> deleteAlias();

 private:
  OrgServices services_;
};

}  // namespace veltrix
