/*
 * Deletes a community in two stages: a lookup of the local row, then runRemoval with one API call
 * and one batch over the local tables. The result of deleteCommunity answers the dialog, while
 * communityDeleted records whether a removal went through, and stepBackIfDeleted reads that flag
 * afterwards.
 */
#include "modules/community/delete_community_controller.h"

#include "api/community_api.h"
#include "api/veltrix_api.h"
#include "controllers/navigation_service.h"
#include "database/app_db.h"
#include "modules/common/community_common.h"

namespace veltrix {

namespace {
const QString kDeleteFailure = QStringLiteral("Failed to delete community. Please try again");
}

QCoro::Task<bool> CommunityDeleteDialogController::deleteCommunity() {
  if (state.saving.get()) co_return false;
  std::optional<db::CommunityDetailData> stored;
  {
    // The inner block ends this scope before runRemoval is handed the same state.
    SavingScope scope(state.saving);
    try {
      auto reading = services_.db.getCommunity(communityId).getSingleOrNull();
      stored = co_await std::move(reading);
    } catch (...) {
      logDialogFailure(kDeleteFailure, std::current_exception());
      state.errorText.set(kDeleteFailure);
      co_return false;
    }
  }
  // Nothing stored: nothing to delete, and the page stays.
  if (!stored) co_return true;
  const std::int64_t id = stored->communityId;
  auto call = [&api = services_.api, id]() { return api.getCommunityApi().deleteCommunity(id); };
  // A coroutine lambda reads its captures from the lambda object, so that object has to outlive
  // the awaited task.
  auto remove = [&db = services_.db, id]() -> QCoro::Task<> {
    db::Batch batch;
    const QString where = QStringLiteral("community_id = ?1");
    // Rows that carry the community's id go first, the community itself last.
    db.communityAssignment().deleteIn(batch, where, {id});
    db.communityAlias().deleteIn(batch, where, {id});
    db.communityAccount().deleteIn(batch, where, {id});
    db.community().deleteIn(batch, where, {id});
    auto writing = db.batch(std::move(batch));
    co_await std::move(writing);
  };
  auto removing = runRemoval(state, kDeleteFailure, call, remove);
  communityDeleted = co_await std::move(removing);
  co_return communityDeleted;
}

void CommunityDeleteDialogController::stepBackIfDeleted() const {
  if (!communityDeleted) return;
  locator().get<NavigationService>().tryBack();
}

}  // namespace veltrix
