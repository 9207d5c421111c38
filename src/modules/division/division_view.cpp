#include "modules/division/division_view.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>

#include "core/async.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "modules/common/column_config_editor.h"
#include "modules/common/column_provider.h"
#include "modules/common/community_common.h"
#include "modules/common/name_dialog.h"
#include "modules/common/org_common.h"
#include "modules/common/page_controls.h"
#include "modules/division/division_detail_controller.h"
#include "modules/division/division_market_section.h"
#include "widgets/card_section.h"
#include "widgets/content_frame.h"
#include "widgets/detail_body.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
#include "widgets/watched_list_card.h"

namespace veltrix {

namespace {
constexpr int kMargin = 8;
constexpr int kColumnsGap = 16;
constexpr int kDivisionIdRole = Qt::UserRole + 1;
constexpr int kRowHeight = 44;

// In the text colour, which reads on the tab in both looks.
QIcon generalTabIcon() { return glyphIcon(glyphs::settings, lookColors::bodyText(), 16); }
}  // namespace

DivisionView::DivisionView(std::shared_ptr<DivisionDetailController> controller, QWidget* parent)
    : DetailPage(QStringLiteral("divisionView"), parent), controller_(std::move(controller)) {
  setFrame(divisionHeader(), buildBody(), divisionFooter());
  bindController();
}

QWidget* DivisionView::divisionHeader() {
  QPushButton* create = nullptr;
  if (userIsGlobalAdmin()) {
    create = addButton(QStringLiteral("New Division"));
    create->setObjectName(QStringLiteral("newDivisionButton"));
    const std::weak_ptr<DivisionDetailController> weak = controller_;
    connect(create, &QPushButton::clicked, this, [weak] {
      if (const auto c = weak.lock()) spawn(openNameDialog(c->newDivisionDialog()));
    });
  }
  return buildDetailHeader(glyphs::divisions, QStringLiteral("Divisions"), create);
}

QWidget* DivisionView::divisionFooter() {
  return buildEditFooter(
      {.onlineOnly = true}, [this] { cancelChanges(); },
      [this] { spawn(controller_->saveDivison(currentColumnConfig())); });
}

QWidget* DivisionView::buildBody() {
  loading_ = buildSectionLoading();
  QWidget* place = buildBodyPlace(loading_);
  empty_ = buildSectionEmpty(nullptr, glyphs::divisions, QStringLiteral("No divisions available."));
  detail_ = new DetailBody;
  detail_->setObjectName(QStringLiteral("divisionDetailBody"));
  detail_->setSpacing(kMargin);
  QWidget* listCard = buildDivisionSection();
  QWidget* configCard = buildConfigurationCard();
  // Narrow windows list the settings and the columns under the divisions:
  // no tabs, no configuration header and no "Triggers".
  detail_->setCards({{{listCard}, 2}, {{configCard}, 4}},
                    {listCard, general_, DetailBody::gap(kColumnsGap), columnsTab_});
  connect(detail_, &DetailBody::arranged, this, [this](ResponsiveLayout) {
    arrangeTabs();
    orderTabStops();
  });
  arrangeTabs();
  showInBody(empty_);
  showInBody(detail_);
  showInBody(loading_);
  return place;
}

void DivisionView::arrangeTabs() {
  if (detail_->isWide()) {
    // The tab pages come back from the narrow list.
    if (tabs_->indexOf(general_) < 0) {
      tabs_->insertTab(0, general_, generalTabIcon(), QStringLiteral("General"));
    }
    if (tabs_->indexOf(columnsTab_) < 0) tabs_->insertTab(1, columnsTab_, QStringLiteral("Lot Grid Column"));
  } else {
    // The tabs hid the page not chosen; the list shows both.
    general_->show();
    columnsTab_->show();
  }
  fitDivisionList();
}

void DivisionView::fitDivisionList() {
  if (detail_->isWide()) {
    list_->setMinimumHeight(0);
    list_->setMaximumHeight(QWIDGETSIZE_MAX);
    return;
  }
  // The page scrolls, not the list.
  int height = 2 * list_->frameWidth();
  for (int row = 0; row < model_->rowCount(); ++row) height += list_->sizeHintForRow(row) + 2 * list_->spacing();
  list_->setFixedHeight(height);
}

QWidget* DivisionView::buildDivisionSection() {
  model_ = new QStandardItemModel(this);
  list_ = new RowWidgetList;
  list_->setObjectName(QStringLiteral("divisionList"));
  list_->setAccessibleName(QStringLiteral("Divisions"));
  list_->setModel(model_);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { tapDivision(index.row()); });
  connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { tapDivision(index.row()); });
  auto* card = new CardSection(list_, QStringLiteral("Divisions"));
  card->setObjectName(QStringLiteral("divisionListCard"));
  return card;
}

QWidget* DivisionView::buildConfigurationCard() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  auto* triggers = new QPushButton(QStringLiteral("Triggers"));
  triggers->setObjectName(QStringLiteral("triggersButton"));
  triggers->setAccessibleName(QStringLiteral("Triggers"));
  connect(triggers, &QPushButton::clicked, this, [this] {
    if (const auto& division = controller_->selectedDivision.get()) {
      pushRoute(QStringLiteral("/job-site-trigger"), QVariant::fromValue<qlonglong>(division->divisionId));
    }
  });
  // A long division name is cut with "…", never holding the page wider.
  configTitle_ = new ElidingLabel(QString());
  configTitle_->setObjectName(QStringLiteral("configurationTitle"));
  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("divisionTabs"));
  tabs_->setAccessibleName(QStringLiteral("Division configuration"));
  general_ = new DivisionMarketSection(controller_);
  tabs_->addTab(general_, generalTabIcon(), QStringLiteral("General"));
  // The tab draws its icon in the look's colour: drawn again on a switch of look.
  watchLook(tabs_, [this] {
    if (const int index = tabs_->indexOf(general_); index >= 0) tabs_->setTabIcon(index, generalTabIcon());
  });
  columnsTab_ = new QWidget;
  columnsTab_->setObjectName(QStringLiteral("lotGridColumnTab"));
  new QVBoxLayout(columnsTab_);
  tabs_->addTab(columnsTab_, QStringLiteral("Lot Grid Column"));
  keepTabFocusWithBar(tabs_->tabBar());
  configTitle_->setWholeText(QStringLiteral(" Configuration"));
  // The header's title follows the selection, so it comes as the card's label.
  auto* card = new CardSection(tabs_, QString(), triggers, configTitle_, box);
  card->setObjectName(QStringLiteral("divisionConfigurationCard"));
  column->addWidget(card);
  configCard_ = box;
  return box;
}

void DivisionView::tapDivision(int row) {
  const auto& rows = controller_->divisions.get();
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  controller_->selectDivision(rows[static_cast<std::size_t>(row)]);
  // Tapping the selected division again still drops its column edits.
  resetColumns();
}

void DivisionView::resetColumns() {
  if (columnEditor_) {
    columnEditor_->hide();
    columnEditor_->deleteLater();
    columnEditor_ = nullptr;
  }
  if (columns_) {
    columns_->onDivisionChanged = {};
    columns_->deleteLater();
    columns_ = nullptr;
  }
  columns_ = controller_->editColumnConfig(this);
  if (!columns_) return;
  columnEditor_ = new ColumnConfigurationWidget(*columns_, columnsTab_);
  columnsTab_->layout()->addWidget(columnEditor_);
  orderTabStops();
}

void DivisionView::orderTabStops() {
  // The column editor is made anew once the page stands in its window,
  // which puts its controls after the frame's in Tab's chain: they follow
  // the general settings, as drawn in the narrow column (in the wide one
  // the two are pages of the tabs). The tab widget itself, which hands its
  // focus to its bar, is left where it stands.
  chainTabStops({general_, columnsTab_});
}

std::optional<LotGridConfig> DivisionView::currentColumnConfig() const {
  if (!columns_ || columns_->isLoading()) return std::nullopt;
  return columns_->config();
}

void DivisionView::cancelChanges() {
  // The stored columns come back from the database: the edits are dropped.
  resetColumns();
  controller_->endEditing();
}

void DivisionView::showDivisions() {
  const auto& rows = controller_->divisions.get();
  const auto& selected = controller_->selectedDivision.get();
  model_->clear();
  int selectedRow = -1;
  for (const auto& division : rows) {
    // The row is drawn by its widget (icon, name and chevron in the text colour); the item carries its name for
    // screen readers.
    auto* item = new QStandardItem;
    item->setData(division.divisionName, Qt::AccessibleTextRole);
    item->setData(division.divisionName, Qt::ToolTipRole);
    item->setData(QVariant::fromValue<qlonglong>(division.divisionId), kDivisionIdRole);
    item->setSizeHint(QSize(0, kRowHeight));
    if (selected && selected->divisionId == division.divisionId) selectedRow = model_->rowCount();
    model_->appendRow(item);
    list_->setRowWidget(item->index(), listRow(glyphs::divisions, division.divisionName,
                                               {glyphLabel(glyphs::chevronRight, lookColors::bodyText, 16)}));
  }
  if (selectedRow >= 0) list_->setCurrentIndex(model_->index(selectedRow, 0));
  fitDivisionList();
  if (!controller_->loaded.get()) {
    showInBody(loading_);
  } else {
    showInBody(rows.empty() ? empty_ : detail_);
  }
}

QWidget* DivisionView::editHome() const {
  // Never a row of the markets card beside the settings, which Qt would
  // give the keys as Save turns off.
  return tabs_ && tabs_->currentWidget() ? firstSafeControl(tabs_->currentWidget()) : nullptr;
}

void DivisionView::refreshFooter() {
  // A pending change is the edit: Cancel and Save come with it.
  const bool changed = controller_->isSaveEnabled.get();
  showEditState({.editing = changed, .saving = controller_->isSaving.get(), .canSave = changed});
}

void DivisionView::bindController() {
  DivisionDetailController* c = controller_.get();
  c->divisions.watch(this, [this](const std::vector<db::DivisionData>&) { showDivisions(); });
  c->loaded.watch(this, [this](const bool&) { showDivisions(); });
  c->selectedDivision.watch(this, [this](const std::optional<db::DivisionData>& division) {
    configTitle_->setWholeText((division ? division->divisionName : QString()) + QStringLiteral(" Configuration"));
    resetColumns();
    showDivisions();
  });
  const auto footer = [this](const bool&) { refreshFooter(); };
  c->isSaveEnabled.watch(this, footer);
  c->isSaving.watch(this, footer);
  resetColumns();
  showDivisions();
  refreshFooter();
}

}  // namespace veltrix
