/*
 * Builds one route per rule of routeRules(), in that order, joining each rule with the page
 * supplied for its path. Content goes into the desktop frame when the rule is framed, and a path
 * without content gets a placeholder page showing its title. The callbacks hold copies of what
 * they need, so the routes can outlive the arguments of makeRouteTable().
 */
#include "navigation/route_table.h"

#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>

#include "controllers/route_rules.h"
#include "navigation/navigation_middleware.h"
#include "widgets/content_frame.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

// The frame of a page whose content has not been built yet.
QWidget* placeholderPage(const RouteRule& info, const LeRouteState& entry, QWidget* parent) {
  const ThemeData& theme = GlobalTheme::theme();
  QString title = QString::fromUtf8(info.title);
  if (entry.arguments.isValid()) title += QStringLiteral(" ") + entry.arguments.toString();
  if (!info.framed) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* label = new QLabel(title, page);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return page;
  }
  auto* header = new ContentHeader(glyphIcon(info.icon, theme.iconColor, 22), title);
  auto* body = new QWidget;
  // Named, so a check can tell the pages that are not there yet.
  body->setObjectName(QStringLiteral("placeholderBody"));
  body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  return wrapUi(new ContentFrame(header, nullptr, {body}), parent);
}

}  // namespace

bool isFramedPath(const QString& path) {
  const RouteRule* rule = findRouteRule(path);
  return rule && rule->framed;
}

std::vector<LeRoute> makeRouteTable(RouteAudience audience, RoutePages pages) {
  // Checked before the first route is built: the loop below walks the rules, so a page under an
  // unknown path would otherwise just be left out.
  for (const auto& entry : pages) {
    if (!findRouteRule(entry.first)) throw std::logic_error("no route for page path " + entry.first.toStdString());
  }
  std::vector<LeRoute> routes;
  for (const RouteRule& info : routeRules()) {
    LeRoute route;
    route.path = QString::fromUtf8(info.path);
    // An entry with empty content counts as no page: the placeholder is used, and the entry's
    // create and dispose steps are not set.
    if (const auto it = pages.find(route.path); it != pages.end() && it->second.content) {
      const RoutePage& page = it->second;
      route.pageBuilder = [content = page.content, framed = info.framed](LeRouteState& entry, QWidget* parent) {
        QWidget* built = content(entry);
        return framed ? wrapUi(built, parent) : built;
      };
      route.create = page.create;
      route.dispose = page.dispose;
    } else {
      route.pageBuilder = [info](LeRouteState& entry, QWidget* parent) { return placeholderPage(info, entry, parent); };
    }
    if (info.access != RouteAccess::everyone) {
      // The audience is asked again at each check, so a change of who is signed in counts without
      // rebuilding the table. Without an audience function a default RailAudience is judged.
      route.allowed = [access = info.access, audience] {
        return mayOpen(access, audience ? audience() : RailAudience{});
      };
    }
    routes.push_back(std::move(route));
  }
  return routes;
}

}  // namespace veltrix
