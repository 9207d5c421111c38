/*
 * Maps four route paths to page factories. Three pair a controller with its view through
 * orgPageWith alone, while the crawler page passes pageWith its own function for making the
 * controller.
 */
#include "modules/community/community_pages.h"

#include "modules/common/org_route_pages.h"
#include "modules/community/communities_view.h"
#include "modules/community/community_controller.h"
#include "modules/community/community_detail_controller.h"
#include "modules/community/community_detail_view.h"
#include "modules/crawlers/crawler_controller.h"
#include "modules/crawlers/crawler_view.h"
#include "modules/import/import_controller.h"
#include "modules/import/import_view.h"
#include "navigation/page_route.h"

namespace veltrix {

RoutePages communityRoutePages() {
  return {
      {QStringLiteral("/community"), orgPageWith<CommunityController, CommunitiesView>()},
      {QStringLiteral("/community/detail"), orgPageWith<CommunityDetailController, CommunityDetailView>()},
      {QStringLiteral("/crawlers"), pageWith<CrawlerController, CrawlerView>([](LeRouteState&) {
         // The route state stays unnamed because this controller takes nothing from it; its
         // services come from CrawlerServices::fromLocator().
         return std::make_shared<CrawlerController>(CrawlerServices::fromLocator());
       })},
      {QStringLiteral("/import"), orgPageWith<ImportController, ImportView>()},
  };
}

}  // namespace veltrix
