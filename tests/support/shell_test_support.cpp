#include "support/shell_test_support.h"

#include <QLabel>

#include <nlohmann/json.hpp>

#include "api/veltrix_api.h"
#include "controllers/app_api_session.h"
#include "controllers/sync_runner.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "model/login_response.h"
#include "model/serializers.h"
#include "platform/directory_sign_in.h"
#include "platform/token_store.h"

namespace veltrix::test {

User sampleUser(std::int64_t id, UserType type, const QString& username) {
  return UserBuilder()
      .userId(id)
      .userType(type)
      .username(username)
      .email(username + QStringLiteral("@example.com"))
      .firstName(QStringLiteral("Ann"))
      .lastName(QStringLiteral("Lee"))
      .isEnabled(true)
      .build();
}

FakeResponse loginAnswer(const User& user, const QString& token) {
  nlohmann::ordered_json body;
  body["user"] = standardSerializers().toJson(user);
  body["token"] = token.toStdString();
  return FakeResponse::json(QByteArray::fromStdString(body.dump()));
}

std::vector<LeRoute> labelRoutes(const QStringList& paths) {
  std::vector<LeRoute> routes;
  for (const QString& path : paths) {
    LeRoute route;
    route.path = path;
    // The path is captured by value, as the builder runs long after the loop variable is gone.
    route.pageBuilder = [path](LeRouteState&, QWidget* parent) { return new QLabel(path, parent); };
    routes.push_back(std::move(route));
  }
  return routes;
}

namespace {
// Reads the token during the wipe, so a test can tell whether the session dropped it before or
// after deleting the data.
QCoro::Task<> countWipe(int* wipes, std::vector<std::optional<QString>>* seen, MemoryTokenStore* tokens) {
  ++*wipes;
  auto reading = tokens->read();
  seen->push_back(co_await std::move(reading));
}
QCoro::Task<> recordUser(std::vector<std::int64_t>* stored, User user) {
  stored->push_back(user.userId());
  co_return;
}
}  // namespace

void SessionTest::SetUp() {
  TempDirTest::SetUp();
  // A failed start leaves SetUp() here, with the stores still null.
  ASSERT_TRUE(service.start());
  store = std::make_unique<SettingsStore>(QStringLiteral("veltrix"), tempPath());
  tokens = std::make_shared<MemoryTokenStore>();
}

namespace {

// The program always has a directory sign-in; a client built without its
// settings has one that is not configured, and so offers none.
class UnconfiguredDirectory final : public DirectorySignIn {
 public:
  QCoro::Task<DirectorySignInResult> signIn(QString) override {
    co_return DirectorySignInResult::failed(QStringLiteral("not configured"));
  }
  QCoro::Task<> signOut() override { co_return; }
  bool isConfigured() const override { return false; }
};

// The program always has a sync; these pages' tests need one that has
// nothing to fetch.
class IdleSync final : public SyncRunner {
 public:
  void resetLastSyncAttempt() override {}
  QCoro::Task<> trySync() override { co_return; }
};

}  // namespace

// Order matters: the token is loaded before the first path is chosen from it, and AuthService and
// LocalState exist before the API session built on them.
void SessionTest::startClient(std::vector<LeRoute> routes) {
  SessionDatabase database;
  database.deleteAllData = [this] { return countWipe(&wipes, &tokenAtWipe, tokens.get()); };
  database.storeUser = [this](User user) { return recordUser(&storedUsers, std::move(user)); };
  auto authShared = std::make_shared<AuthService>(*store, tokens, database);
  auth = &locator().add<AuthService>(authShared);
  runTask(auth->initialize());
  state = &locator().emplace<LocalState>(AppInfo{QStringLiteral("Veltrix"), QStringLiteral("2.3.4")}, nullptr, *store);
  locator().add<api::ApiSession>(std::make_shared<AppApiSession>(*auth, *state));
  qputenv("VELTRIX_API_URL", service.baseUrl().toUtf8());
  api = api::getAppApi();
  qunsetenv("VELTRIX_API_URL");
  locator().add<api::VeltrixApi>(api);
  if (routes.empty()) {
    routes = labelRoutes({QStringLiteral("/login"), QStringLiteral("/loading"), QStringLiteral("/lots"),
                          QStringLiteral("/register"), QStringLiteral("/password-reset")});
  }
  // A test that needs its own directory or sync registers it before startClient(), and it is kept.
  if (!locator().contains<DirectorySignIn>()) locator().add<DirectorySignIn>(std::make_shared<UnconfiguredDirectory>());
  if (!locator().contains<SyncRunner>()) locator().add<SyncRunner>(std::make_shared<IdleSync>());
  navigation = &locator().emplace<NavigationService>(
      auth->hasToken() ? QStringLiteral("/lots") : QStringLiteral("/login"), std::move(routes));
}

QString SessionTest::currentPath() const { return navigation ? navigation->currentPath() : QString(); }

void SessionTest::TearDown() {
  // The services were built on *store, so they go before it does.
  locator().clear();
  store.reset();
}

}  // namespace veltrix::test
