#include "modules/community/community_pages.h"

#include "core/service_locator.h"
#include "modules/community/communities_view.h"
#include "modules/community/community_common.h"
#include "modules/community/community_controller.h"
#include "modules/community/community_detail_controller.h"
#include "modules/community/community_detail_view.h"
#include "modules/crawlers/crawler_view.h"
#include "modules/import/import_controller.h"
#include "modules/import/import_view.h"

namespace veltrix {

namespace {

// The route drops the controller when it leaves the page, while the view can
// still receive queued answers until it is deleted: the view holds a share of
// its controller for as long as it lives.
template <typename Controller, typename View>
QWidget* viewSharingController(const QString& tag) {
  std::shared_ptr<Controller> controller = locator().findShared<Controller>(tag);
  auto* view = new View(*controller);
  QObject::connect(view, &QObject::destroyed, [controller] {});
  return view;
}

// A page whose controller lives from the route's create to its dispose.
template <typename Controller, typename View>
RoutePage untaggedPage() {
  return {[](LeRouteState&) -> QWidget* { return viewSharingController<Controller, View>({}); },
          [](LeRouteState&) { registerController<Controller>({}); },
          [](LeRouteState&) { locator().remove<Controller>(); }};
}

std::int64_t communityArgument(const LeRouteState& entry) { return entry.arguments.toLongLong(); }

}  // namespace

RoutePages communityRoutePages() {
  RoutePage detail{
      [](LeRouteState& entry) -> QWidget* {
        return viewSharingController<CommunityDetailController, CommunityDetailView>(
            communityTag(communityArgument(entry)));
      },
      [](LeRouteState& entry) {
        const std::int64_t id = communityArgument(entry);
        registerController<CommunityDetailController>(communityTag(id), id);
      },
      [](LeRouteState& entry) { locator().remove<CommunityDetailController>(communityTag(communityArgument(entry))); }};
  return {
      {QStringLiteral("/community"), untaggedPage<CommunityController, CommunitiesView>()},
      {QStringLiteral("/community/detail"), detail},
      {QStringLiteral("/crawlers"), {[](LeRouteState&) -> QWidget* { return new CrawlerView; }, {}, {}}},
      {QStringLiteral("/import"), untaggedPage<ImportController, ImportView>()},
  };
}

}  // namespace veltrix
