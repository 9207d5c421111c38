// The session token's store: the real keychain (under scripts/with-keyring)
// and the memory fallback where protected storage fails.

#include "platform/token_store.h"

#include <QUuid>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace veltrix {
namespace {

using test::runTask;

// A protected store that fails like a keychain without a backend, counting calls.
class BrokenStore final : public TokenStore {
 public:
  explicit BrokenStore(int* calls) : calls_(calls) {}
  QCoro::Task<std::optional<QString>> read() override {
    ++*calls_;
    throw TokenStoreUnavailable("no backend");
    co_return std::nullopt;
  }
  QCoro::Task<> write(QString) override {
    ++*calls_;
    throw TokenStoreUnavailable("no backend");
    co_return;
  }
  QCoro::Task<> remove() override {
    ++*calls_;
    throw TokenStoreUnavailable("no backend");
    co_return;
  }

 private:
  int* calls_;
};

TEST(ProtectedTokenStore, FallsBackToMemoryAndStopsAskingTheBrokenStore) {
  int calls = 0;
  ProtectedTokenStore store(std::make_unique<BrokenStore>(&calls));
  EXPECT_EQ(runTask(store.read()), std::nullopt);
  EXPECT_FALSE(store.isProtected());
  runTask(store.write(QStringLiteral("abc")));
  EXPECT_EQ(runTask(store.read()), QStringLiteral("abc"));
  runTask(store.remove());
  EXPECT_EQ(runTask(store.read()), std::nullopt);
  EXPECT_EQ(calls, 1);
}

TEST(ProtectedTokenStore, AWriteThatFailsStillKeepsTheSessionForThisRun) {
  int calls = 0;
  ProtectedTokenStore store(std::make_unique<BrokenStore>(&calls));
  runTask(store.write(QStringLiteral("t1")));
  EXPECT_EQ(runTask(store.read()), QStringLiteral("t1"));
  // Reading does not use the token up.
  EXPECT_EQ(runTask(store.read()), QStringLiteral("t1"));
}

TEST(ProtectedTokenStore, PassesThroughAWorkingStore) {
  auto inner = std::make_unique<MemoryTokenStore>();
  ProtectedTokenStore store(std::move(inner));
  runTask(store.write(QStringLiteral("t")));
  EXPECT_EQ(runTask(store.read()), QStringLiteral("t"));
  EXPECT_TRUE(store.isProtected());
}

class KeychainTokenStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
  }
  // A service name of its own per test, so runs never see each other's entries.
  const QString service = QStringLiteral("veltrix-test-") + QUuid::createUuid().toString(QUuid::Id128);
};

TEST_F(KeychainTokenStoreTest, WritesReadsAndRemovesTheToken) {
  KeychainTokenStore store(service);
  EXPECT_EQ(runTask(store.read()), std::nullopt);
  runTask(store.write(QStringLiteral("secret-token")));
  EXPECT_EQ(runTask(store.read()), QStringLiteral("secret-token"));

  // A second store over the same entry sees it: the token survives the run.
  KeychainTokenStore again(service);
  EXPECT_EQ(runTask(again.read()), QStringLiteral("secret-token"));

  runTask(store.remove());
  EXPECT_EQ(runTask(store.read()), std::nullopt);
  runTask(store.remove());  // removing nothing is fine
}

TEST_F(KeychainTokenStoreTest, SessionStoreUsesTheKeychain) {
  auto store = makeSessionTokenStore(service);
  runTask(store->write(QStringLiteral("x")));
  EXPECT_TRUE(store->isProtected());
  KeychainTokenStore direct(service);
  EXPECT_EQ(runTask(direct.read()), QStringLiteral("x"));
  runTask(store->remove());
  EXPECT_EQ(runTask(direct.read()), std::nullopt);
}

}  // namespace
}  // namespace veltrix
