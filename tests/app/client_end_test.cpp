// The built client, started as a user starts it, ends cleanly whatever it
// still has under way: with its own exit code and no abort, after every
// step of its start-up (the work a step starts on the thread pool, such as
// filling the font database, still running), when its start fails, and on
// every second start on a folder a running client holds, which hands over
// within milliseconds. Work left running when the application object went
// used to abort the client now and then.

#include "app/startup.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace veltrix {
namespace {

// Clients started side by side, as a user's double clicks start them: a few
// at a time, so that a loaded machine stays within the wait limit.
constexpr int kClientsAtOnce = 8;
// Fewer under the sanitizers, within the tests' time limit.
constexpr int kSecondStarts = test::kSanitizedBuild ? 60 : 200;
constexpr int kFailedStarts = 16;

struct Ending {
  QString folder;
  // Start-up ends right after this step, or runs on when empty.
  QString afterStep;
};

class ClientEndTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(tempFile(QStringLiteral("tmp"))));
  }
  void TearDown() override {
    for (auto& client : clients_) {
      client->kill();
      client->waitForFinished(test::kWaitLimitMs);
    }
  }

  // The client, offscreen, talking to no service (nobody is signed in).
  QProcess* startClient(const Ending& ending) {
    auto client = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VELTRIX_DATA_DIR"), ending.folder);
    environment.insert(QStringLiteral("VELTRIX_API_URL"), QStringLiteral("http://127.0.0.1:9/v1"));
    // Its local socket goes with the test's folder.
    environment.insert(QStringLiteral("TMPDIR"), tempFile(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("veltrix.*.info=true"));
    environment.insert(QStringLiteral("VELTRIX_STARTUP_TRACE"), QStringLiteral("1"));
    if (!ending.afterStep.isEmpty()) environment.insert(QLatin1String(kEndAfterStepVariable), ending.afterStep);
    client->setProcessEnvironment(environment);
    client->setProcessChannelMode(QProcess::MergedChannels);
    client->start(QStringLiteral(VELTRIX_CLIENT), {});
    EXPECT_TRUE(client->waitForStarted(test::kWaitLimitMs));
    clients_.push_back(std::move(client));
    return clients_.back().get();
  }
  static bool ended(const QProcess* client) { return client->state() == QProcess::NotRunning; }
  static QString output(QProcess* client) { return QString::fromLocal8Bit(client->readAll()); }

  // Starts one client per ending, kClientsAtOnce at a time, and checks that
  // each ended by itself with `code`; `also` checks its output.
  void expectEachEnds(const std::vector<Ending>& endings, int code, const std::function<void(const QString&)>& also) {
    for (std::size_t first = 0; first < endings.size(); first += kClientsAtOnce) {
      std::vector<std::pair<const Ending*, QProcess*>> batch;
      for (std::size_t i = first; i < std::min(endings.size(), first + kClientsAtOnce); ++i) {
        batch.emplace_back(&endings[i], startClient(endings[i]));
      }
      ASSERT_TRUE(test::waitUntil([&] {
        return std::all_of(batch.begin(), batch.end(), [](const auto& started) { return ended(started.second); });
      })) << "a client went on running";
      for (const auto& [ending, client] : batch) {
        SCOPED_TRACE(ending->afterStep.toStdString());
        const QString said = output(client);
        EXPECT_EQ(client->exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(client->exitCode(), code) << said.toStdString();
        also(said);
      }
    }
  }

  QString makeFolder(const QString& name) {
    const QString folder = tempFile(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder;
  }

 private:
  std::vector<std::unique_ptr<QProcess>> clients_;
};

TEST_F(ClientEndTest, ItEndsCleanlyAfterEveryStepOfItsStart) {
  const QStringList steps = startupStepNames();
  ASSERT_THAT(steps, ::testing::Contains(QStringLiteral("fillFontDatabase")));
  std::vector<Ending> endings;
  for (const QString& step : steps) endings.push_back({makeFolder(QStringLiteral("data-") + step), step});
  expectEachEnds(endings, 0, [](const QString& said) {
    EXPECT_THAT(said.toStdString(), ::testing::Not(::testing::HasSubstr("QFontDatabase")));
  });
}

TEST_F(ClientEndTest, AStartThatFailsEndsCleanly) {
  // A data folder that cannot be made: a file stands in its place.
  const QString taken = tempFile(QStringLiteral("not-a-folder"));
  QFile file(taken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const std::vector<Ending> endings(kFailedStarts, Ending{taken, {}});
  expectEachEnds(endings, 1,
                 [](const QString& said) { EXPECT_THAT(said.toStdString(), ::testing::HasSubstr("Start-up failed")); });
}

TEST_F(ClientEndTest, EverySecondStartHandsOverAndEndsCleanly) {
  const QString folder = makeFolder(QStringLiteral("data"));
  QProcess* first = startClient({folder, {}});
  ASSERT_TRUE(test::waitUntil(
      [&] { return ended(first) || first->peek(first->bytesAvailable()).contains("step done: claimDataFolder"); }));
  ASSERT_FALSE(ended(first)) << output(first).toStdString();

  const std::vector<Ending> endings(kSecondStarts, Ending{folder, {}});
  expectEachEnds(endings, 0,
                 [](const QString& said) { EXPECT_THAT(said.toStdString(), ::testing::HasSubstr("Handed over")); });
  EXPECT_FALSE(ended(first)) << output(first).toStdString();
}

}  // namespace
}  // namespace veltrix
