// One client per data folder: the lock in the folder, the hand-over to the
// client holding it, and the socket name every spelling of a folder shares.

#include "platform/data_folder_claim.h"

#include "support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLockFile>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/un.h>
#endif

#include <limits>
#include <optional>

namespace veltrix {
namespace {

using namespace std::chrono_literals;

// Sets an environment variable (or unsets it, given nothing) while it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<QString>& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    value ? qputenv(name, value->toUtf8()) : qunsetenv(name);
  }
  ~ScopedVariable() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// A folder inside `parent` whose path is exactly `length` characters long.
QString folderOfLength(const QString& parent, qsizetype length) {
  const QString path = parent + QStringLiteral("/") + QString(length - parent.size() - 1, u'x');
  return QDir().mkpath(path) ? path : QString();
}

constexpr qsizetype kLongTemporaryPath = 99;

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
#ifdef Q_OS_UNIX
  EXPECT_LT(QFile::encodeName(name).size(), qsizetype(sizeof(sockaddr_un::sun_path)));
#endif
}

#ifdef Q_OS_UNIX
// A temporary folder's path of about a hundred characters leaves no room
// for a socket's name in it: the socket goes where its path fits, and a
// later start still finds it.
TEST_F(DataFolderClaimTest, ALongTemporaryFolderPathStillHandsOver) {
  const QString longTemporary = folderOfLength(tempPath(), kLongTemporaryPath);
  ASSERT_FALSE(longTemporary.isEmpty());
  const QString longRuntime = folderOfLength(tempFile(QStringLiteral("run")), kLongTemporaryPath);
  ASSERT_FALSE(longRuntime.isEmpty());
  const QString data = longTemporary + QStringLiteral("/data");
  ASSERT_TRUE(QDir().mkpath(data));
  struct Case {
    const char* what;
    std::optional<QString> runtime;
  };
  const Case cases[] = {
      {"the user's runtime folder", qEnvironmentVariable("XDG_RUNTIME_DIR")},
      {"no runtime folder", std::nullopt},
      {"a long runtime folder too", longRuntime},
  };
  const ScopedVariable temporary("TMPDIR", longTemporary);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_LT(QFile::encodeName(handOverSocketName(data)).size(), qsizetype(sizeof(sockaddr_un::sun_path)));
    LockedDataFolder first;
    int broughtForward = 0;
    ASSERT_TRUE(first.take(data));
    first.onHandOver([&] { ++broughtForward; });
    LockedDataFolder later;
    EXPECT_FALSE(later.take(data));
    EXPECT_TRUE(test::runTask(later.handOver()));
    EXPECT_EQ(broughtForward, 1);
    first.release();
  }
}

// The lock names this process and host: the user's alone, like every file
// of the folder, whether it is made anew or a killed client's is taken over.
TEST_F(DataFolderClaimTest, TheLockFileIsTheOwnersAlone) {
  const QString lockPath = QDir(folder()).filePath(QLatin1String(kDataFolderLockName));
  const mode_t wasMask = umask(022);
  struct Case {
    const char* what;
    bool leftByAKilledClient;
  };
  for (const Case c : {Case{"made anew", false}, Case{"left by a killed client", true}}) {
    SCOPED_TRACE(c.what);
    if (c.leftByAKilledClient) {
      // A lock as QLockFile writes it, naming a process that no longer runs.
      QLockFile model(lockPath);
      ASSERT_TRUE(model.tryLock(0));
      QFile written(lockPath);
      ASSERT_TRUE(written.open(QIODevice::ReadOnly));
      QList<QByteArray> lines = written.readAll().split('\n');
      written.close();
      model.unlock();
      lines[0] = QByteArray::number(std::numeric_limits<int>::max() - 1);
      QFile stale(lockPath);
      ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
      stale.write(lines.join('\n'));
      stale.close();
      ASSERT_TRUE(QFileInfo(lockPath).permissions() & QFileDevice::ReadOther);
    }
    LockedDataFolder claim;
    ASSERT_TRUE(claim.take(folder()));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions mode = QFileInfo(lockPath).permissions();
    EXPECT_FALSE(mode & others) << Qt::hex << int(mode);
    EXPECT_TRUE(mode & QFileDevice::ReadOwner);
    EXPECT_TRUE(mode & QFileDevice::WriteOwner);
    claim.release();
  }
  umask(wasMask);
}
#endif

}  // namespace
}  // namespace veltrix
