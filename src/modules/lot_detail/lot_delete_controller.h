#pragma once
// The deletion of one lot, behind the "Confirm Lot Delete" dialog. A lot the
// service knows is deleted there first (an HTTP 200 answer) and then
// locally; a lot that never reached the service is deleted locally only,
// with every outbox item of it. Locally means one transaction: the lot's
// tasks, its row with its notes and their photos, and the outbox items of the
// lot and of its notes (the photo files are removed by the attachment cleanup).

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "core/observable.h"

namespace veltrix {

namespace api {
class VeltrixApi;
}
namespace db {
class AppDb;
}

class LotDeleteDialogController {
 public:
  LotDeleteDialogController(QString jobSiteIdExternal, db::AppDb& db, api::VeltrixApi& api);
  // The deletion of a lot with the registered database and service.
  static std::shared_ptr<LotDeleteDialogController> withRegisteredServices(QString jobSiteIdExternal);
  LotDeleteDialogController(const LotDeleteDialogController&) = delete;
  LotDeleteDialogController& operator=(const LotDeleteDialogController&) = delete;

  const QString jobSiteIdExternal;
  // Only ever turns true: read by the opener once the dialog has closed.
  bool isDeleted = false;
  // The dialog's state: its saving flag is the running deletion, its error
  // text the dialog's error line.
  DialogState state;
  Observable<bool>& isDeleting = state.saving;
  Observable<QString>& errorMessage = state.errorText;

  static constexpr char kDefaultErrorMessage[] = "Failed to delete lot. Please try again";
  static constexpr int kDeleted = 200;

  // True when the dialog may close, false when it stays open with the error.
  QCoro::Task<bool> deleteLot();
  // After a deletion, steps back when there is a page to go back to.
  void stepBackIfDeleted() const;

 private:
  QCoro::Task<bool> attempt();
  void fail();

  db::AppDb& db_;
  api::VeltrixApi& api_;
};

// Deletes the lot's tasks, row (its notes with it) and the outbox items of the
// lot and its notes in one transaction. With
// `unlessSending`, nothing is deleted (false) while one of the lot's items
// is claimed by a running send: the service may be creating the lot.
QCoro::Task<bool> deleteLotLocally(db::AppDb& db, QString jobSiteIdExternal, bool unlessSending);

}  // namespace veltrix
