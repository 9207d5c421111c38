/*
 * Builds a signed-in sample world for a test, then turns whatever page the shared window holds
 * into a PNG. Choose the look before shooting, because the current theme also ends the file name.
 */
#include "sample_shots_fixture.h"

#include "controllers/navigation_controller.h"
#include "core/service_locator.h"
#include "fake_service/sample_data.h"
#include "support/layout_check.h"
#include "support/sample_world.h"

namespace veltrix::test {

namespace {
constexpr int kWidth = 1400;
constexpr int kHeight = 900;
}  // namespace

void SampleShotsTest::SetUp() {
  CommunityPageTest::SetUp();
  sample::serveSample(service);
  const auto demo = sample::findUser(QStringLiteral("demo"), QStringLiteral("demo"));
  // The service session and auth must carry the same token text.
  sample::openSession(QStringLiteral("shots-token"), *demo);
  auth->token.set(QStringLiteral("shots-token"));
  auth->roles.set({UserRole::globalAdmin});
  locator().emplace<NavigationController>();
  writeSampleWorld(*db);
  // The fallback applies only when the variable is unset.
  folder = qEnvironmentVariable("VELTRIX_SHOTS_DIR", tempPath());
  window.resize(kWidth, kHeight);
}

void SampleShotsTest::useLook(ThemeMode mode) {
  GlobalTheme::setThemeMode(mode);
  GlobalTheme::applyToApplication();
  window.setPalette(GlobalTheme::theme().palette());
  window.setAutoFillBackground(true);
}

void SampleShotsTest::showPage(QWidget* page) {
  // Reparenting hides a widget and hands it to the window, so show() comes last.
  page->setParent(&window);
  page->setGeometry(0, 0, kWidth, kHeight);
  page->show();
}

void SampleShotsTest::shoot(const QString& name) {
  // The pictures are looked at, not checked.
  EXPECT_TRUE(settleForAPicture());
  // In the light look, "lots" becomes lots-light.png; repeating name and look overwrites it.
  const QString look = GlobalTheme::theme().isLight() ? QStringLiteral("light") : QStringLiteral("dark");
  window.grab().save(folder + QStringLiteral("/") + name + QStringLiteral("-") + look + QStringLiteral(".png"));
}

}  // namespace veltrix::test
