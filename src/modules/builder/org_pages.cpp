/*
 * Maps route paths to the pages for builders, divisions and markets, pairing each path with a
 * controller type and a view type. The paths must match those given to pushRoute: the builder list
 * and the new-builder dialog both open "/accounts/detail" with the builder's id as a qlonglong.
 */
#include "modules/builder/org_pages.h"

#include "modules/builder/account_detail_controller.h"
#include "modules/builder/account_detail_view.h"
#include "modules/builder/accounts_controller.h"
#include "modules/builder/accounts_view.h"
#include "modules/common/org_route_pages.h"
#include "modules/division/division_detail_controller.h"
#include "modules/division/division_view.h"
#include "modules/market/market_controller.h"
#include "modules/market/market_view.h"

namespace veltrix {

RoutePages orgRoutePages() {
  return {
      {QStringLiteral("/accounts"), orgPageWith<AccountsController, AccountsView>()},
      {QStringLiteral("/accounts/detail"), orgPageWith<AccountDetailController, AccountDetailView>()},
      {QStringLiteral("/division"), orgPageWith<DivisionDetailController, DivisionView>()},
      {QStringLiteral("/market"), orgPageWith<MarketController, MarketView>()},
  };
}

}  // namespace veltrix
