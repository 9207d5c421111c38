/*
 * Sets up the builder list page on top of GridListPage: accountsLook describes its texts, columns
 * and create button, and bindController connects the grid to the controller. Row counts and cell
 * clicks flow from the grid to the controller, while the rows come from its query by way of
 * getRows.
 */
#include "modules/builder/accounts_view.h"

#include "core/async.h"
#include "modules/builder/accounts_controller.h"
#include "modules/builder/new_account_dialog.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "widgets/icons.h"

namespace veltrix {

namespace {
GridListLook accountsLook(const std::weak_ptr<AccountsController>& page) {
  GridListLook look;
  look.objectName = QStringLiteral("accountsView");
  look.icon = glyphs::builders;
  look.title = QStringLiteral("Builders");
  look.createLabel = QStringLiteral("New Builder");
  look.createName = QStringLiteral("newBuilderButton");
  look.gridName = QStringLiteral("buildersGrid");
  look.columns = AccountsController::columns();
  look.countNoun = QStringLiteral("builders");
  // The callback holds the page weakly, so the look does not keep the controller alive; once it is
  // gone, a click does nothing.
  look.create = [page] {
    if (const auto c = page.lock()) spawn(openNewAccountDialog(c->newAccountDialog()));
  };
  return look;
}
}  // namespace

// The base arguments are evaluated before controller_ is initialised, so the controller is still
// there to be read when the look is built.
AccountsView::AccountsView(std::shared_ptr<AccountsController> controller, QWidget* parent)
    : GridListPage(accountsLook(controller), controller->rowCount.get(), parent), controller_(std::move(controller)) {
  bindController();
}

void AccountsView::bindController() {
  AccountsController* c = controller_.get();
  // The handlers are bound before the load starts, so that its row count finds them in place.
  bindGrid(
      c->rowCount, [c](int count) { c->plugoGridOnLoaded(count); },
      [c](const QVariant& ref, const QString& field) { c->goAccountDetail(ref, field); });
  grid()->loadOnce<db::AccountListData>(c->listQuery(), &AccountsController::getRows);
}

}  // namespace veltrix
