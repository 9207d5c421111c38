#include "modules/market/new_market_dialog.h"

#include "api/conversions.h"
#include "api/market_api.h"
#include "api/veltrix_api.h"
#include "database/app_db.h"
#include "model/market_result.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"

namespace veltrix {

namespace {
constexpr int kNameLimit = 50;
constexpr int kFieldHeight = 44;
const QString kFailure = QStringLiteral("Failed to create new market");
}  // namespace

QCoro::Task<bool> NewMarketDialogController::saveNewMarket() {
  const auto name = enteredName.get();
  if (!name || name->isEmpty()) co_return false;
  auto call = [name = *name]() { return appApi().getMarketApi().newMarket(name); };
  auto has = [](const MarketResult& r) { return r.market().has_value(); };
  auto store = [](const MarketResult& r) -> QCoro::Task<> {
    auto writing = appDb().market().insertOnConflictUpdate(api::toCompanion(*r.market()));
    co_await std::move(writing);
  };
  auto saving = runSave<MarketResult>(state, kFailure, call, has, store);
  co_return co_await std::move(saving);
}

QCoro::Task<> openAddMarketDialog() {
  DialogControllerScope<NewMarketDialogController> scope(std::make_shared<NewMarketDialogController>());
  const auto controller = scope.shared();
  const std::weak_ptr<NewMarketDialogController> weak = controller;
  StandardDialog dialog;
  dialog.title = QStringLiteral("Add Market");
  dialog.body = buildNameDialogBody({QStringLiteral("newMarketBody"), QStringLiteral("Market name"), kNameLimit, kFieldHeight},
                                    [weak](const QString& text) {
                                      if (auto c = weak.lock()) c->onMarketNameChanged(text);
                                    });
  dialog.confirm = [controller]() { return controller->saveNewMarket(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

}  // namespace veltrix
