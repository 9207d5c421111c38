/*
 * Maps the paths of the lot grid and the settings to page entries, each pairing a controller type
 * with the view type it works with.
 */
#include "modules/lotgrid/lot_grid_pages.h"

#include "modules/lotgrid/lot_grid_controller.h"
#include "modules/lotgrid/lot_grid_view.h"
#include "modules/settings/settings_controller.h"
#include "modules/settings/settings_view.h"
#include "navigation/page_route.h"

namespace veltrix {

RoutePages lotGridRoutePages() {
  return {
      {QStringLiteral("/lots"), pageWith<LotGridController, LotGridView>()},
      {QStringLiteral("/settings"), pageWith<SettingsController, SettingsView>()},
  };
}

}  // namespace veltrix
