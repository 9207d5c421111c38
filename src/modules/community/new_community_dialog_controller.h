#pragma once
// The state of the dialog that creates a community online with its name,
// market and first builder: it stores the answer and, when asked, opens the
// new community.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "core/observable.h"
#include "helpers/suggestion.h"
#include "modules/common/community_common.h"

namespace veltrix {

class NewCommunityDialogController {
 public:
  NewCommunityDialogController(std::optional<IdName> account, std::optional<IdName> market, bool navigateOnSave,
                               OrgServices services);
  // With its presets read: the given market (else the user's default one)
  // and the given builder; a failed read presets nothing.
  static QCoro::Task<std::shared_ptr<NewCommunityDialogController>> withPresets(OrgServices services,
                                                                                bool navigateOnSave,
                                                                                std::optional<std::int64_t> accountId,
                                                                                std::optional<std::int64_t> marketId);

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
  OrgServices services_;
  QString enteredName_;
};

}  // namespace veltrix
