/*
 * Builds the community list page by describing its look to the shared grid page, then connecting
 * the controller's count, click handling and list query to the grid.
 */
#include "modules/community/communities_view.h"

#include "core/async.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "modules/community/community_controller.h"
#include "modules/community/new_community_dialog.h"
#include "widgets/icons.h"

namespace veltrix {

namespace {
GridListLook communitiesLook(const std::weak_ptr<CommunityController>& page) {
  GridListLook look;
  look.objectName = QStringLiteral("communitiesView");
  look.icon = glyphs::communities;
  look.title = QStringLiteral("Communities");
  look.createLabel = QStringLiteral("New Community");
  look.createName = QStringLiteral("newCommunityButton");
  look.gridName = QStringLiteral("communitiesGrid");
  look.columns = CommunityController::columns();
  look.countNoun = QStringLiteral("communities");
  look.create = [page] {
    // The look holds the controller weakly, so it doesn't keep it alive, and a press after the
    // controller has gone does nothing.
    if (const auto c = page.lock()) spawn(openNewCommunityDialog(c->newCommunityDialog()));
  };
  return look;
}
}  // namespace

// The base class is initialised before controller_, so the look and the initial count are read
// while the parameter still holds the controller; it is moved from only afterwards.
CommunitiesView::CommunitiesView(std::shared_ptr<CommunityController> controller, QWidget* parent)
    : GridListPage(communitiesLook(controller), controller->communityCount.get(), parent),
      controller_(std::move(controller)) {
  bindController();
}

void CommunitiesView::bindController() {
  // The callbacks capture a plain pointer, which stays valid because controller_ shares ownership
  // of the controller.
  CommunityController* c = controller_.get();
  bindGrid(
      c->communityCount, [c](int count) { c->rowsLoaded(count); },
      [c](const QVariant& ref, const QString& field) { c->navigateForColumnClick(ref, field); });
  grid()->loadOnce<db::CommunityListData>(c->listQuery(), &CommunityController::getRows);
}

}  // namespace veltrix
