#include "modules/community/alias_section_controller.h"

#include "api/community_api.h"
#include "api/conversions.h"
#include "api/veltrix_api.h"
#include "database/app_db.h"
#include "model/community_alias_result.h"
#include "modules/common/community_common.h"

namespace veltrix {

AliasDialogController::AliasDialogController(std::int64_t id, std::optional<db::CommunityAliasData> row)
    : communityId(id), alias(std::move(row)), aliasName_(alias ? alias->aliasName : QString()) {
  updateSaveButton();
}

std::shared_ptr<AliasDialogController> AliasDialogController::create(std::int64_t communityId) {
  return std::make_shared<AliasDialogController>(communityId, std::nullopt);
}

std::shared_ptr<AliasDialogController> AliasDialogController::edit(db::CommunityAliasData row) {
  const std::int64_t community = row.communityId;
  return std::make_shared<AliasDialogController>(community, std::move(row));
}

void AliasDialogController::onAliasNameChanged(const QString& text) {
  aliasName_ = text;
  updateSaveButton();
}

void AliasDialogController::updateSaveButton() { state.enable.set(!aliasName_.isEmpty()); }

QCoro::Task<bool> AliasDialogController::saveAlias() {
  if (aliasName_.isEmpty()) co_return false;
  const QString name = aliasName_;
  const std::int64_t community = communityId;
  const std::optional<std::int64_t> aliasId =
      alias ? std::optional<std::int64_t>(alias->communityAliasId) : std::nullopt;
  auto call = [name, community, aliasId]() {
    return aliasId ? appApi().getCommunityApi().updateCommunityAlias(*aliasId, name)
                   : appApi().getCommunityApi().createCommunityAlias(community, name);
  };
  auto has = [](const CommunityAliasResult& r) { return r.communityAlias().has_value(); };
  auto store = [](const CommunityAliasResult& r) -> QCoro::Task<> {
    auto writing = appDb().communityAlias().insertOnConflictUpdate(api::toCompanion(*r.communityAlias()));
    co_await std::move(writing);
  };
  const QString failure =
      aliasId ? QStringLiteral("Failed to update alias.") : QStringLiteral("Failed to create alias.");
  auto saving = runSave<CommunityAliasResult>(state, failure, call, has, store);
  co_return co_await std::move(saving);
}

QCoro::Task<bool> AliasDeleteDialogController::deleteAlias() {
  const std::int64_t id = alias.communityAliasId;
  auto call = [id]() { return appApi().getCommunityApi().deleteCommunityAlias(id); };
  auto remove = [id]() -> QCoro::Task<> {
    auto deleting = appDb().communityAlias().deleteWhere(QStringLiteral("community_alias_id = ?1"), {id});
    co_await std::move(deleting);
  };
  auto removing = runRemoval(state, QStringLiteral("Failed to remove alias from community"), call, remove);
  co_return co_await std::move(removing);
}

}  // namespace veltrix
