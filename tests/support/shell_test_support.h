#pragma once
// A signed-out client over the loopback stand-in service: settings store in
// a temporary folder, session token in memory, AuthService, LocalState, the
// program's API client, and a route stack whose pages are plain labels.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "controllers/auth_service.h"
#include "controllers/local_state.h"
#include "controllers/navigation_service.h"
#include "core/settings_store.h"
#include "fake_service/fake_service.h"
#include "model/user.h"
#include "support/test_support.h"

namespace veltrix {
class MemoryTokenStore;
namespace api {
class VeltrixApi;
}
}  // namespace veltrix

namespace veltrix::test {

User sampleUser(std::int64_t id, UserType type = UserType::internal, const QString& username = QStringLiteral("ann"));
// The service's answer to a sign-in: the user and the session token.
FakeResponse loginAnswer(const User& user, const QString& token);

// Routes for every path the session and pages move to, each a label.
std::vector<LeRoute> labelRoutes(const QStringList& paths);

class SessionTest : public TempDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers the services, loads the stored session and builds the route
  // stack at the first path; call after storing what the run should find.
  void startClient(std::vector<LeRoute> routes = {});
  QString currentPath() const;

  FakeService service;
  std::unique_ptr<SettingsStore> store;
  std::shared_ptr<MemoryTokenStore> tokens;
  AuthService* auth = nullptr;
  LocalState* state = nullptr;
  NavigationService* navigation = nullptr;
  std::shared_ptr<api::VeltrixApi> api;
  // What the session did to the local database.
  int wipes = 0;
  std::vector<std::int64_t> storedUsers;
  // The stored token at the moment of each wipe.
  std::vector<std::optional<QString>> tokenAtWipe;
};

}  // namespace veltrix::test
