#pragma once
// The route's build step of the builder, community, division, market and
// import pages: as pageWith, with the page's controller made over the registered
// services (a detail page's also over its route argument, the record's id).
//
//   pages[QStringLiteral("/market")] = orgPageWith<MarketController, MarketView>();

#include <cstdint>
#include <memory>
#include <type_traits>

#include "modules/common/community_common.h"
#include "navigation/page_route.h"

namespace veltrix {

template <typename Controller, typename View>
RoutePage orgPageWith() {
  return pageWith<Controller, View>([](LeRouteState& entry) {
    if constexpr (std::is_constructible_v<Controller, std::int64_t, OrgServices>) {
      return std::make_shared<Controller>(entry.arguments.toLongLong(), OrgServices::fromLocator());
    } else {
      return std::make_shared<Controller>(OrgServices::fromLocator());
    }
  });
}

}  // namespace veltrix
