#pragma once
// The state of the "Create new builder" dialog: a name, the market it
// belongs to, and optionally a division to link it to and a national
// builder, chosen from the lists read when the dialog opens. A created
// builder is stored locally and its page opened.

#include <QString>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "core/observable.h"
#include "helpers/suggestion.h"
#include "modules/common/community_common.h"

namespace veltrix {

class NewAccountDialogController {
 public:
  explicit NewAccountDialogController(OrgServices services);

  QString accountName;
  Observable<std::vector<IdName>> marketChoices;
  Observable<std::optional<IdName>> selectedMarket;
  Observable<std::vector<IdName>> divisionChoices;
  Observable<std::optional<IdName>> selectedDivision;
  Observable<std::vector<IdName>> accountMasterChoices;
  Observable<std::optional<IdName>> selectedAccountMaster;
  DialogState state;

  // Reads the three choice lists; a user with exactly one assigned market
  // or division gets it preselected.
  QCoro::Task<> onInit();
  QCoro::Task<> loadAccountMasterChoices();
  QCoro::Task<> loadDivisionChoices();
  QCoro::Task<> loadMarketChoices();

  QCoro::Task<std::vector<Suggestion>> searchMarkets(QString text);
  QCoro::Task<std::vector<Suggestion>> searchDivisions(QString text);
  QCoro::Task<std::vector<Suggestion>> searchAccountMasters(QString text);

  void onAccountNameChanged(const QString& text);
  void onSelectedMarketChanged(std::optional<IdName> market);
  void onSelectedDivisionChanged(std::optional<IdName> division);
  void onSelectedNationalAccountChanged(std::optional<IdName> accountMaster);
  bool updateButtonState();
  QCoro::Task<bool> saveAccount();

 private:
  OrgServices services_;
};

}  // namespace veltrix
