#pragma once
// The dialog that creates a community online with its name, market and
// first builder, stores the answer and, when asked, opens the new community.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "widgets/dialog_flow.h"
#include "widgets/search_choose_field.h"

namespace veltrix {

class NewCommunityDialogController {
 public:
  NewCommunityDialogController(std::optional<IdName> account, std::optional<IdName> market, bool navigateOnSave);

  Observable<std::optional<IdName>> selectedAccount;
  Observable<std::optional<IdName>> selectedMarket;
  const bool navigateOnSave;
  // enable is "Save may be pressed".
  DialogState state;

  const QString& enteredName() const { return enteredName_; }

  void onCommunityNameChanged(const QString& text);
  void onSelectedMarketChanged(std::optional<IdName> market);
  QCoro::Task<> onSelectedAccountChanged(std::optional<std::int64_t> accountId);
  bool updateButtonState();
  QCoro::Task<std::vector<Suggestion>> assignedMarkets(QString text);
  QCoro::Task<std::vector<Suggestion>> searchAccount(QString text);
  QCoro::Task<bool> saveCommunity();

 private:
  QString enteredName_;
};

// Opens the dialog; from a builder's page with its builder and market preset.
QCoro::Task<> openNewCommunityDialog(bool navigateOnSave, std::optional<std::int64_t> accountId = std::nullopt,
                                     std::optional<std::int64_t> marketId = std::nullopt);

}  // namespace veltrix
