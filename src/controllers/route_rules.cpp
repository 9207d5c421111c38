/*
 * Holds the table of the app's routes and answers from it: a path is looked up by exact match, an
 * access level is weighed against a user's flags, and a refusal is worded with the route's title.
 * The access check never sees a path, so its caller takes the level from a rule already found and
 * must handle a path without one.
 */
#include "controllers/route_rules.h"

#include "controllers/glyph_codes.h"

namespace veltrix {

const std::vector<RouteRule>& routeRules() {
  using A = RouteAccess;
  // Built on the first call and const from then on, so pointers to its entries stay valid until
  // the program ends.
  static const std::vector<RouteRule> rules = {
      {"/login", "Sign in", glyphs::user, false, A::everyone, std::nullopt},
      {"/loading", "Loading", glyphs::lots, false, A::everyone, std::nullopt},
      {"/dashboard", "Dashboard", glyphs::dashboard, true, A::insideUsers, 0, true},
      {"/lots", "Lots", glyphs::lots, true, A::everyone, 5},
      {"/import", "Lot Import", glyphs::lotImport, true, A::everyone, 6},
      {"/division", "Divisions", glyphs::divisions, true, A::anyAdmin, 1},
      {"/accounts", "Builders", glyphs::builders, true, A::everyone, 3},
      {"/market", "Markets", glyphs::markets, true, A::globalAdmin, 2},
      {"/community", "Communities", glyphs::communities, true, A::everyone, 4},
      {"/order-tasks", "Tasks", glyphs::tasks, true, A::insideUsers, 7, true},
      {"/crawlers", "Crawlers", glyphs::crawlers, true, A::globalAdmin, 10},
      {"/teams", "Teams", glyphs::teams, true, A::insideUsers, 9},
      {"/users", "Users", glyphs::user, true, A::insideAdmins, 8},
      {"/accounts/detail", "Builder", glyphs::builders, true, A::everyone, std::nullopt},
      {"/lots/detail", "Lot", glyphs::lots, true, A::everyone, std::nullopt},
      {"/job-site-trigger", "Task Triggers", glyphs::tasks, true, A::anyAdmin, std::nullopt},
      {"/community/detail", "Community", glyphs::communities, true, A::everyone, std::nullopt},
      {"/password-reset", "Reset password", glyphs::user, false, A::everyone, std::nullopt},
      {"/register", "Register", glyphs::user, false, A::everyone, std::nullopt},
      {"/settings", "Settings", glyphs::settings, true, A::everyone, std::nullopt},
  };
  return rules;
}

// Whole paths are compared, case included: "/lots/detail" finds its own entry, while "/lots/"
// finds none and gives null.
const RouteRule* findRouteRule(const QString& path) {
  for (const RouteRule& rule : routeRules()) {
    if (QString::fromUtf8(rule.path) == path) return &rule;
  }
  return nullptr;
}

bool mayOpen(RouteAccess access, const RailAudience& a) {
  switch (access) {
    case RouteAccess::everyone:
      return true;
    case RouteAccess::insideUsers:
      return !a.isExternal;
    case RouteAccess::anyAdmin:
      return a.isAnyAdmin;
    case RouteAccess::insideAdmins:
      // Both flags count: an external admin passes anyAdmin ("/division") but not this level
      // ("/users").
      return !a.isExternal && a.isAnyAdmin;
    case RouteAccess::globalAdmin:
      return a.isGlobalAdmin;
  }
  // A value outside the cases above is refused.
  return false;
}

QString refusedRouteMessage(const QString& path) {
  const RouteRule* rule = findRouteRule(path);
  // A path without a rule stands for itself: "/lots" reads "Lots", "/nope" stays "/nope".
  const QString title = rule ? QString::fromUtf8(rule->title) : path;
  return QStringLiteral("You do not have access to %1.").arg(title);
}

}  // namespace veltrix
