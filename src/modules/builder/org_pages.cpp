#include "modules/builder/org_pages.h"

#include "modules/builder/accounts_controller.h"
#include "modules/builder/accounts_view.h"
#include "modules/builder/account_detail_controller.h"
#include "modules/builder/account_detail_view.h"
#include "modules/division/division_detail_controller.h"
#include "modules/division/division_view.h"
#include "modules/market/market_controller.h"
#include "modules/market/market_view.h"
#include "navigation/page_route.h"

namespace veltrix {

RoutePages orgRoutePages() {
  return {
      {QStringLiteral("/accounts"), pageWith<AccountsController, AccountsView>()},
      {QStringLiteral("/accounts/detail"), pageWith<AccountDetailController, AccountDetailView>()},
      {QStringLiteral("/division"), pageWith<DivisionDetailController, DivisionView>()},
      {QStringLiteral("/market"), pageWith<MarketController, MarketView>()},
  };
}

}  // namespace veltrix
