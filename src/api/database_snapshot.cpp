#include "api/database_snapshot.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

namespace veltrix::api {
namespace {

// Pages copied per step; between steps the source file is free for others.
constexpr int kPagesPerStep = 64;
// How long a reader waits for a lock the program's own writer holds.
constexpr int kBusyTimeoutMs = 5000;
// A step refused for a lock is tried again this often, with a short pause.
constexpr int kBusyRetries = 50;
constexpr int kBusyPauseMs = 20;

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

QString messageOf(sqlite3* db, int rc) { return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)); }

Db open(const QString& path, int flags, QString* error) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) {
    if (error) *error = messageOf(raw, rc);
    return nullptr;
  }
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  return db;
}

bool exec(sqlite3* db, const char* sql, QString* error) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && error) *error = messageOf(db, rc);
  return rc == SQLITE_OK;
}

// Copies page by page; false with the reason when a step fails.
bool copyPages(sqlite3* from, sqlite3* to, QString* error) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) {
    if (error) *error = messageOf(to, SQLITE_ERROR);
    return false;
  }
  int rc = SQLITE_OK;
  int refused = 0;
  while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    rc = sqlite3_backup_step(backup, kPagesPerStep);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      if (++refused > kBusyRetries) break;
      sqlite3_sleep(kBusyPauseMs);
    }
  }
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    if (error) *error = QString::fromUtf8(sqlite3_errstr(rc));
    return false;
  }
  return true;
}

}  // namespace

bool snapshotDatabase(const QString& source, const QString& target, QString* error) {
  if (!QFileInfo(source).isFile()) {
    if (error) *error = QStringLiteral("no database file");
    return false;
  }
  Db from = open(source, SQLITE_OPEN_READONLY, error);
  if (!from) return false;
  Db to = open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
  if (!to) return false;
  // One read transaction across all steps: every page comes from the same
  // state of the file. With the write-ahead log it does not hold up writers.
  if (!exec(from.get(), "BEGIN; SELECT COUNT(*) FROM sqlite_schema", error)) return false;
  const bool copied = copyPages(from.get(), to.get(), error);
  exec(from.get(), "COMMIT", nullptr);
  return copied;
}

}  // namespace veltrix::api
