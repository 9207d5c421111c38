#include "modules/builder/accounts_view.h"

#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async.h"
#include "database/app_db.h"
#include "modules/builder/accounts_controller.h"
#include "modules/builder/new_account_dialog.h"
#include "modules/community/community_common.h"
#include "widgets/content_frame.h"
#include "widgets/data_grid.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
constexpr int kBodyMargin = 8;

QString builderCount(int count) { return QString::number(count) + QStringLiteral(" builders"); }
}  // namespace

AccountsView::AccountsView(std::shared_ptr<AccountsController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("accountsView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new ContentFrame(buildHeader(), buildFooter(), {buildBody()}, this));
  bindController();
  QTimer::singleShot(0, grid_, [grid = grid_] { grid->setFocus(); });
}

QWidget* AccountsView::buildHeader() {
  auto* create = addButton(QStringLiteral("New Builder"));
  create->setObjectName(QStringLiteral("newBuilderButton"));
  connect(create, &QPushButton::clicked, this, [] { spawn(openNewAccountDialog()); });
  return new ContentHeader(glyphIcon(glyphs::builders, GlobalTheme::theme().iconColor, 22), QStringLiteral("Builders"),
                           create);
}

QWidget* AccountsView::buildBody() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(kBodyMargin, kBodyMargin, kBodyMargin, kBodyMargin);
  grid_ = new DataGrid(AccountsController::columns(), glyphs::builders,
                       QStringLiteral("No data is available, please try again later."), box);
  grid_->setObjectName(QStringLiteral("buildersGrid"));
  grid_->view()->setAccessibleName(QStringLiteral("Builders"));
  column->addWidget(grid_);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return box;
}

QWidget* AccountsView::buildFooter() {
  footer_ = new ContentFooter(builderCount(controller_->rowCount.get()), nullptr, false);
  return footer_;
}

void AccountsView::bindController() {
  AccountsController* c = controller_.get();
  c->rowCount.watch(footer_, [this](const int& count) { footer_->setStatus(builderCount(count)); });
  connect(grid_, &DataGrid::rowsLoaded, this, [c](int count) { c->plugoGridOnLoaded(count); });
  connect(grid_, &DataGrid::cellActivated, this,
          [c](const QVariant& ref, const QString& field) { c->goAccountDetail(ref, field); });
  grid_->loadOnce<db::AccountListData>(appDb().getAccounts(), &AccountsController::getRows);
}

}  // namespace veltrix
