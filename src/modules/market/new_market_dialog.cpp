/*
 * Shows the "Add Market" dialog and waits until it is done, while the controller keeps the entered
 * name and does the saving.
 */
#include "modules/market/new_market_dialog.h"

#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"

namespace veltrix {

namespace {
constexpr int kNameLimit = 50;
constexpr int kFieldHeight = 44;
}  // namespace

QCoro::Task<> openAddMarketDialog() {
  DialogControllerScope<NewMarketDialogController> scope(std::make_shared<NewMarketDialogController>());
  const auto controller = scope.shared();
  // The text callback holds the controller weakly: it doesn't prolong its life, and text that
  // arrives after the controller is gone is dropped. The confirm callback shares ownership
  // instead.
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
