// Transactions that fail at their end: a COMMIT refused by another
// connection's lock or by a deferred constraint, a full file, and jobs that
// leave a transaction open. A failed transaction must leave nothing behind
// for the next one to commit.

#include "core/disk_full.h"
#include "database/database.h"
#include "database/log_checkpointer.h"
#include "database/query.h"

#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>

#include <cstring>
#include <optional>

#include <sqlite3.h>

namespace veltrix::db {
namespace {

using test::runTask;

std::int64_t countRows(const Connection& connection, const QString& table) {
  Statement st = connection.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
  return st.step() ? st.columnInt(0) : -1;
}

// The write-ahead log's shared index as SQLite documents the "-shm" file:
// its header's last frame at byte 16, the count of frames copied back at byte 96.
struct LogIndex {
  quint32 lastFrame = 0;
  quint32 framesCopied = 0;
};

std::optional<LogIndex> readLogIndex(const QString& databasePath) {
  QFile index(databasePath + QStringLiteral("-shm"));
  if (!index.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray head = index.read(100);
  if (head.size() < 100) return std::nullopt;
  LogIndex log;
  std::memcpy(&log.lastFrame, head.constData() + 16, sizeof log.lastFrame);
  std::memcpy(&log.framesCopied, head.constData() + 96, sizeof log.framesCopied);
  return log;
}

// Each job on the worker gets a context of its own over the one connection.
class CommitFailureTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    path = tempFile("commit.db");
    writer = Connection::open(path);
    // The test's own lock holder fails the COMMIT at once instead of after the wait.
    sqlite3_busy_timeout(writer.handle(), 0);
    writer.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    writer.exec(QStringLiteral(
        "CREATE TABLE Parent (id INTEGER PRIMARY KEY);"
        "CREATE TABLE Item (id INTEGER PRIMARY KEY, parent INTEGER REFERENCES Parent (id) DEFERRABLE INITIALLY "
        "DEFERRED);"
        "PRAGMA foreign_keys = ON"));
  }

  void insertInJob(std::int64_t id, std::optional<std::int64_t> parent = std::nullopt, bool nested = false) {
    DbContext context(writer, cache);
    context.transaction([&](DbContext& c) {
      c.execute(QStringLiteral("INSERT INTO Item (id, parent) VALUES (?, ?)"),
                {id, parent ? SqlValue(*parent) : SqlValue(SqlNull{})});
      if (nested) {
        c.transaction(
            [id](DbContext& inner) { inner.execute(QStringLiteral("INSERT INTO Item (id) VALUES (?)"), {id + 1000}); });
      }
    });
  }

  QString path;
  Connection writer;
  StatementCache cache;
};

TEST_F(CommitFailureTest, CommitRefusedByAReadersLockIsRolledBackAndNotCommittedByTheNextJob) {
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "with a savepoint inside" : "flat");
    writer.exec(QStringLiteral("DELETE FROM Item"));
    Connection reader = Connection::open(path);
    reader.exec(QStringLiteral("BEGIN"));
    ASSERT_EQ(countRows(reader, QStringLiteral("Item")), 0);  // holds its read lock until COMMIT

    try {
      insertInJob(1, std::nullopt, nested);
      FAIL() << "the COMMIT went through under a read lock";
    } catch (const SqliteError& e) {
      EXPECT_EQ(e.code(), SQLITE_BUSY);
    }
    EXPECT_FALSE(writer.inTransaction());

    reader.exec(QStringLiteral("COMMIT"));
    insertInJob(2);
    EXPECT_FALSE(writer.inTransaction());
    Connection fresh = Connection::open(path);
    EXPECT_EQ(countRows(fresh, QStringLiteral("Item")), 1) << "the failed job's rows were committed later";
  }
}

TEST_F(CommitFailureTest, CommitRefusedByADeferredConstraintLeavesNoOpenTransaction) {
  EXPECT_THROW(insertInJob(1, 99), SqliteError);  // no parent 99: the check runs at COMMIT
  EXPECT_FALSE(writer.inTransaction());
  insertInJob(2);
  EXPECT_EQ(countRows(writer, QStringLiteral("Item")), 1);
}

TEST_F(CommitFailureTest, AJobNeverJoinsATransactionLeftOpen) {
  writer.exec(QStringLiteral("BEGIN; INSERT INTO Item (id) VALUES (7)"));
  insertInJob(8);
  EXPECT_FALSE(writer.inTransaction());
  Connection fresh = Connection::open(path);
  EXPECT_EQ(countRows(fresh, QStringLiteral("Item")), 1);
}

class DatabaseFaultTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    path = tempFile("faults.db");
    db = std::make_unique<Database>(
        [p = path] { return p; },
        [](DbContext& c) {
          c.connection().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Item (id INTEGER PRIMARY KEY, data TEXT)"));
        });
  }

  void insert(std::int64_t id, const QString& data) {
    runTask(db->transaction<void>([id, data](DbContext& c) {
      c.execute(QStringLiteral("INSERT INTO Item (id, data) VALUES (?, ?)"), {id, data});
    }));
  }

  std::int64_t count() {
    return runTask(
        db->run<std::int64_t>([](DbContext& c) { return countRows(c.connection(), QStringLiteral("Item")); }));
  }

  QString path;
  std::unique_ptr<Database> db;
};

TEST_F(DatabaseFaultTest, AJobThatLeavesATransactionOpenFailsAndTheNextJobStartsClean) {
  auto leaky = db->run<void>(
      [](DbContext& c) { c.connection().exec(QStringLiteral("BEGIN; INSERT INTO Item (id) VALUES (1)")); });
  EXPECT_THROW(runTask(std::move(leaky)), SqliteError);
  insert(2, QStringLiteral("kept"));
  EXPECT_EQ(count(), 1);
  EXPECT_FALSE(runTask(db->run<bool>([](DbContext& c) { return c.connection().inTransaction(); })));
}

TEST_F(DatabaseFaultTest, AFullFileFailsTheWriteKeepsWhatWasThereAndWorksOnceThereIsRoom) {
  insert(1, QStringLiteral("before"));
  // No room for a single page more.
  runTask(db->run<void>([](DbContext& c) {
    Statement st = c.connection().prepare(QStringLiteral("PRAGMA page_count"));
    ASSERT_TRUE(st.step());
    c.connection().exec(QStringLiteral("PRAGMA max_page_count = %1").arg(st.columnInt(0)));
  }));
  const QString large(64 * 1024, QLatin1Char('x'));
  // SQLite's "full" is the program's one error for a full disk.
  EXPECT_THROW(insert(2, large), DiskFullError);
  EXPECT_EQ(count(), 1);

  runTask(db->run<void>([](DbContext& c) { c.connection().exec(QStringLiteral("PRAGMA max_page_count = 1000000")); }));
  insert(2, large);
  EXPECT_EQ(count(), 2);
}

TEST_F(DatabaseFaultTest, TheFileRunsAWriteAheadLogSyncedAtEveryCommitAndWaitsForLocks) {
  insert(1, QStringLiteral("x"));
  auto pragma = [this](const char* name) {
    return runTask(db->run<QString>([name](DbContext& c) {
      Statement st = c.connection().prepare(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
      return st.step() ? st.columnText(0) : QString();
    }));
  };
  EXPECT_EQ(pragma("journal_mode"), QStringLiteral("wal"));
  EXPECT_EQ(pragma("synchronous"), QStringLiteral("2"));  // FULL
  EXPECT_EQ(pragma("busy_timeout"), QString::number(kBusyTimeoutMs));
}

// A commit that grows the log past SQLite's limit for copying it back
// leaves the copy to a thread of its own: the commit does not copy, the
// copy comes all the same, and a log copied whole is started over by the
// next commit instead of growing.
TEST_F(DatabaseFaultTest, ALargeCommitLeavesTheCopyOfItsLogToAThreadOfItsOwn) {
  const QString page(4096, QLatin1Char('x'));
  const auto insertLarge = [&](int round) {
    runTask(db->transaction<void>([&page, round](DbContext& c) {
      for (int i = 0; i < 2 * kCheckpointAfterPages; ++i) {
        c.execute(QStringLiteral("INSERT INTO Item (id, data) VALUES (?, ?)"),
                  {std::int64_t(round * 100'000 + i), page});
      }
    }));
  };
  const auto pragma = [this](const char* name) {
    return runTask(db->run<std::int64_t>([name](DbContext& c) {
      Statement st = c.connection().prepare(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
      return st.step() ? st.columnInt(0) : -1;
    }));
  };
  // Copied whole once the log's shared index counts every frame of the log as copied back.
  const auto copied = [this] {
    return test::waitUntil([this] {
      const auto log = readLogIndex(path);
      return log && log->lastFrame > 0 && log->framesCopied == log->lastFrame;
    });
  };
  const QString log = path + QStringLiteral("-wal");

  insertLarge(0);
  EXPECT_EQ(pragma("wal_autocheckpoint"), 0) << "SQLite still copies the log inside the commit";
  ASSERT_TRUE(copied()) << "the log was never copied into the file";
  const qint64 logAfterOneCommit = QFileInfo(log).size();

  for (int round = 1; round <= 3; ++round) {
    insertLarge(round);
    ASSERT_TRUE(copied()) << "round " << round;
  }
  // Started over, it stays about one commit long; never started over, it would be four.
  EXPECT_LT(QFileInfo(log).size(), 2 * logAfterOneCommit) << "the log grew instead of starting over";

  // Closing right after a large commit, while its copy may be under way.
  insertLarge(4);
  db.reset();
  EXPECT_FALSE(QFile::exists(log)) << "the last connection to close copies the log and removes it";
  Connection fresh = Connection::open(path);
  EXPECT_EQ(countRows(fresh, QStringLiteral("Item")), 5 * 2 * kCheckpointAfterPages);
}

// Small commits, such as the outbox's one per item sent: the commit that
// takes the log past the limit copies it back itself, so the next commit
// starts it over. Left to the thread while the commits went on, the log was
// seldom wholly copied as a commit began: it grew past the limit and was
// copied again and again, the more often the larger the file.
TEST_F(DatabaseFaultTest, TheCommitAfterSmallCommitsTookTheLogPastTheLimitStartsItOver) {
  // A few pages a commit, far fewer than a large commit's.
  const QString row(5 * 4096, QLatin1Char('x'));
  int startedOver = 0;
  quint32 before = 0;
  for (int i = 0; startedOver < 2 && i < 3 * kCheckpointAfterPages; ++i) {
    insert(i, row);
    const auto log = readLogIndex(path);
    ASSERT_TRUE(log);
    if (before >= kCheckpointAfterPages) {
      ASSERT_LT(log->lastFrame, before) << "the log went on from " << before << " pages at commit " << i;
      ++startedOver;
    }
    before = log->lastFrame;
  }
  EXPECT_EQ(startedOver, 2);
}

TEST_F(DatabaseFaultTest, TheFileAndItsLogAreReadableByTheUserAlone) {
  insert(1, QStringLiteral("x"));
  for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
    SCOPED_TRACE(file.toStdString());
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(QFile::permissions(file) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
}

TEST_F(DatabaseFaultTest, AWatchOverAFileThatCannotBeOpenedReachesItsErrorCallback) {
  Database broken([this] { return tempFile("missing-folder/file.db"); }, {});
  auto query = Query<int>::fromSql(&broken, QStringLiteral("SELECT 1"), {}, {QStringLiteral("Item")},
                                   [](const ResultRow&) { return RowReader<int>([](const ResultRow&) { return 1; }); });
  bool failed = false;
  bool delivered = false;
  Subscription sub = query.watch([&delivered](const std::vector<int>&) { delivered = true; },
                                 [&failed](std::exception_ptr) { failed = true; });
  EXPECT_TRUE(test::waitUntil([&] { return failed; }));
  EXPECT_FALSE(delivered);
}

}  // namespace
}  // namespace veltrix::db
