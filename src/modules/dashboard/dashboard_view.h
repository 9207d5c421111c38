#pragma once
// The dashboard page: field manager activity, the weekly market chart, the
// lot stage counts and the report downloads, as tiles of a staggered grid.
// The page opens with its cards and their titles in place and fills one
// card a turn, so its first open never holds the window for long.

#include <QPointer>
#include <QWidget>

#include "optional/chart_maker.h"

#include <functional>
#include <memory>
#include <vector>

class QChartView;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QTableView;

namespace veltrix {

class ActivityController;
class BuilderStageCountController;
class DashboardController;
class DashboardGridModel;
class ReportDownloads;

// The grid's geometry for an available width: a tile's span (of 10 columns)
// and the height of all tiles.
struct DashboardTileLayout {
  std::vector<int> spans;
  int tileHeight = 0;
};
DashboardTileLayout dashboardTileLayout(int availableWidth);

// A tile: the title at its top left, the content below, 16 px around.
class DashboardWidget : public QWidget {
  Q_OBJECT

 public:
  DashboardWidget(const QString& title, QWidget* content, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  QString title() const;
  // Puts `content` where the current content was; the old one goes a turn later.
  void setContent(QWidget* content);

 private:
  QLabel* title_;
  QWidget* content_;
};

// Tiles laid out in rows of 10 column units, each row a fixed number of
// units high, or higher where a tile's content needs more.
class StaggeredTileGrid : public QWidget {
  Q_OBJECT

 public:
  explicit StaggeredTileGrid(QWidget* parent = nullptr);
  void addTile(QWidget* tile);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  void relayout();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The row each tile takes, and each row's height.
  std::vector<int> rowsOf(const DashboardTileLayout& layout) const;
  std::vector<int> rowHeights(const DashboardTileLayout& layout) const;
  int heightFor(int width) const;
  std::vector<QWidget*> tiles_;
};

// Loading, empty or the grid, named `name`. The grid is made a turn after
// it is first asked to show (the page opens without it), so it never comes
// in the turn of other work, and is built anew when its key changes.
class DashboardGridPanel : public QWidget {
  Q_OBJECT

 public:
  DashboardGridPanel(DashboardGridModel* model, QString name, QWidget* parent = nullptr);
  void showLoading();
  void showEmpty();
  void showGrid();
  void rebuildGrid();
  // Null until the grid first shows.
  QTableView* grid() const { return grid_; }
  DashboardGridModel* model() const { return model_; }
  QWidget* current() const;

 private:
  void makeGrid();
  DashboardGridModel* model_;
  QString name_;
  QStackedLayout* stack_;
  QWidget* loading_;
  QWidget* empty_;
  QTableView* grid_ = nullptr;
  // Whether the grid should be shown, and whether its making is on its way.
  bool wantsGrid_ = false;
  bool makingGrid_ = false;
};

class FieldManagerTable : public DashboardGridPanel {
  Q_OBJECT

 public:
  explicit FieldManagerTable(ActivityController& controller, QWidget* parent = nullptr);

 private:
  void refresh();
  ActivityController& controller_;
};

class BuilderStageCountTable : public DashboardGridPanel {
  Q_OBJECT

 public:
  explicit BuilderStageCountTable(BuilderStageCountController& controller, QWidget* parent = nullptr);

 private:
  void refresh();
  BuilderStageCountController& controller_;
};

// "No updates." before the first answer, then the bar chart of the two
// series. The chart is drawn by the optional module, made once the module
// has been looked for (off the UI thread) and filled a turn later; without
// the module the tile says that the chart cannot be shown, and the other
// tiles keep the figures.
class MarketActivityGraph : public QWidget {
  Q_OBJECT

 public:
  explicit MarketActivityGraph(ActivityController& controller, QWidget* parent = nullptr);
  // The module's chart view (a QChartView, for those that link Qt Charts);
  // null without the module.
  template <typename ChartView = QChartView>
  ChartView* chartView() const {
    return qobject_cast<ChartView*>(chart_);
  }
  QLabel* placeholder() const { return placeholder_; }

 private:
  void makeChart();
  void refresh();
  void drawBars();
  ActivityController& controller_;
  QLabel* placeholder_;
  QWidget* chart_ = nullptr;
  // Whether the bars are to be drawn in a later turn.
  bool drawingBars_ = false;
};

// The cards come with the page, each with its title over a loading sign;
// their contents follow one a turn in drawn order (field activity, market
// chart, stage counts, reports), so no turn makes more than one card's
// widgets. The content getters are null until their card is filled.
class DashboardView : public QWidget {
  Q_OBJECT

 public:
  explicit DashboardView(std::shared_ptr<DashboardController> controller, QWidget* parent = nullptr);

  // Whether every card has its content.
  bool isBuilt() const { return filled_ == fillSteps_.size(); }

  DashboardWidget* fieldTile() const { return fieldTile_; }
  DashboardWidget* marketTile() const { return marketTile_; }
  DashboardWidget* stageTile() const { return stageTile_; }
  DashboardWidget* reportTile() const { return reportTile_; }
  FieldManagerTable* fieldTable() const { return fieldTable_; }
  MarketActivityGraph* marketGraph() const { return marketGraph_; }
  BuilderStageCountTable* stageTable() const { return stageTable_; }
  ReportDownloads* reports() const { return reports_; }
  StaggeredTileGrid* tileGrid() const { return grid_; }

 private:
  void buildHeader();
  // The page's frame: the header, the body and its scroll area over the tile grid.
  void buildFrame();
  void buildTiles();
  void bindController();
  // Fills the next card; the one after follows a turn later.
  void fillNextTile();

  std::shared_ptr<DashboardController> keep_;
  DashboardController& controller_;
  QWidget* header_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  StaggeredTileGrid* grid_ = nullptr;
  DashboardWidget* fieldTile_ = nullptr;
  DashboardWidget* marketTile_ = nullptr;
  DashboardWidget* stageTile_ = nullptr;
  DashboardWidget* reportTile_ = nullptr;
  FieldManagerTable* fieldTable_ = nullptr;
  MarketActivityGraph* marketGraph_ = nullptr;
  BuilderStageCountTable* stageTable_ = nullptr;
  ReportDownloads* reports_ = nullptr;
  std::vector<std::function<void()>> fillSteps_;
  std::size_t filled_ = 0;
};

// The chart style of the dashboard: tick labels in the look's body text
// colour at alpha 200, grid lines 1 px of opaque light grey, solid.
ChartLook dashboardChartLook();

}  // namespace veltrix
