#include "modules/community/communities_view.h"

#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async.h"
#include "database/app_db.h"
#include "modules/community/community_common.h"
#include "modules/community/community_controller.h"
#include "modules/community/new_community_dialog.h"
#include "widgets/content_frame.h"
#include "widgets/data_grid.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
constexpr int kBodyMargin = 8;
}

CommunitiesView::CommunitiesView(std::shared_ptr<CommunityController> controller, QWidget* parent)
    : QWidget(parent), controllerShare_(std::move(controller)), controller_(*controllerShare_) {
  setObjectName(QStringLiteral("communitiesView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new ContentFrame(buildHeader(), buildFooter(), {buildBody()}, this));
  bindController();
  QTimer::singleShot(0, grid_, [grid = grid_] { grid->setFocus(); });
}

QWidget* CommunitiesView::buildHeader() {
  auto* create = addButton(QStringLiteral("New Community"));
  create->setObjectName(QStringLiteral("newCommunityButton"));
  connect(create, &QPushButton::clicked, this, [] { spawn(openNewCommunityDialog(true)); });
  return new ContentHeader(glyphIcon(glyphs::communities, GlobalTheme::theme().iconColor, 22),
                           QStringLiteral("Communities"), create);
}

QWidget* CommunitiesView::buildBody() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(kBodyMargin, kBodyMargin, kBodyMargin, kBodyMargin);
  grid_ = new DataGrid(CommunityController::columns(), glyphs::communities,
                       QStringLiteral("No data is available, please try again later."), box);
  grid_->view()->setAccessibleName(QStringLiteral("Communities"));
  column->addWidget(grid_);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return box;
}

QWidget* CommunitiesView::buildFooter() {
  footer_ = new ContentFooter(QStringLiteral("0 communities"), nullptr, false);
  return footer_;
}

void CommunitiesView::bindController() {
  controller_.communityCount.watch(
      footer_, [this](const int& count) { footer_->setStatus(QString::number(count) + QStringLiteral(" communities")); });
  connect(grid_, &DataGrid::rowsLoaded, this, [this](int count) { controller_.rowsLoaded(count); });
  connect(grid_, &DataGrid::cellActivated, this,
          [this](const QVariant& ref, const QString& field) { controller_.navigateForColumnClick(ref, field); });
  grid_->loadOnce<db::CommunityListData>(appDb().getCommunities(), &CommunityController::getRows);
}

}  // namespace veltrix
