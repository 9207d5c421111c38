#include "database/log_checkpointer.h"

#include "core/failure_log.h"
#include "core/logging.h"
#include "database/sqlite.h"

#include <sqlite3.h>

namespace veltrix::db {

LogCheckpointer::~LogCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void LogCheckpointer::takeOver(sqlite3* connection) {
  path_ = QString::fromUtf8(sqlite3_db_filename(connection, "main"));
  // Replaces SQLite's own hook, which copies the log inside the commit.
  sqlite3_wal_hook(connection, &LogCheckpointer::afterCommit, this);
}

// Runs inside the commit, on the writer's thread. A large commit only passes
// the word on. A small one copies the log passively on the writer's
// connection, so that the next commit finds it wholly copied and starts it
// over; while the thread copies, it finds the copy busy and leaves it there.
int LogCheckpointer::afterCommit(void* self, sqlite3* connection, const char* schema, int pagesInLog) {
  auto& checkpointer = *static_cast<LogCheckpointer*>(self);
  const bool large = checkpointer.wasLarge(pagesInLog);
  if (pagesInLog < kCheckpointAfterPages) return SQLITE_OK;
  if (large) {
    checkpointer.request();
    return SQLITE_OK;
  }
  const int rc = sqlite3_wal_checkpoint_v2(connection, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY)
    qCWarning(logDb) << "Copying the write-ahead log into the file failed:" << sqlite3_errstr(rc);
  return SQLITE_OK;
}

// A log started over since the previous commit holds this commit's pages alone.
bool LogCheckpointer::wasLarge(int pagesInLog) {
  const int added = pagesInLog >= pagesBefore_ ? pagesInLog - pagesBefore_ : pagesInLog;
  pagesBefore_ = pagesInLog;
  return added >= kLargeCommitPages;
}

void LogCheckpointer::request() {
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
  }
  wake_.notify_one();
}

void LogCheckpointer::loop() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || requested_; });
      if (stopping_) return;
      requested_ = false;
    }
    copyLog();
  }
}

// A connection for each round, so that none stays open between rounds (a
// change of journal needs the file to itself). A passive copy takes no lock
// the writer or the readers wait for; the writer starts the log over once
// all of it is copied. The copying connection syncs at the full level, so
// the file is on disk before the log is started over.
void LogCheckpointer::copyLog() {
  try {
    Connection connection = Connection::open(path_);
    connection.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    const int rc = sqlite3_wal_checkpoint_v2(connection.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Busy: another copy is under way, which does the same work.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
      qCWarning(logDb) << "Copying the write-ahead log into the file failed:" << sqlite3_errstr(rc);
    }
  } catch (const std::exception&) {
    logFailure(logDb, "Copying the write-ahead log into the file failed", std::current_exception());
  }
}

}  // namespace veltrix::db
