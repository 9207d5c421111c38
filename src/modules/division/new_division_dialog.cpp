#include "modules/division/new_division_dialog.h"

#include "api/conversions.h"
#include "api/division_api.h"
#include "api/veltrix_api.h"
#include "database/app_db.h"
#include "model/division_result.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"

namespace veltrix {

namespace {
constexpr int kNameLimit = 100;
const QString kFailure = QStringLiteral("Failed to create new division");
}  // namespace

QCoro::Task<bool> NewDivisionDialogController::saveNewDivision() {
  const auto name = enteredName.get();
  if (!name || name->isEmpty()) co_return false;
  auto call = [name = *name]() { return appApi().getDivisionApi().newDivision(name); };
  auto has = [](const DivisionResult& r) { return r.division().has_value(); };
  auto store = [this](const DivisionResult& r) -> QCoro::Task<> {
    auto writing = appDb().division().insertOnConflictUpdate(api::toCompanion(*r.division()));
    co_await std::move(writing);
    auto reading =
        appDb().division().select(QStringLiteral("division_id = ?1"), {r.division()->divisionId()}).getSingleOrNull();
    createdDivision = co_await std::move(reading);
  };
  auto saving = runSave<DivisionResult>(state, kFailure, call, has, store);
  co_return co_await std::move(saving);
}

QCoro::Task<std::optional<db::DivisionData>> openAddDivisionDialog() {
  DialogControllerScope<NewDivisionDialogController> scope(std::make_shared<NewDivisionDialogController>());
  const auto controller = scope.shared();
  const std::weak_ptr<NewDivisionDialogController> weak = controller;
  StandardDialog dialog;
  dialog.title = QStringLiteral("New Division");
  dialog.body = buildNameDialogBody({QStringLiteral("newDivisionBody"), QStringLiteral("Enter a new division name"), kNameLimit},
                                    [weak](const QString& text) {
                                      if (auto c = weak.lock()) c->onDivisionNameChanged(text);
                                    });
  dialog.confirm = [controller]() { return controller->saveNewDivision(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
  co_return controller->createdDivision;
}

}  // namespace veltrix
