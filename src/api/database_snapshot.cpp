#include "api/database_snapshot.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace veltrix::api {
namespace {

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

Db open(const QString& path, int flags, QString* error) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) {
    if (error) *error = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    return nullptr;
  }
  sqlite3_busy_timeout(raw, 5000);
  return db;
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
  sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
  if (!backup) {
    if (error) *error = QString::fromUtf8(sqlite3_errmsg(to.get()));
    return false;
  }
  // All pages in one step: one read transaction, so one consistent state.
  const int step = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (step != SQLITE_DONE) {
    if (error) *error = QString::fromUtf8(sqlite3_errstr(step));
    return false;
  }
  return true;
}

}  // namespace veltrix::api
