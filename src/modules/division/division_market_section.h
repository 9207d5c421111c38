#pragma once
// The "General" tab of the division page: the selected division's default
// identifier method and "Send to my email" setting (edited in place, saved
// with the page's save bar) and its related markets, with the dialogs that
// relate one more market and remove a relation at once (their state is
// division_market_section_controller.h).

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/organisation_rows.h"
#include "modules/common/community_common.h"
#include "modules/common/link_dialog.h"
#include "modules/common/page_controls.h"
#include "modules/division/division_market_section_controller.h"
#include "widgets/dialog_flow.h"

class QCheckBox;
class QComboBox;

namespace veltrix {

class DivisionDetailController;
class WatchedListCard;

// The removal question; "<error>" stands for a missing division.
QString removeMarketQuestion(const QString& marketName, const std::optional<QString>& divisionName);

// The openers, each over its dialog's controller; each completes when its
// dialog has closed.
QCoro::Task<> openAddMarketDialog(std::shared_ptr<DivisionMarketAddDialogController> controller);
QCoro::Task<> openDeleteDivisionMarketDialog(std::shared_ptr<DivisionMarketDeleteDialogController> controller,
                                             std::optional<QString> divisionName);

class DivisionMarketSection : public QWidget {
  Q_OBJECT

 public:
  explicit DivisionMarketSection(std::shared_ptr<DivisionDetailController> controller, QWidget* parent = nullptr);

  QComboBox* identifierMethod() const { return method_; }
  QCheckBox* emailNoteSelf() const { return email_; }
  WatchedListCard* markets() const { return markets_; }

 private:
  QWidget* getIdentifierMethodRow();
  QWidget* getEmailNoteSelfRow();
  void showDivision();

  std::shared_ptr<DivisionDetailController> controller_;
  QWidget* content_ = nullptr;
  QComboBox* method_ = nullptr;
  QCheckBox* email_ = nullptr;
  WatchedListCard* markets_ = nullptr;
  std::shared_ptr<std::vector<db::DivisionMarketExpanded>> rows_;
};

}  // namespace veltrix
