/*
 * Checks LocalState and the session helpers against a real settings store in a temporary folder.
 * Most tests build a LocalState over that store, feed it link changes, stored values or queries,
 * and then compare its observable values with what the store holds. The store outlives the
 * LocalState objects, so building another one over it acts like a restart that meets whatever was
 * left behind. The look-switching test also uses the process-wide service locator, which it must
 * empty again itself.
 */
#include "controllers/local_state.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "controllers/navigation_service.h"
#include "controllers/session_storage.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "helpers/storage_extensions.h"
#include "support/test_support.h"

namespace veltrix {
namespace {

using namespace std::chrono_literals;

struct KindsCase {
  const char* name;
  QList<ConnectionKind> kinds;
  ConnectionKind expected;
};

class LocalStateTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    // Has to follow the base SetUp, which prepares the folder that tempPath() names.
    store = std::make_unique<SettingsStore>(QStringLiteral("veltrix"), tempPath());
  }
  std::unique_ptr<SettingsStore> store;
};

TEST_F(LocalStateTest, PicksTheBestKindAndOnlyTheThreeLinksCountAsOnline) {
  // In the first two rows the better link is listed second, so picking simply the first entry
  // would fail. A VPN or Bluetooth link by itself gives none and therefore offline.
  const KindsCase cases[] = {
      {"wifi and ethernet", {ConnectionKind::wifi, ConnectionKind::ethernet}, ConnectionKind::ethernet},
      {"mobile and wifi", {ConnectionKind::mobile, ConnectionKind::wifi}, ConnectionKind::wifi},
      {"mobile", {ConnectionKind::mobile}, ConnectionKind::mobile},
      {"vpn alone", {ConnectionKind::vpn}, ConnectionKind::none},
      {"bluetooth alone", {ConnectionKind::bluetooth}, ConnectionKind::none},
      {"nothing", {}, ConnectionKind::none},
  };
  for (const auto& c : cases) {
    // The kinds known at construction apply at once; the checks follow without any waiting.
    LocalState state({}, std::make_shared<ManualConnectivitySource>(c.kinds), *store);
    EXPECT_EQ(state.lastConnectionKind(), c.expected) << c.name;
    EXPECT_EQ(state.isOnline.get(), c.expected != ConnectionKind::none) << c.name;
  }
}

TEST_F(LocalStateTest, AppliesOnlyTheLastOfQuickChanges) {
  auto source = std::make_shared<ManualConnectivitySource>(QList<ConnectionKind>{ConnectionKind::none});
  LocalState state({}, source, *store, 200ms);
  EXPECT_FALSE(state.isOnline.get());
  int updates = 0;
  // The watch starts after the initial reading, so it counts only what the changes below cause.
  auto watch = state.isOnline.watch([&](const bool&) { ++updates; });
  // The three changes arrive back to back, well within the 200ms. Applied one by one they would
  // switch online, offline and online again, three updates instead of the single one expected.
  source->setKinds({ConnectionKind::wifi});
  source->setKinds({ConnectionKind::none});
  source->setKinds({ConnectionKind::ethernet});
  EXPECT_FALSE(state.isOnline.get());  // nothing applied before the quiet time
  ASSERT_TRUE(test::waitUntil([&] { return state.isOnline.get(); }));
  EXPECT_EQ(state.lastConnectionKind(), ConnectionKind::ethernet);
  // Gives a late extra update time to show up; counting right after the first one could miss it.
  test::passAQuietSpell();
  EXPECT_EQ(updates, 1);
}

TEST_F(LocalStateTest, GoesOfflineWhenTheLinkDrops) {
  auto source = std::make_shared<ManualConnectivitySource>(QList<ConnectionKind>{ConnectionKind::wifi});
  LocalState state({}, source, *store, 10ms);
  ASSERT_TRUE(state.isOnline.get());
  source->setKinds({ConnectionKind::none});
  // The drop also waits for the quiet time, here 10ms, so it cannot be checked straight away.
  ASSERT_TRUE(test::waitUntil([&] { return !state.isOnline.get(); }));
}

TEST_F(LocalStateTest, ThemeModeDefaultsToDarkAndRepairsInvalidValues) {
  {
    LocalState state({}, nullptr, *store);
    EXPECT_EQ(state.getThemeMode(), ThemeMode::dark);
    EXPECT_FALSE(state.isLightMode.get());
    // A missing value reads as dark without being written, unlike an invalid one, which is
    // replaced in the store.
    EXPECT_FALSE(store->contains(SettingsKeys::kThemeMode));
  }
  // The valid numbers here are 0 for system, 1 for light and 2 for dark. 7 is none of them, so
  // dark is used and 2 is written back.
  store->writeInt(SettingsKeys::kThemeMode, 7);
  {
    LocalState state({}, nullptr, *store);
    EXPECT_EQ(state.getThemeMode(), ThemeMode::dark);
    EXPECT_EQ(store->readInt(SettingsKeys::kThemeMode), 2);
  }
  store->writeString(SettingsKeys::kThemeMode, QStringLiteral("light"));
  {
    LocalState state({}, nullptr, *store);
    // Nothing was called on the state before this check, so the repair must already happen while
    // it is constructed. A value of the wrong type is treated like a number out of range.
    EXPECT_EQ(store->readInt(SettingsKeys::kThemeMode), 2);
  }
  // Zero is a valid choice and must not be taken for a missing value and turned into dark.
  store->writeInt(SettingsKeys::kThemeMode, 0);
  {
    LocalState state({}, nullptr, *store);
    EXPECT_EQ(state.getThemeMode(), ThemeMode::system);
    EXPECT_FALSE(state.isLightMode.get());
  }
  store->writeInt(SettingsKeys::kThemeMode, 1);
  {
    LocalState state({}, nullptr, *store);
    EXPECT_TRUE(state.isLightMode.get());
  }
}

User storedUser(std::int64_t id) {
  return UserBuilder()
      .userId(id)
      .userType(UserType::internal)
      .username(QStringLiteral("ann"))
      .email(QStringLiteral("ann@example.com"))
      .firstName(QStringLiteral("Ann"))
      .lastName(QStringLiteral("Lee"))
      .isEnabled(true)
      .build();
}

TEST_F(LocalStateTest, LotGridQueryResetsToTheStoredUserAndEverySetterNotifies) {
  LocalState state({}, nullptr, *store);
  EXPECT_EQ(state.lotGridQuery.get(), LotGridQuery(NullLotGridQuery{}));
  int notified = 0;
  auto watch = state.lotGridQuery.watch([&](const LotGridQuery&) { ++notified; });

  state.resetLotGridQuery();
  EXPECT_EQ(state.lotGridQuery.get(), LotGridQuery(NullLotGridQuery{}));
  StorageExtensions::writeUser(*store, SettingsKeys::kUser, storedUser(42));
  state.resetLotGridQuery();
  EXPECT_EQ(state.lotGridQuery.get(), LotGridQuery(UserLotGridQuery{42}));
  EXPECT_EQ(headerLabel(state.lotGridQuery.get()), QStringLiteral("Lots assigned to"));

  state.setCommunityQuery(5, QStringLiteral("Oak Ridge"));
  state.setCommunityQuery(5, QStringLiteral("Oak Ridge"));
  EXPECT_EQ(state.lotGridQuery.get(), LotGridQuery(CommunityLotGridQuery{5, QStringLiteral("Oak Ridge")}));
  state.setAccountQuery(9, QStringLiteral("Acme Homes"));
  EXPECT_EQ(headerLabel(state.lotGridQuery.get()), QStringLiteral("Lots for"));
  // The two resets, the two identical community queries and the account query make five. Setting
  // an equal value notifies too: the first reset went from the null query to the null query.
  EXPECT_EQ(notified, 5);

  // A damaged stored user counts as nobody.
  store->writeString(SettingsKeys::kUser, QStringLiteral("[\"user_id\""));
  // The account query set before must give way to the null query, not linger because the user
  // could not be read.
  state.resetLotGridQuery();
  EXPECT_EQ(state.lotGridQuery.get(), LotGridQuery(NullLotGridQuery{}));
}

TEST_F(LocalStateTest, DamagedSessionValuesReadAsAbsent) {
  const User user = storedUser(7);
  StorageExtensions::writeUser(*store, SettingsKeys::kLastUser, user);
  EXPECT_EQ(session::readUser(*store, SettingsKeys::kLastUser), user);
  // The last user and the current user have separate keys; writing one must not make the other
  // appear.
  EXPECT_EQ(session::readUser(*store, SettingsKeys::kUser), std::nullopt);
  store->writeString(SettingsKeys::kUser, QStringLiteral("{broken"));
  EXPECT_EQ(session::readUser(*store, SettingsKeys::kUser), std::nullopt);

  EXPECT_EQ(session::readRoles(*store), std::nullopt);
  session::writeRoles(*store, {UserRole::field, UserRole::globalAdmin});
  EXPECT_EQ(store->readString(SettingsKeys::kRoles), QStringLiteral("[1,3]"));
  EXPECT_EQ(session::readRoles(*store), (std::set<UserRole>{UserRole::globalAdmin, UserRole::field}));
  // One unreadable entry voids the whole list. Returning just role 2 would pass off a partial set
  // of roles as the stored one.
  store->writeString(SettingsKeys::kRoles, QStringLiteral("[2,\"x\"]"));
  EXPECT_EQ(session::readRoles(*store), std::nullopt);
}

// The edits mark the instance: a controller created anew would show 0 instead of 3.
struct ThemedPageController {
  int edits = 0;
};

TEST_F(LocalStateTest, SwitchingTheLookRebuildsThePageAndKeepsItsController) {
  LeRoute route;
  route.path = QStringLiteral("/lots");
  route.pageBuilder = [](LeRouteState&, QWidget* parent) { return new QLabel(QStringLiteral("lots"), parent); };
  route.create = [](LeRouteState&) { registerController<ThemedPageController>({}); };
  route.dispose = [](LeRouteState&) { locator().remove<ThemedPageController>(); };
  std::vector<LeRoute> routes{route};
  // Building the service already opens /lots and runs its create, which is why the controller can
  // be fetched on the next line. LocalState is not handed the service, so it has to find it
  // through the locator.
  auto& navigation = locator().emplace<NavigationService>(QStringLiteral("/lots"), std::move(routes));
  locator().get<ThemedPageController>().edits = 3;
  // Kept only to compare addresses; the page may be gone once the look has switched.
  QWidget* page = navigation.pages().front();

  LocalState state({}, nullptr, *store);
  const int key = state.appKey.get();
  state.toggleLightMode(true);
  EXPECT_TRUE(state.isLightMode.get());
  EXPECT_EQ(store->readInt(SettingsKeys::kThemeMode), 1);
  EXPECT_NE(state.appKey.get(), key);
  EXPECT_NE(navigation.pages().front(), page);
  EXPECT_EQ(locator().get<ThemedPageController>().edits, 3);

  state.toggleLightMode(false);
  EXPECT_EQ(store->readInt(SettingsKeys::kThemeMode), 2);
  // The locator outlives this test, so the route stack and its controller would otherwise leak
  // into the next one.
  locator().clear();
}

}  // namespace
}  // namespace veltrix
