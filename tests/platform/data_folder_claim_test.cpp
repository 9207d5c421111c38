// One client per data folder: the lock in the folder, the hand-over to the
// client holding it, and the socket name every spelling of a folder shares.

#include "platform/data_folder_claim.h"

#include "support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocalServer>

#include <gtest/gtest.h>

namespace veltrix {
namespace {

using namespace std::chrono_literals;

class DataFolderClaimTest : public test::TempDirTest {
 protected:
  QString folder() const { return tempFile(QStringLiteral("data")); }
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(folder()));
  }
};

TEST_F(DataFolderClaimTest, ALaterClaimHandsOverToTheHolderUntilItLetsGo) {
  LockedDataFolder first;
  int broughtForward = 0;
  ASSERT_TRUE(first.take(folder()));
  first.onHandOver([&] { ++broughtForward; });
  EXPECT_TRUE(QFile::exists(QDir(folder()).filePath(QLatin1String(kDataFolderLockName))));

  LockedDataFolder later;
  EXPECT_FALSE(later.take(folder()));
  EXPECT_TRUE(test::runTask(later.handOver()));
  EXPECT_EQ(broughtForward, 1);
  // Every later start is answered.
  EXPECT_TRUE(test::runTask(later.handOver()));
  EXPECT_EQ(broughtForward, 2);

  first.release();
  EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(QLatin1String(kDataFolderLockName))));
  EXPECT_TRUE(later.take(folder()));
  EXPECT_FALSE(first.take(folder()));
  later.release();
}

// A client that runs for days keeps its folder: the lock's age never makes
// it stale while its process lives.
TEST_F(DataFolderClaimTest, AnOldLockOfALiveClientStillHoldsTheFolder) {
  LockedDataFolder first;
  ASSERT_TRUE(first.take(folder()));
  QFile lock(QDir(folder()).filePath(QLatin1String(kDataFolderLockName)));
  ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
  const QDateTime daysAgo = QDateTime::currentDateTimeUtc().addDays(-3);
  ASSERT_TRUE(lock.setFileTime(daysAgo, QFileDevice::FileModificationTime));
  lock.close();
  LockedDataFolder later;
  EXPECT_FALSE(later.take(folder()));
}

// A holder that listens but never answers (busy, hung) or does not listen at
// all: the hand-over fails within its wait, so the later start can say so.
TEST_F(DataFolderClaimTest, AHandOverNobodyAnswersFails) {
  LockedDataFolder first;
  ASSERT_TRUE(first.take(folder()));
  first.release();

  LockedDataFolder later;
  later.setAnswerWait(300ms);
  ASSERT_TRUE(later.take(folder()));
  later.release();
  EXPECT_FALSE(test::runTask(later.handOver())) << "nobody listens";

  QLocalServer silent;
  QLocalServer::removeServer(handOverSocketName(folder()));
  ASSERT_TRUE(silent.listen(handOverSocketName(folder())));
  EXPECT_FALSE(test::runTask(later.handOver())) << "nobody answers";
}

// No client could run there: that is a failed start, not a folder in use.
TEST_F(DataFolderClaimTest, AFolderThatCannotHoldTheLockFailsTheClaim) {
  LockedDataFolder claim;
  EXPECT_THROW(claim.take(tempFile(QStringLiteral("missing"))), DataFolderLockError);
}

TEST_F(DataFolderClaimTest, EverySpellingOfAFolderHasOneSocketName) {
  const QString name = handOverSocketName(folder());
  EXPECT_EQ(handOverSocketName(folder() + QStringLiteral("/")), name);
  EXPECT_EQ(handOverSocketName(tempPath() + QStringLiteral("/./data")), name);
  ASSERT_TRUE(QDir().mkpath(tempFile(QStringLiteral("other"))));
  EXPECT_EQ(handOverSocketName(tempFile(QStringLiteral("other/../data"))), name);
  ASSERT_TRUE(QFile::link(folder(), tempFile(QStringLiteral("linked"))));
  EXPECT_EQ(handOverSocketName(tempFile(QStringLiteral("linked"))), name);
  EXPECT_NE(handOverSocketName(tempFile(QStringLiteral("data2"))), name);
  // Short enough for a socket path under any temporary folder.
  EXPECT_LE(name.size(), 48);
}

}  // namespace
}  // namespace veltrix
