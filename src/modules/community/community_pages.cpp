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

// A page whose controller lives from the route's create to its dispose.
template <typename Controller, typename View>
RoutePage untaggedPage() {
  return {[](LeRouteState&) -> QWidget* { return new View(locator().get<Controller>()); },
          [](LeRouteState&) { registerController<Controller>({}); },
          [](LeRouteState&) { locator().remove<Controller>(); }};
}

std::int64_t communityArgument(const LeRouteState& entry) { return entry.arguments.toLongLong(); }

}  // namespace

RoutePages communityRoutePages() {
  RoutePage detail{
      [](LeRouteState& entry) -> QWidget* {
        return new CommunityDetailView(
            locator().get<CommunityDetailController>(communityTag(communityArgument(entry))));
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
