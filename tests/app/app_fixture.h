#pragma once
// The whole client over the loopback stand-in: a data folder of its own, the
// session token in memory, a crash reporter that records, an updater the
// test drives; start() runs the program's start-up and keeps its window.

#include <QString>

#include <cstdint>
#include <memory>
#include <set>

#include "app/startup.h"
#include "fake_service/fake_service.h"
#include "model/user.h"
#include "model/user_role.h"
#include "platform/updater.h"
#include "support/test_support.h"

namespace veltrix {

class BuildDesktop;
class ManualConnectivitySource;
class MemoryTokenStore;
class RecordingCrashReporter;
class VeltrixApp;

namespace test {

class AppTest : public TempDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The platform pieces start() hands the start-up: the test's own.
  PlatformServices platform() const;
  // Runs the start-up and keeps the window, 1280x800.
  void start();
  // Keeps the window of a start-up the test ran itself.
  void keepWindow();
  // Stores a session as an earlier run left it.
  void storeSession(const User& user, std::set<UserRole> roles);
  // The sample world served, with the session of its demo user (a global
  // admin) open there and stored; the demo user.
  User storeSampleSession();
  // The sample world's session stored, the client started and shown, and
  // its first sync done.
  void startSynced();
  // Changes the sample world before the client's first sync: a test of
  // records the sample's own seeds lack.
  virtual void shapeSampleWorld() {}
  std::int64_t count(const QString& table, const QString& where = QStringLiteral("1"));
  QString currentPath() const;
  QWidget* page() const;
  BuildDesktop* frame() const;

  FakeService service;
  std::shared_ptr<MemoryTokenStore> tokens;
  std::shared_ptr<RecordingCrashReporter> reporter;
  // Wi-Fi until the test says otherwise.
  std::shared_ptr<ManualConnectivitySource> connectivity;
  // An updater whose events the test sends.
  class ScriptedUpdater final : public Updater {
   public:
    void setFeedUrl(const QUrl&) override {}
    void setCheckInterval(std::chrono::seconds) override {}
    void checkInBackground() override {}
  };
  std::shared_ptr<ScriptedUpdater> updater = std::make_shared<ScriptedUpdater>();
  VeltrixApp* window = nullptr;
};

// The client over the sample world with its demo user signed in, its
// window shown and active and its first sync done; dialogs left open are
// closed at the end.
class SampleClientTest : public AppTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace test
}  // namespace veltrix
