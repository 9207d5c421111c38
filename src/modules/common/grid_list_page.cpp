/*
 * Builds a list page from a GridListLook: a header with a create button, a data grid and a footer
 * with a count. The constructor builds all three parts and thereby sets grid_ and footer_. A
 * derived page then calls bindGrid to connect its count and its handlers to them.
 */
#include "modules/common/grid_list_page.h"

#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "widgets/content_frame.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
constexpr int kBodyMargin = 8;
constexpr int kHeaderIconSize = 22;
}  // namespace

GridListPage::GridListPage(GridListLook look, int shownCount, QWidget* parent)
    : QWidget(parent), look_(std::move(look)) {
  setObjectName(look_.objectName);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The three builders may run in any order as arguments, so none of them may rely on what another
  // one sets.
  column->addWidget(new ContentFrame(buildHeader(), buildFooter(shownCount), {buildBody()}, this));
  // Runs from the event loop, after construction has finished. With the grid as context, the call
  // is dropped if the grid is destroyed first.
  QTimer::singleShot(0, grid_, [grid = grid_] { grid->setFocus(); });
}

QWidget* GridListPage::buildHeader() {
  auto* create = addButton(look_.createLabel);
  create->setObjectName(look_.createName);
  // The action is looked up at the click and must be set, since calling an empty std::function
  // throws.
  connect(create, &QPushButton::clicked, this, [this] { look_.create(); });
  return new ContentHeader(glyphIcon(look_.icon, GlobalTheme::theme().iconColor, kHeaderIconSize), look_.title, create);
}

QWidget* GridListPage::buildBody() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(kBodyMargin, kBodyMargin, kBodyMargin, kBodyMargin);
  grid_ = new DataGrid(look_.columns, look_.icon, QStringLiteral("No data is available, please try again later."), box);
  grid_->setObjectName(look_.gridName);
  grid_->view()->setAccessibleName(look_.title);
  // While its rows load the grid itself holds the keys the page gives it:
  // heard by the same name, never as a filler without one.
  grid_->setAccessibleName(look_.title);
  column->addWidget(grid_);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return box;
}

QWidget* GridListPage::buildFooter(int shownCount) {
  footer_ = new ContentFooter(countText(shownCount), nullptr, false);
  return footer_;
}

// A count of 3 with the noun "lots" reads "3 lots".
QString GridListPage::countText(int count) const { return QString::number(count) + QLatin1Char(' ') + look_.countNoun; }

void GridListPage::bindGrid(Observable<int>& count, std::function<void(int)> loaded,
                            std::function<void(const QVariant&, const QString&)> activated) {
  count.watch(footer_, [this](const int& n) { footer_->setStatus(countText(n)); });
  // The page is the context of both connections, so the handlers are no longer called once it is
  // destroyed.
  connect(grid_, &DataGrid::rowsLoaded, this, std::move(loaded));
  connect(grid_, &DataGrid::cellActivated, this, std::move(activated));
}

}  // namespace veltrix
