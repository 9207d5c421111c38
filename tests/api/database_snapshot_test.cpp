// The debug upload's copy of the database, taken while the program writes.

#include "api/database_snapshot.h"

#include "support/test_support.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace veltrix::test {
namespace {

// The writer's SQL below inserts this many rows in one transaction (its "i < 10"), so the two
// numbers must change together.
constexpr int kRowsPerCommit = 10;

// ASSERT_EQ needs a void function and leaves only this helper, so the calling test runs on after a
// failure.
void exec(sqlite3* db, const char* sql) {
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

QString scalar(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  // Read-only mode keeps a missing copy from being created as a new empty database by the check
  // itself.
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  QString value;
  // The text belongs to the statement, so it is copied into the QString before sqlite3_finalize. A
  // failed prepare or a result without rows gives a null string.
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

TEST(DatabaseSnapshotTest, ACopyTakenWhileAnotherConnectionCommitsHoldsOneWholeStateAndTheWriterGoesOn) {
  QTemporaryDir dir;
  const QString source = dir.filePath("live.db");
  sqlite3* live = nullptr;
  ASSERT_EQ(sqlite3_open(source.toUtf8().constData(), &live), SQLITE_OK);
  exec(live, "PRAGMA journal_mode=WAL; CREATE TABLE item(id INTEGER PRIMARY KEY, data TEXT);");
  // Enough pages for many steps of the copy.
  exec(live,
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
       "INSERT INTO item(data) SELECT printf('%0200d', i) FROM n");

  // The writer commits ten rows at a time for as long as copies are taken;
  // none of its commits may fail for the copy's sake.
  std::atomic<bool> stop{false};
  std::atomic<int> failedCommits{0};
  std::atomic<int> commits{0};
  std::thread writer([&] {
    while (!stop) {
      const int rc = sqlite3_exec(live,
                                  "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                                  "INSERT INTO item(data) SELECT 'x' FROM n; COMMIT;",
                                  nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        ++failedCommits;
        // A failed commit can leave the transaction open, and the next BEGIN would then fail as
        // well and be counted as a second failure.
        sqlite3_exec(live, "ROLLBACK", nullptr, nullptr, nullptr);
      }
      ++commits;
    }
  });
  for (int copy = 0; copy < 5; ++copy) {
    const QString target = dir.filePath(QStringLiteral("copy%1.db").arg(copy));
    QString error;
    if (!api::snapshotDatabase(source, target, &error)) {
      // Recorded without leaving the test: an early return here would destroy a joinable
      // std::thread, which ends the process.
      ADD_FAILURE() << error.toStdString();
      continue;
    }
    EXPECT_EQ(scalar(target, "PRAGMA integrity_check"), QStringLiteral("ok"));
    // The table starts with 2000 rows and grows by ten, so a whole state holds 2000, 2010, 2020
    // and so on. A copy with half a commit, say 2013 rows, leaves 3.
    EXPECT_EQ(scalar(target, "SELECT COUNT(*) FROM item").toInt() % kRowsPerCommit, 0);
  }
  // The order matters: the writer uses the connection and these locals by reference, so it must
  // have ended before the close.
  stop = true;
  writer.join();
  sqlite3_close(live);
  EXPECT_EQ(failedCommits, 0);
}

TEST(DatabaseSnapshotTest, AMissingOrUnreadableSourceIsRefusedWithAReason) {
  QTemporaryDir dir;
  QString error;
  EXPECT_FALSE(api::snapshotDatabase(dir.filePath("none.db"), dir.filePath("copy.db"), &error));
  EXPECT_FALSE(error.isEmpty());

  QFile junk(dir.filePath("junk.db"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // SQLite files begin with a fixed header, which 4096 bytes of 'j' lack.
  junk.write(QByteArray(4096, 'j'));
  junk.close();
  // Emptied so that the last check cannot pass on the reason left by the missing file.
  error.clear();
  EXPECT_FALSE(api::snapshotDatabase(dir.filePath("junk.db"), dir.filePath("copy2.db"), &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace veltrix::test
