/*
 * Keeps the alias name being typed and turns a confirm into a service request and a write to the
 * local table. The constructor and each text change go through updateSaveButton(), so state.enable
 * follows whether the name is empty. Whether an alias was passed in decides between update and
 * create. runSave() and runRemoval() receive the request and the local write as separate
 * callables.
 */
#include "modules/community/alias_section_controller.h"

#include "api/community_api.h"
#include "api/conversions.h"
#include "api/veltrix_api.h"
#include "database/app_db.h"
#include "model/community_alias_result.h"
#include "modules/common/community_common.h"

namespace veltrix {

// aliasName_ is initialised from the member alias, not from row, which has been moved from; this
// relies on alias being declared before aliasName_.
AliasDialogController::AliasDialogController(std::int64_t id, std::optional<db::CommunityAliasData> row,
                                             OrgServices services)
    : communityId(id), alias(std::move(row)), services_(services), aliasName_(alias ? alias->aliasName : QString()) {
  updateSaveButton();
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
  auto call = [&api = services_.api, name, community, aliasId]() {
    return aliasId ? api.getCommunityApi().updateCommunityAlias(*aliasId, name)
                   : api.getCommunityApi().createCommunityAlias(community, name);
  };
  // The store step below dereferences the alias without a check, so it counts on this test having
  // passed first.
  auto has = [](const CommunityAliasResult& r) { return r.communityAlias().has_value(); };
  auto store = [&db = services_.db](const CommunityAliasResult& r) -> QCoro::Task<> {
    auto writing = db.communityAlias().insertOnConflictUpdate(api::toCompanion(*r.communityAlias()));
    co_await std::move(writing);
  };
  const QString failure =
      aliasId ? QStringLiteral("Failed to update alias.") : QStringLiteral("Failed to create alias.");
  auto saving = runSave<CommunityAliasResult>(state, failure, call, has, store);
  co_return co_await std::move(saving);
}

QCoro::Task<bool> AliasDeleteDialogController::deleteAlias() {
  const std::int64_t id = alias.communityAliasId;
  auto call = [&api = services_.api, id]() { return api.getCommunityApi().deleteCommunityAlias(id); };
  auto remove = [&db = services_.db, id]() -> QCoro::Task<> {
    // The id is bound as parameter ?1, not written into the condition.
    auto deleting = db.communityAlias().deleteWhere(QStringLiteral("community_alias_id = ?1"), {id});
    co_await std::move(deleting);
  };
  auto removing = runRemoval(state, QStringLiteral("Failed to remove alias from community"), call, remove);
  co_return co_await std::move(removing);
}

}  // namespace veltrix
