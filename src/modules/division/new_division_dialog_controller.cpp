/*
 * Turns the entered name into a division at the service, writes the answer to the local database
 * and keeps the row read back from there.
 */
#include "modules/division/new_division_dialog_controller.h"

#include "api/conversions.h"
#include "api/division_api.h"
#include "api/veltrix_api.h"
#include "database/app_db.h"
#include "model/division_result.h"
#include "modules/common/community_common.h"

namespace veltrix {

namespace {
const QString kNewDivisionFailure = QStringLiteral("Failed to create new division");
}  // namespace

QCoro::Task<bool> NewDivisionDialogController::saveNewDivision() {
  const auto name = enteredName.get();
  if (!name || name->isEmpty()) co_return false;
  auto call = [name = *name]() { return appApi().getDivisionApi().newDivision(name); };
  // Store dereferences the answer's division, so this test has to tell an answer without one
  // apart.
  auto has = [](const DivisionResult& r) { return r.division().has_value(); };
  auto store = [this](const DivisionResult& r) -> QCoro::Task<> {
    auto writing = appDb().division().insertOnConflictUpdate(api::toCompanion(*r.division()));
    co_await std::move(writing);
    // The row is read back by its id, so createdDivision matches what the database holds; it stays
    // empty if no row is found.
    auto reading =
        appDb().division().select(QStringLiteral("division_id = ?1"), {r.division()->divisionId()}).getSingleOrNull();
    createdDivision = co_await std::move(reading);
  };
  auto saving = runSave<DivisionResult>(state, kNewDivisionFailure, call, has, store);
  co_return co_await std::move(saving);
}

}  // namespace veltrix
