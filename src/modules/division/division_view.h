#pragma once
// The division page: the list of divisions beside the selected division's
// configuration (the "General" tab and the lot-grid columns), the
// "Triggers" link, and one save bar for the settings and the columns.

#include <memory>
#include <optional>

#include "model/lot_grid_config.h"
#include "widgets/detail_page.h"
#include "widgets/row_widget_list.h"

class QLabel;
class QListView;
class QStandardItemModel;
class QTabWidget;

namespace veltrix {

class ElidingLabel;

class ColumnConfigurationWidget;
class LotGridConfigNotifier;
class DivisionDetailController;
class DivisionMarketSection;
class DetailBody;

class DivisionView : public DetailPage {
  Q_OBJECT

 public:
  explicit DivisionView(std::shared_ptr<DivisionDetailController> controller, QWidget* parent = nullptr);

  QListView* divisionList() const { return list_; }
  DivisionMarketSection* general() const { return general_; }
  DetailBody* body() const { return detail_; }
  QTabWidget* tabs() const { return tabs_; }
  QWidget* configurationCard() const { return configCard_; }
  // The column configuration of the selected division, while one is selected.
  LotGridConfigNotifier* columnConfig() const { return columns_; }
  // As a tap on the division's row.
  void tapDivision(int row);
  // The column configuration a save sends: the one shown, nothing while it loads.
  std::optional<LotGridConfig> currentColumnConfig() const;

 protected:
  // Where the keys go once an edit ends: the first control of the
  // configuration tab shown, where the edit was made.
  QWidget* editHome() const override;

 private:
  QWidget* divisionHeader();
  QWidget* divisionFooter();
  QWidget* buildBody();
  QWidget* buildDivisionSection();
  QWidget* buildConfigurationCard();
  void bindController();
  void showDivisions();
  void refreshFooter() override;
  void cancelChanges();
  // Puts the tab pages back in their tabs on wide windows.
  void arrangeTabs();
  void fitDivisionList();
  // Shows the selected division's stored columns again, dropping edits.
  void resetColumns();
  // Tab reaches the column editor, made anew on each selection, where it is drawn.
  void orderTabStops();

  std::shared_ptr<DivisionDetailController> controller_;
  QWidget* loading_ = nullptr;
  QWidget* empty_ = nullptr;
  DetailBody* detail_ = nullptr;
  RowWidgetList* list_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  ElidingLabel* configTitle_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QWidget* configCard_ = nullptr;
  DivisionMarketSection* general_ = nullptr;
  QWidget* columnsTab_ = nullptr;
  LotGridConfigNotifier* columns_ = nullptr;
  ColumnConfigurationWidget* columnEditor_ = nullptr;
};

}  // namespace veltrix
