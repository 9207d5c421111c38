#pragma once
// The "Aliases" card of a community's page, with the dialogs that create,
// rename and delete an alias.

#include <QWidget>

#include <cstdint>

#include <qcoro/qcorotask.h>

#include "database/org_tables.h"
#include "widgets/dialog_flow.h"

namespace veltrix {

class CommunityDetailController;
class WatchedListCard;

// The create and the edit dialog differ only in their request and texts.
class AliasDialogController {
 public:
  // Create: no alias yet. Edit: the alias being renamed.
  static std::shared_ptr<AliasDialogController> create(std::int64_t communityId);
  static std::shared_ptr<AliasDialogController> edit(db::CommunityAliasData alias);

  const std::int64_t communityId;
  const std::optional<db::CommunityAliasData> alias;
  DialogState state;

  const QString& aliasName() const { return aliasName_; }
  void onAliasNameChanged(const QString& text);
  void updateSaveButton();
  QCoro::Task<bool> saveAlias();

  AliasDialogController(std::int64_t communityId, std::optional<db::CommunityAliasData> alias);

 private:
  QString aliasName_;
};

class AliasDeleteDialogController {
 public:
  AliasDeleteDialogController(db::CommunityAliasData alias, QString communityName)
      : alias(std::move(alias)), communityName(std::move(communityName)) {}
  const db::CommunityAliasData alias;
  const QString communityName;
  DialogState state;
  QCoro::Task<bool> deleteAlias();
};

QCoro::Task<> openCreateAliasDialog(std::int64_t communityId);
QCoro::Task<> openEditAliasDialog(db::CommunityAliasData alias);
QCoro::Task<> openDeleteAliasDialog(db::CommunityAliasData alias, QString communityName);

WatchedListCard* buildAliasSection(CommunityDetailController& controller, QWidget* parent = nullptr);

}  // namespace veltrix
