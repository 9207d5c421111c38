/*
 * Builds the dashboard page: a header over a scrolling grid of four cards, which are placed first
 * and filled one per event loop turn. The cards' contents watch the controllers' observables and
 * choose between loading, empty and data. Tables and chart are made late, each in a turn of its
 * own, and flags keep a second request from queueing the same work twice. The tile grid works out
 * its own height from its width and its tiles' needs, and lays itself out again when either
 * changes.
 */
#include "modules/dashboard/dashboard_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

#include "controllers/glyph_codes.h"
#include "core/turn_steps.h"
#include "modules/dashboard/dashboard_controller.h"
#include "modules/dashboard/dashboard_grid_model.h"
#include "modules/dashboard/report_downloads.h"
#include "optional/optional_module.h"
#include "widgets/content_frame.h"
#include "widgets/data_grid_style.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/scroll_behavior.h"
#include "widgets/section_placeholders.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kGridColumns = 10;
constexpr int kWideTilesFrom = 1000;   // wider than this: tiles side by side
constexpr int kShortTilesFrom = 1280;  // wider than this: 2.5 units high
// A tile is never lower than this: on a narrow window three units would
// leave no room for its title and rows.
constexpr int kLowestTile = 240;
constexpr int kPageMargin = 8;
constexpr int kTilePadding = 16;
// Half the space between two cards.
constexpr int kTileGutter = 4;
constexpr int kTitleSize = 18;
constexpr int kNameMinWidth = 180;
// Each pair adds up to kGridColumns, so four tiles fill two rows; narrow pages give every tile the
// full 10 units.
const std::vector<int> kWideSpans = {6, 4, 6, 4};
const QString kNoData = QStringLiteral("No data is available.");
const QString kNoUpdates = QStringLiteral("No updates.");

std::vector<DashboardColumn> fieldColumns() {
  return {{QStringLiteral("Name"), QStringLiteral("fullname"), false, kNameMinWidth},
          {QStringLiteral("Markets"), QStringLiteral("marketNames"), false, 0},
          {QStringLiteral("Communities"), QStringLiteral("community"), true, 0},
          {QStringLiteral("Active Lots"), QStringLiteral("active_lots"), true, 0},
          {QStringLiteral("Lots Updated"), QStringLiteral("lots_updated"), true, 0},
          {QStringLiteral("Lots Created"), QStringLiteral("lots_created"), true, 0}};
}

std::vector<DashboardColumn> stageColumns() {
  return {{QStringLiteral("Market"), QStringLiteral("market"), false, 0},
          {QStringLiteral("Foundation"), QStringLiteral("foundation"), true, 0},
          {QStringLiteral("Framing"), QStringLiteral("framing"), true, 0},
          {QStringLiteral("Mechanical"), QStringLiteral("mechanical"), true, 0},
          {QStringLiteral("Drywall"), QStringLiteral("drywall"), true, 0},
          {QStringLiteral("Install"), QStringLiteral("install"), true, 0}};
}

// Stores the value as qlonglong whatever type std::int64_t is on the platform, the type the model
// reads back to find zeros.
QVariant count(std::int64_t value) { return QVariant::fromValue<qlonglong>(value); }

}  // namespace

// Width 1200 gives spans 6, 4, 6, 4 and a unit of 120, so tiles are 360 high. At 1400 the factor
// falls to 2.5 and the height is 350. At 600 the tiles are stacked, and 3 units of 60 would be
// 180, so the lowest height of 240 applies. The limits themselves belong to the narrower case:
// exactly 1000 still stacks.
DashboardTileLayout dashboardTileLayout(int availableWidth) {
  DashboardTileLayout layout;
  const bool wide = availableWidth > kWideTilesFrom;
  layout.spans = wide ? kWideSpans : std::vector<int>(kWideSpans.size(), kGridColumns);
  const double unit = availableWidth / double(kGridColumns);
  layout.tileHeight = std::max(kLowestTile, static_cast<int>(unit * (availableWidth > kShortTilesFrom ? 2.5 : 3.0)));
  return layout;
}

// Reads the theme at each call, so the bars take the look in force when they are drawn. Only the
// labels follow the theme; the grid lines have a fixed grey.
ChartLook dashboardChartLook() {
  const ThemeData& theme = GlobalTheme::theme();
  QColor labels = theme.bodyTextColor;
  labels.setAlpha(200);
  QPen grid(QColor(224, 224, 224));
  grid.setWidth(1);
  grid.setStyle(Qt::SolidLine);
  return {labels, grid};
}

DashboardWidget::DashboardWidget(const QString& title, QWidget* content, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("dashboardTile"));
  // A plain QWidget subclass does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kTilePadding, kTilePadding, kTilePadding, kTilePadding);
  column->setSpacing(8);
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("dashboardTileTitle"));
  QFont font = title_->font();
  font.setPixelSize(kTitleSize);
  title_->setFont(font);
  // A narrow tile breaks its title rather than cut it.
  title_->setWordWrap(true);
  column->addWidget(title_);
  content->setParent(this);
  // The stretch gives the content all height the title leaves.
  column->addWidget(content, 1);
  content_ = content;
  setAccessibleName(title);
}

// Puts new content in the old one's place in the column, below the title. The new widget becomes a
// child of the card, and the old one is hidden at once but deleted from the event loop, so events
// still under way for it do no harm.
void DashboardWidget::setContent(QWidget* content) {
  QWidget* old = content_;
  content->setParent(this);
  // replaceWidget hands back the old layout item, which the caller owns; deleting it does not
  // delete the widget.
  delete layout()->replaceWidget(old, content);
  content_ = content;
  content->show();
  old->hide();
  old->deleteLater();
}

// The accessible name follows the visible title, so a screen reader hears the current period or
// market.
void DashboardWidget::setTitle(const QString& title) {
  title_->setText(title);
  setAccessibleName(title);
}

QString DashboardWidget::title() const { return title_->text(); }

// The height is fixed by relayout(), while the width follows the scroll area.
StaggeredTileGrid::StaggeredTileGrid(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StaggeredTileGrid::addTile(QWidget* tile) {
  tile->setParent(this);
  // A tile whose content needs more room asks for it: its row grows.
  tile->installEventFilter(this);
  tiles_.push_back(tile);
  // Laid out once shown: a size asked of a tile before then polishes it in a
  // style it may change with its place.
  if (isVisible()) relayout();
}

// Gives the row number of each tile by filling rows from the left until a span no longer fits.
// Spans 6, 4, 6, 4 give rows 0, 0, 1, 1; four spans of 10 give 0, 1, 2, 3. Tiles beyond the list
// of spans reuse the last span.
std::vector<int> StaggeredTileGrid::rowsOf(const DashboardTileLayout& layout) const {
  std::vector<int> rows;
  int row = -1;
  // Starting with a full row makes the first tile open row 0.
  int used = kGridColumns;
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const int span = layout.spans[std::min(i, layout.spans.size() - 1)];
    if (used + span > kGridColumns) {
      ++row;
      used = 0;
    }
    rows.push_back(row);
    used += span;
  }
  return rows;
}

// Each row starts at the layout's height and grows to its neediest tile, gutters included. With a
// tile height of 360, a tile that needs 400 makes its whole row 408 high, and the other rows stay
// at 360.
std::vector<int> StaggeredTileGrid::rowHeights(const DashboardTileLayout& layout) const {
  const std::vector<int> rows = rowsOf(layout);
  std::vector<int> heights(rows.empty() ? 0 : static_cast<std::size_t>(rows.back() + 1), layout.tileHeight);
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    int& height = heights[static_cast<std::size_t>(rows[i])];
    height = std::max(height, tiles_[i]->minimumSizeHint().height() + 2 * kTileGutter);
  }
  return heights;
}

int StaggeredTileGrid::heightFor(int width) const {
  // Hidden, it keeps the height of its last layout: the page is asked for
  // its size as it is put in place, before its tiles have their style.
  if (!isVisible()) return height();
  const std::vector<int> heights = rowHeights(dashboardTileLayout(width));
  return std::accumulate(heights.begin(), heights.end(), 0);
}

QSize StaggeredTileGrid::sizeHint() const { return {width(), heightFor(width())}; }
// The minimum width of 0 lets the scroll area make the grid as narrow as the window, so the tiles
// reflow.
QSize StaggeredTileGrid::minimumSizeHint() const { return {0, heightFor(width())}; }

// Places each tile by its row and the units used before it, then fixes the grid's height to the
// sum of the rows. rowsOf and rowHeights get the same layout, so row numbers and heights match.
void StaggeredTileGrid::relayout() {
  const int width = this->width();
  const DashboardTileLayout layout = dashboardTileLayout(width);
  const std::vector<int> rows = rowsOf(layout);
  const std::vector<int> heights = rowHeights(layout);
  const double unit = width / double(kGridColumns);
  int used = 0;
  int top = 0;
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const int span = layout.spans[std::min(i, layout.spans.size() - 1)];
    if (i > 0 && rows[i] != rows[i - 1]) {
      top += heights[static_cast<std::size_t>(rows[i - 1])];
      used = 0;
    }
    const int left = static_cast<int>(used * unit);
    // Both edges are rounded from the running units, not from a rounded width, so one tile ends
    // where the next begins. At width 1005 a span of 6 ends at 603, and the next span of 4 runs
    // from 603 to 1005.
    const int right = static_cast<int>((used + span) * unit);
    // The gutter keeps neighbouring cards apart.
    tiles_[i]->setGeometry(left + kTileGutter, top + kTileGutter, right - left - 2 * kTileGutter,
                           heights[static_cast<std::size_t>(rows[i])] - 2 * kTileGutter);
    used += span;
  }
  setFixedHeight(std::accumulate(heights.begin(), heights.end(), 0));
  // Tab reads the tiles as drawn, row by row, also after a tile made its
  // grid or chart late.
  chainTabStops(QList<QWidget*>(tiles_.begin(), tiles_.end()));
}

// A tile posts itself a LayoutRequest when its content's size needs change, for example after
// setContent. The event is only observed here and still reaches the tile.
bool StaggeredTileGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LayoutRequest && isVisible()) relayout();
  return QWidget::eventFilter(watched, event);
}

// Makes the first layout for tiles added while the grid was hidden, as well as any resize missed
// meanwhile.
void StaggeredTileGrid::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  relayout();
}

void StaggeredTileGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // relayout() changes the height itself, which brings another resize event; reacting to the width
  // alone keeps that from starting a further layout.
  if (isVisible() && event->oldSize().width() != event->size().width()) relayout();
}

// Takes ownership of the model, which subclasses create without a parent. The loading page is
// added first and so is the one shown until a subclass decides otherwise.
DashboardGridPanel::DashboardGridPanel(DashboardGridModel* model, QString name, QWidget* parent)
    : QWidget(parent), model_(model), name_(std::move(name)) {
  model_->setParent(this);
  stack_ = new QStackedLayout(this);
  loading_ = buildSectionLoading(this);
  empty_ = buildSectionEmpty(this, glyphs::dashboard, kNoData);
  stack_->addWidget(loading_);
  stack_->addWidget(empty_);
}

// Replaces the view so it picks up the new look. The model stays, so the rows need no refill.
void DashboardGridPanel::rebuildGrid() {
  // A grid not made yet is made in the look of the moment it shows.
  if (!grid_) return;
  // Asked before the removal, which makes the stack switch to another page.
  const bool showing = stack_->currentWidget() == grid_;
  stack_->removeWidget(grid_);
  grid_->deleteLater();
  makeGrid();
  if (showing) stack_->setCurrentWidget(grid_);
}

void DashboardGridPanel::makeGrid() {
  // The view goes into the stack without becoming the current page; the callers decide whether it
  // shows.
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("dashboardGrid"));
  grid_->setAccessibleName(name_);
  grid_->setModel(model_);
  setUpKeyboardTable(grid_, QAbstractItemView::SingleSelection);
  // Set after the keyboard helper so that selection by single cell is what holds.
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setWordWrap(false);
  grid_->setTextElideMode(Qt::ElideRight);
  DataGridConfig config = dataGridConfig(this, true);
  config.resizableColumns = false;
  applyDataGridConfig(grid_, config);
  grid_->horizontalHeader()->setSectionsMovable(false);
  // Columns share the width; the name column keeps at least its minimum.
  const auto& columns = model_->columns();
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    if (columns[i].minWidth <= 0) continue;
    // The mode must change first: a stretched section takes its size from the header and ignores
    // resizeSection. Only columns with a minimum width above 0 get here, which is the name column
    // at 180.
    grid_->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Interactive);
    grid_->horizontalHeader()->resizeSection(i, columns[i].minWidth);
  }
  stack_->addWidget(grid_);
}

// Clearing wantsGrid_ also calls off a grid still waiting for its turn, which would otherwise
// cover this page.
void DashboardGridPanel::showLoading() {
  wantsGrid_ = false;
  stack_->setCurrentWidget(loading_);
}

void DashboardGridPanel::showEmpty() {
  wantsGrid_ = false;
  stack_->setCurrentWidget(empty_);
}

void DashboardGridPanel::showGrid() {
  wantsGrid_ = true;
  if (grid_) {
    stack_->setCurrentWidget(grid_);
    return;
  }
  // The grid is made a turn after its first rows, apart from what came in
  // the same turn (the card's other widgets, the other grid's rows).
  if (makingGrid_) return;
  makingGrid_ = true;
  inALaterTurn(this, [this] {
    makingGrid_ = false;
    // The wish may have changed since the turn was queued. If the rows became empty meanwhile, no
    // view is made, and a later showGrid() can queue a new turn because makingGrid_ is already
    // cleared.
    if (!wantsGrid_ || grid_) return;
    makeGrid();
    stack_->setCurrentWidget(grid_);
  });
}
QWidget* DashboardGridPanel::current() const { return stack_->currentWidget(); }

FieldManagerTable::FieldManagerTable(ActivityController& controller, QWidget* parent)
    : DashboardGridPanel(new DashboardGridModel(fieldColumns()), QStringLiteral("Field Manager Activity"), parent),
      controller_(controller) {
  controller_.fieldEntries.watch(this, [this](const auto&) { refresh(); });
  controller_.fieldGridKey.watch(this, [this](const int&) { rebuildGrid(); });
  // Shows what the controller already holds; the table is built some turns after the page, when an
  // answer may have come.
  refresh();
}

// No value means that no answer has come yet and shows loading; an answer without entries shows
// the empty page. The cells must keep the order of fieldColumns().
void FieldManagerTable::refresh() {
  const auto& entries = controller_.fieldEntries.get();
  if (!entries) {
    showLoading();
    return;
  }
  std::vector<DashboardGridModel::Row> rows;
  rows.reserve(entries->size());
  for (const FieldActivityEntry& e : *entries) {
    rows.push_back({e.fullName(), e.marketNames(), count(e.communityCount()), count(e.activeLotCount()),
                    count(e.lotsUpdatedCount()), count(e.lotsCreatedCount())});
  }
  // The rows are set before the page is chosen, and also when there are none, so the model never
  // keeps rows of an earlier answer.
  model()->setRows(std::move(rows));
  if (entries->empty()) showEmpty();
  else showGrid();
}

BuilderStageCountTable::BuilderStageCountTable(BuilderStageCountController& controller, QWidget* parent)
    : DashboardGridPanel(new DashboardGridModel(stageColumns()), QStringLiteral("Lot Stages"), parent),
      controller_(controller) {
  controller_.totals.watch(this, [this](const auto&) { refresh(); });
  controller_.gridKey.watch(this, [this](const int&) { rebuildGrid(); });
  refresh();
}

// Works as the field table does, with cells in the order of stageColumns().
void BuilderStageCountTable::refresh() {
  const auto& totals = controller_.totals.get();
  if (!totals) {
    showLoading();
    return;
  }
  std::vector<DashboardGridModel::Row> rows;
  for (const auto& t : *totals) {
    rows.push_back({t.marketName, count(t.foundationTotal), count(t.framingTotal), count(t.mechanicalTotal),
                    count(t.drywallTotal), count(t.installTotal)});
  }
  model()->setRows(std::move(rows));
  if (totals->empty()) showEmpty();
  else showGrid();
}

// Watches the module search and the series, then runs both steps once itself, since either may be
// over before this widget exists.
MarketActivityGraph::MarketActivityGraph(ActivityController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  placeholder_ = new QLabel(kNoUpdates, this);
  placeholder_->setAlignment(Qt::AlignCenter);
  placeholder_->setWordWrap(true);
  column->addWidget(placeholder_);
  controller_.chartsLookedFor.watch(this, [this](const bool&) { makeChart(); });
  controller_.marketSeries.watch(this, [this](const auto&) { refresh(); });
  makeChart();
  refresh();
}

// Makes the chart at most once. It stays hidden until refresh() finds an answer to draw; without a
// chart part, refresh() puts the module's error into the placeholder instead.
void MarketActivityGraph::makeChart() {
  // Until the module has been looked for (off the UI thread), the tile says "No updates.".
  if (chart_ || !controller_.chartsLookedFor.get()) return;
  auto* charts = OptionalModule::part<ChartMaker>();
  if (!charts) {
    refresh();
    return;
  }
  chart_ = charts->makeChartView(QStringLiteral("Weekly activity by market"), this);
  chart_->setObjectName(QStringLiteral("marketChart"));
  chart_->hide();
  layout()->addWidget(chart_);
  static_cast<QVBoxLayout*>(layout())->setStretchFactor(chart_, 1);
  // The bars follow a turn later: making the view and filling it are two steps.
  inALaterTurn(this, [this] { refresh(); });
}

// Chooses between placeholder and chart. Before an answer the text is "No updates."; after one it
// stays only if the chart cannot be made, and then says why. An answer without markets still
// counts as an answer and shows an empty chart.
void MarketActivityGraph::refresh() {
  if (!controller_.chartsLookedFor.get()) {
    placeholder_->setText(kNoUpdates);
    return;
  }
  const bool answered = controller_.marketEntries.get().has_value();
  auto* charts = OptionalModule::part<ChartMaker>();
  const bool drawn = answered && chart_ && charts;
  placeholder_->setText(
      answered && !drawn ? QStringLiteral("The chart cannot be shown: ") + OptionalModule::error() + u'.' : kNoUpdates);
  placeholder_->setVisible(!drawn);
  if (chart_) chart_->setVisible(drawn);
  // The bars are drawn in a turn of their own, once for all that asked meanwhile.
  if (!drawn || drawingBars_) return;
  drawingBars_ = true;
  inALaterTurn(this, [this] {
    drawingBars_ = false;
    drawBars();
  });
}

// Reads the series when its turn comes, so it draws the newest answer even if several came since
// it was queued.
void MarketActivityGraph::drawBars() {
  auto* charts = OptionalModule::part<ChartMaker>();
  if (!chart_ || !charts) return;
  BarChartData data;
  std::int64_t highest = 0;
  const auto& all = controller_.marketSeries.get();
  if (all) {
    for (const ActivitySeries& s : *all) {
      BarChartData::Series series{s.name, {}};
      for (const ActivityCount& c : s.counts) {
        series.values.append(static_cast<qreal>(c.count));
        highest = std::max(highest, c.count);
        // Both series carry the same market labels, so each is taken once: two markets give two
        // categories, with two values in each series.
        if (!data.categories.contains(c.label)) data.categories.append(c.label);
      }
      data.series.append(std::move(series));
    }
  }
  // The axis reaches at least 1, so it keeps a height when all counts are 0 or there are none.
  data.top = static_cast<qreal>(std::max<std::int64_t>(highest, 1));
  charts->showBars(chart_, data, dashboardChartLook());
}

// The order of the steps matters: the frame takes the header, the tiles need the grid made by the
// frame, and binding sets titles on the tiles. The contents follow from a later turn on. keep_ is
// initialised first because controller_ refers to what it holds.
DashboardView::DashboardView(std::shared_ptr<DashboardController> controller, QWidget* parent)
    : QWidget(parent), keep_(std::move(controller)), controller_(*keep_) {
  setObjectName(QStringLiteral("dashboardView"));
  buildHeader();
  buildFrame();
  buildTiles();
  bindController();
  inALaterTurn(this, [this] { fillNextTile(); });
}

void DashboardView::buildHeader() {
  header_ = new ContentDetailHeader(glyphIcon(glyphs::dashboard, GlobalTheme::theme().iconColor, 22),
                                    QStringLiteral("Dashboard"));
}

// The page is built from the top down, each widget made in its place: a
// subtree moved under a new parent has its style worked out again, widget
// by widget, which made the page's first turn several times longer.
void DashboardView::buildFrame() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget;
  body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  column->addWidget(new ContentFrame(header_, nullptr, {body}, this));
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
  scroll_ = new QScrollArea(body);
  scroll_->setObjectName(QStringLiteral("dashboardScroll"));
  setUpContentScroll(scroll_);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  bodyColumn->addWidget(scroll_);
  grid_ = new StaggeredTileGrid;
  // The scroll area takes ownership of the grid here.
  scroll_->setWidget(grid_);
}

void DashboardView::buildTiles() {
  // Each card shows that it loads until its content comes: the card has
  // its final size already, so nothing moves as the contents arrive.
  const auto card = [this](const QString& title) {
    auto* tile = new DashboardWidget(title, buildSectionLoading(), grid_);
    grid_->addTile(tile);
    return tile;
  };
  // These three titles depend on the controllers' state and stay blank until bindController() sets
  // them.
  fieldTile_ = card(QString());
  marketTile_ = card(QString());
  stageTile_ = card(QString());
  reportTile_ = card(QStringLiteral("Reports"));
  ActivityController& activity = controller_.activity();
  BuilderStageCountController& stages = controller_.stageCounts();
  // The steps run in the order of the tiles, from the top of the page down. Each one makes the
  // content and swaps it for the card's loading sign.
  fillSteps_ = {[this, &activity] { fieldTile_->setContent(fieldTable_ = new FieldManagerTable(activity)); },
                [this, &activity] { marketTile_->setContent(marketGraph_ = new MarketActivityGraph(activity)); },
                [this, &stages] { stageTile_->setContent(stageTable_ = new BuilderStageCountTable(stages)); },
                [this] { reportTile_->setContent(reports_ = new ReportDownloads); }};
}

// Runs one step and queues the next, so the event loop can draw and take input between two cards.
// It must be called only while a step is left, as the index is not checked.
void DashboardView::fillNextTile() {
  fillSteps_[filled_++]();
  if (!isBuilt()) inALaterTurn(this, [this] { fillNextTile(); });
}

// Each title is both watched and set once now, so a value that came before the page was built is
// shown too. The field title joins a fixed text with the period, the market title comes complete
// from the controller, and the stage title adds a subtitle such as "by Market".
void DashboardView::bindController() {
  ActivityController& activity = controller_.activity();
  auto fieldTitle = [this, &activity] {
    fieldTile_->setTitle(QStringLiteral("Field Manager Activity ") + activity.fieldDateRange.get());
  };
  activity.fieldDateRange.watch(this, [fieldTitle](const QString&) { fieldTitle(); });
  fieldTitle();
  activity.marketTitle.watch(this, [this](const QString& title) { marketTile_->setTitle(title); });
  marketTile_->setTitle(activity.marketTitle.get());
  BuilderStageCountController& stages = controller_.stageCounts();
  stages.stageSubtitle.watch(
      this, [this](const QString& subtitle) { stageTile_->setTitle(QStringLiteral("Lot Stages ") + subtitle); });
  stageTile_->setTitle(QStringLiteral("Lot Stages ") + stages.stageSubtitle.get());
}

}  // namespace veltrix
