#pragma once
// The division page's state: the listed divisions (watched), the selected
// one, its two settings as edited with their change marks, the column
// configuration's change mark, the update that saves them together, and
// the states of the page's dialogs.

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/org_tables.h"
#include "database/organisation_rows.h"
#include "database/query.h"
#include "model/division_update.h"
#include "model/identifier_method.h"
#include "model/lot_grid_config.h"
#include "modules/common/community_common.h"

namespace veltrix {

class DivisionMarketAddDialogController;
class DivisionMarketDeleteDialogController;
class LotGridConfigNotifier;
class NameDialogController;

class DivisionDetailController : public std::enable_shared_from_this<DivisionDetailController> {
 public:
  explicit DivisionDetailController(OrgServices services);
  ~DivisionDetailController();
  DivisionDetailController(const DivisionDetailController&) = delete;
  DivisionDetailController& operator=(const DivisionDetailController&) = delete;

  Observable<std::vector<db::DivisionData>> divisions;
  Observable<std::optional<db::DivisionData>> selectedDivision;
  Observable<bool> isSaving{false};
  Observable<bool> isSaveEnabled{false};
  Observable<bool> emailNoteSelf{false};
  Observable<std::optional<IdentifierMethod>> selectedIdentifierMethod;
  Observable<bool> isColumnConfigChanged{false};
  Observable<bool> isEmailNoteSelfChanged{false};
  Observable<bool> isIdentifierMethodChanged{false};
  // Whether the list has delivered once (before that the page shows no empty message).
  Observable<bool> loaded{false};

  void onInit();
  void onClose();
  // Every division for a global admin, else the assigned ones, by name.
  db::Query<db::DivisionData> getDivisions() const;
  void selectDivision(const db::DivisionData& division);
  void initSelectedDivisionFields(const db::DivisionData& division);
  void endEditing();
  void updateSaveButton();
  void onSelectEmailNoteSelf(std::optional<bool> value);
  void onSelectedIdentifierMethodChange(std::optional<IdentifierMethod> method);
  // Marks the column configuration of the selected division as edited.
  void markColumnConfigChanged();
  // The selected division's column configuration to edit, owned by `parent`;
  // each change marks the page changed. None without a division.
  LotGridConfigNotifier* editColumnConfig(QObject* parent);
  db::Query<db::DivisionMarketExpanded> getMarketStream(std::int64_t divisionId) const;
  DivisionUpdate buildDivisionUpdate(const std::optional<LotGridConfig>& config) const;
  QCoro::Task<> saveDivison(std::optional<LotGridConfig> config);

  // "New Division": a division from its name; once the dialog has closed it
  // is selected as a tap on its row would, while the page is still open.
  std::shared_ptr<NameDialogController> newDivisionDialog();
  // Relating one more market to the division, and removing a relation.
  std::shared_ptr<DivisionMarketAddDialogController> addMarketDialog(std::int64_t divisionId) const;
  std::shared_ptr<DivisionMarketDeleteDialogController> removeMarketDialog(db::DivisionMarketExpanded link) const;

 private:
  OrgServices services_;
  Subscription divisionSub_;
};

}  // namespace veltrix
