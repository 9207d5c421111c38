#include "navigation/route_table.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "controllers/glyph_codes.h"
#include "navigation/navigation_middleware.h"
#include "widgets/content_frame.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

struct RouteInfo {
  const char* path;
  const char* title;
  char32_t icon;
  bool framed;
  // Empty for pages everybody signed in may open.
  std::function<bool(const RailAudience&)> access;
};

const std::vector<RouteInfo>& routeInfos() {
  static const std::vector<RouteInfo> infos = {
      {"/login", "Sign in", glyphs::user, false, {}},
      {"/loading", "Loading", glyphs::lots, false, {}},
      {"/dashboard", "Dashboard", glyphs::dashboard, true, {}},
      {"/lots", "Lots", glyphs::lots, true, {}},
      {"/import", "Lot Import", glyphs::lotImport, true, {}},
      {"/division", "Divisions", glyphs::divisions, true, [](const RailAudience& a) { return a.isAnyAdmin; }},
      {"/accounts", "Builders", glyphs::builders, true, {}},
      {"/market", "Markets", glyphs::markets, true, [](const RailAudience& a) { return a.isGlobalAdmin; }},
      {"/community", "Communities", glyphs::communities, true, {}},
      {"/order-tasks", "Tasks", glyphs::tasks, true, {}},
      {"/crawlers", "Crawlers", glyphs::crawlers, true, [](const RailAudience& a) { return a.isGlobalAdmin; }},
      {"/teams", "Teams", glyphs::teams, true, {}},
      {"/users", "Users", glyphs::user, true,
       [](const RailAudience& a) { return !a.isExternal && a.isAnyAdmin; }},
      {"/accounts/detail", "Builder", glyphs::builders, true, {}},
      {"/lots/detail", "Lot", glyphs::lots, true, {}},
      {"/job-site-trigger", "Task Triggers", glyphs::tasks, true, [](const RailAudience& a) { return a.isAnyAdmin; }},
      {"/community/detail", "Community", glyphs::communities, true, {}},
      {"/password-reset", "Reset password", glyphs::user, false, {}},
      {"/register", "Register", glyphs::user, false, {}},
      {"/settings", "Settings", glyphs::settings, true, {}},
  };
  return infos;
}

// The frame of a page whose content has not been built yet.
QWidget* placeholderPage(const RouteInfo& info, const LeRouteState& entry) {
  const ThemeData& theme = GlobalTheme::theme();
  QString title = QString::fromUtf8(info.title);
  if (entry.arguments.isValid()) title += QStringLiteral(" ") + entry.arguments.toString();
  if (!info.framed) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* label = new QLabel(title, page);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return page;
  }
  auto* header = new ContentHeader(glyphIcon(info.icon, theme.iconColor, 22), title);
  auto* body = new QWidget;
  body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  return wrapUi(new ContentFrame(header, nullptr, {body}));
}

}  // namespace

bool isFramedPath(const QString& path) {
  for (const auto& info : routeInfos()) {
    if (QString::fromUtf8(info.path) == path) return info.framed;
  }
  return false;
}

std::vector<LeRoute> makeRouteTable(RouteAudience audience, RoutePages pages) {
  for (const auto& entry : pages) {
    const QString& path = entry.first;
    const bool known = std::any_of(routeInfos().begin(), routeInfos().end(),
                                   [&path](const RouteInfo& info) { return QString::fromUtf8(info.path) == path; });
    if (!known) throw std::logic_error("no route for page path " + path.toStdString());
  }
  std::vector<LeRoute> routes;
  for (const auto& info : routeInfos()) {
    LeRoute route;
    route.path = QString::fromUtf8(info.path);
    if (const auto it = pages.find(route.path); it != pages.end() && it->second.content) {
      const RoutePage& page = it->second;
      route.pageBuilder = [content = page.content, framed = info.framed](LeRouteState& entry) {
        QWidget* built = content(entry);
        return framed ? wrapUi(built) : built;
      };
      route.create = page.create;
      route.dispose = page.dispose;
    } else {
      route.pageBuilder = [info](LeRouteState& entry) { return placeholderPage(info, entry); };
    }
    if (info.access) {
      route.allowed = [check = info.access, audience] { return check(audience ? audience() : RailAudience{}); };
    }
    routes.push_back(std::move(route));
  }
  return routes;
}

}  // namespace veltrix
