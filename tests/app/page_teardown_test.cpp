// Every page of the route table, built through its route in the running
// client and left the way a user leaves it: the route removes the page's
// controller, so the view holds the last reference to it, and the view then
// goes with every child. Built with the sanitizers, a child that reaches the
// controller, a model or a service that went before it fails here.

#include <QPointer>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>

#include "app/veltrix_app.h"
#include "app_fixture.h"
#include "controllers/navigation_service.h"
#include "controllers/route_rules.h"
#include "core/service_locator.h"
#include "navigation/navigator_host.h"
#include "support/layout_check.h"
#include "widgets/small_controls.h"

namespace veltrix {
namespace {

// A page of the route table: its path, the sample record it shows, and the
// object name of a control to wait for when the page shows one only once
// its record is read.
struct RouteVisit {
  const char* path;
  QVariant argument;
  const char* shownOnceLoaded = nullptr;
};

const std::vector<RouteVisit>& everyRoute() {
  static const std::vector<RouteVisit> visits = {
      {"/login", {}},
      {"/loading", {}},
      {"/dashboard", {}},
      {"/lots", {}},
      {"/import", {}},
      {"/division", {}},
      {"/accounts", {}},
      {"/market", {}},
      {"/community", {}},
      {"/order-tasks", {}},
      {"/crawlers", {}},
      {"/teams", {}},
      {"/users", {}},
      // Lakeside Homes, whose page shows its note e-mail recipients.
      {"/accounts/detail", QVariant::fromValue<qlonglong>(23040), "emailTypingArea"},
      {"/lots/detail", QStringLiteral("sample-lot-03")},
      {"/job-site-trigger", QVariant::fromValue<qlonglong>(1)},
      {"/community/detail", QVariant::fromValue<qlonglong>(10)},
      {"/password-reset", {}},
      {"/register", {}},
      {"/settings", {}},
  };
  return visits;
}

void PrintTo(const RouteVisit& visit, std::ostream* out) { *out << visit.path; }

bool busy(const QWidget* root) {
  const auto spinners = root->findChildren<ProgressSpinner*>();
  return std::any_of(spinners.begin(), spinners.end(), [](const QWidget* spinner) { return spinner->isVisible(); });
}

class PageTeardownTest : public test::AppTest, public ::testing::WithParamInterface<RouteVisit> {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    startSynced();
  }
};

TEST(PageTeardownTable, NamesEveryRouteOfTheTable) {
  for (const RouteRule& rule : routeRules()) {
    const bool listed = std::any_of(everyRoute().begin(), everyRoute().end(), [&](const RouteVisit& visit) {
      return QString::fromUtf8(visit.path) == QString::fromUtf8(rule.path);
    });
    EXPECT_TRUE(listed) << rule.path
                        << " is in the route table but not in everyRoute() above: add it, with the sample record its"
                           " page opens on when it takes one (docs/page_shape.md)";
  }
}

TEST_P(PageTeardownTest, LeavingThePageDestroysItsViewBeforeItsController) {
  const RouteVisit& visit = GetParam();
  auto& navigation = locator().get<NavigationService>();
  navigation.push(QString::fromUtf8(visit.path), visit.argument);
  QPointer<QWidget> shown = page();
  ASSERT_TRUE(shown);
  if (visit.shownOnceLoaded) {
    ASSERT_TRUE(
        test::waitUntil([&] { return shown && shown->findChild<QWidget*>(QString::fromUtf8(visit.shownOnceLoaded)); }));
  }
  test::waitUntil([&] { return !shown || !busy(shown); });
  ASSERT_TRUE(test::settleLayouts());
  // Another page: the route removes this one's controller and the page goes.
  const QString elsewhere = QString::fromUtf8(visit.path) == QStringLiteral("/settings") ? QStringLiteral("/lots")
                                                                                         : QStringLiteral("/settings");
  navigation.push(elsewhere);
  EXPECT_TRUE(test::waitUntil([&] { return shown.isNull(); }));
  EXPECT_EQ(currentPath(), elsewhere);
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, PageTeardownTest, ::testing::ValuesIn(everyRoute()),
                         [](const ::testing::TestParamInfo<RouteVisit>& info) {
                           QString name = QString::fromUtf8(info.param.path).mid(1);
                           name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
                           return name.toStdString();
                         });

}  // namespace
}  // namespace veltrix
