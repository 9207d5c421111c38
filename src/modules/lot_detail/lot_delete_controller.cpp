/*
 * Deletes one lot on behalf of its dialog. deleteLot lets one run in at a time and turns a failure
 * into the error text, while attempt reads the stored row and chooses the path: a synced lot goes
 * to the service first and is removed locally after its answer, another lot is removed locally
 * unless a send holds one of its items. Once the dialog has closed, isDeleted tells
 * stepBackIfDeleted whether to leave the page.
 */
#include "modules/lot_detail/lot_delete_controller.h"

#include <stdexcept>

#include "api/job_site_api.h"
#include "api/veltrix_api.h"
#include "controllers/attachment_service.h"
#include "controllers/navigation_service.h"
#include "core/async.h"
#include "core/disk_full.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "database/local_removal.h"

namespace veltrix {

namespace {

// An item of the lot that a send has claimed and still holds.
const QString kClaimedItem = QStringLiteral(
    "entity_id = ?1 AND status = 0 AND lock_time IS NOT NULL "
    "AND lock_expires_time > CAST(strftime('%s', 'now') AS int)");

}  // namespace

// The claim check and the removal run in the same transaction, so the check's answer still holds
// when the rows go. A claim that expires in the current second no longer blocks the deletion.
QCoro::Task<bool> deleteLotLocally(db::AppDb& db, QString id, bool unlessSending) {
  std::function<bool(db::DbContext&)> work = [&db, id, unlessSending](db::DbContext& c) {
    if (unlessSending && !db.outgoingItem().selectIn(c, kClaimedItem, {id}).empty()) return false;
    db::removeLocalLotIn(db, c, id);
    return true;
  };
  auto deleting = db.transaction<bool>(std::move(work));
  co_return co_await std::move(deleting);
}

LotDeleteDialogController::LotDeleteDialogController(QString id, db::AppDb& db, api::VeltrixApi& api)
    : jobSiteIdExternal(std::move(id)), db_(db), api_(api) {}

std::shared_ptr<LotDeleteDialogController> LotDeleteDialogController::withRegisteredServices(QString id) {
  return std::make_shared<LotDeleteDialogController>(std::move(id), locator().get<db::AppDb>(),
                                                     locator().get<api::VeltrixApi>());
}

void LotDeleteDialogController::stepBackIfDeleted() const {
  if (!isDeleted) return;
  auto& navigation = locator().get<NavigationService>();
  if (navigation.currentIndex() > 0) navigation.tryBack();
}

void LotDeleteDialogController::fail() { errorMessage.set(QString::fromUtf8(kDefaultErrorMessage)); }

QCoro::Task<bool> LotDeleteDialogController::deleteLot() {
  // One deletion at a time, whatever the button shows.
  if (isDeleting.get()) co_return false;
  isDeleting.set(true);
  bool done = false;
  try {
    auto attempting = attempt();
    done = co_await std::move(attempting);
  } catch (...) {
    logFailureUnlessRefused(logPages, kDefaultErrorMessage, std::current_exception());
    errorMessage.set(refusalMessage(std::current_exception(), QString::fromUtf8(kDefaultErrorMessage)));
  }
  // Reached after a failure too, since the catch swallows it; otherwise the guard at the top would
  // refuse every later try.
  isDeleting.set(false);
  co_return done;
}

QCoro::Task<bool> LotDeleteDialogController::attempt() {
  auto reading = db_.getJobSiteByExternalId(jobSiteIdExternal).getSingleOrNull();
  const std::optional<db::JobSiteData> row = co_await std::move(reading);
  // Gone already: nothing to delete, and nowhere to go.
  if (!row) co_return true;
  if (row->syncStatus == SyncStatus::synced) {
    auto sending = api_.getJobSiteApi().deleteJobSite(jobSiteIdExternal);
    const auto answer = co_await std::move(sending);
    // Any answer but 200 leaves the local rows in place, so the lot can be tried again.
    if (answer.statusCode() != kDeleted) {
      fail();
      co_return false;
    }
    // The service has already dropped the lot here, so a claimed item does not hold back the local
    // removal.
    auto deleting = deleteLotLocally(db_, jobSiteIdExternal, false);
    co_await std::move(deleting);
  } else {
    auto deleting = deleteLotLocally(db_, jobSiteIdExternal, true);
    if (!co_await std::move(deleting)) {
      qCDebug(logPages) << "Lot" << jobSiteIdExternal << "is being sent; not deleted";
      fail();
      co_return false;
    }
  }
  // Set once the rows are gone; the early return for a missing row leaves it false, so no step
  // back follows.
  isDeleted = true;
  // The lot's photo files, and then its folders, go now rather than at the
  // next routine cleanup.
  if (auto* files = locator().find<AttachmentService>()) spawn(files->handleDeleted());
  co_return true;
}

}  // namespace veltrix
