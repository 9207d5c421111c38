#pragma once
// The division page: the list of divisions beside the selected division's
// configuration (the "General" tab and the lot-grid columns), the
// "Triggers" link, and one save bar for the settings and the columns.

#include <QWidget>

#include <memory>
#include <optional>

#include "model/lot_grid_config.h"

class QLabel;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QTabWidget;

namespace veltrix {

class BusyButton;
class ColumnConfigurationWidget;
class LotGridConfigNotifier;
class ContentFooter;
class DivisionDetailController;
class DivisionMarketSection;
class DetailBody;

class DivisionView : public QWidget {
  Q_OBJECT

 public:
  explicit DivisionView(std::shared_ptr<DivisionDetailController> controller, QWidget* parent = nullptr);

  QListView* divisionList() const { return list_; }
  DivisionMarketSection* general() const { return general_; }
  DetailBody* body() const { return detail_; }
  QTabWidget* tabs() const { return tabs_; }
  QWidget* configurationCard() const { return configCard_; }
  ContentFooter* footer() const { return footer_; }
  QWidget* cancelButton() const { return cancel_; }
  BusyButton* saveButton() const { return save_; }
  // The column configuration of the selected division, while one is selected.
  LotGridConfigNotifier* columnConfig() const { return columns_; }
  // As a tap on the division's row.
  void tapDivision(int row);
  // The column configuration a save sends: the one shown, nothing while it loads.
  std::optional<LotGridConfig> currentColumnConfig() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* divisionHeader();
  QWidget* divisionFooter();
  QWidget* buildBody();
  QWidget* buildDivisionSection();
  QWidget* buildConfigurationCard();
  void bindController();
  void showDivisions();
  void refreshFooter();
  void cancelChanges();
  // Puts the tab pages back in their tabs on wide windows.
  void arrangeTabs();
  void fitDivisionList();
  // Shows the selected division's stored columns again, dropping edits.
  void resetColumns();

  std::shared_ptr<DivisionDetailController> controller_;
  QStackedWidget* bodyStack_ = nullptr;
  QWidget* empty_ = nullptr;
  DetailBody* detail_ = nullptr;
  QListView* list_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  QLabel* configTitle_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QWidget* configCard_ = nullptr;
  DivisionMarketSection* general_ = nullptr;
  QWidget* columnsTab_ = nullptr;
  LotGridConfigNotifier* columns_ = nullptr;
  ColumnConfigurationWidget* columnEditor_ = nullptr;
  ContentFooter* footer_ = nullptr;
  QWidget* cancel_ = nullptr;
  BusyButton* save_ = nullptr;
};

}  // namespace veltrix
