#pragma once
// Waiting for the program's copy of a file's write-ahead log back into the
// file, which runs on a thread of its own after a large commit: a benchmark
// that fills a file first waits for it, so that the copy does not weigh on
// what is measured next.

#include "bench_support.h"
#include "database/sqlite.h"

#include <QString>

#include <sqlite3.h>

namespace veltrix::bench {

// Copies what is left itself; a copy under way makes another one busy.
inline void waitForLogCopied(const QString& file) {
  db::Connection connection = db::Connection::open(file);
  waitUntil([&connection] {
    return sqlite3_wal_checkpoint_v2(connection.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) !=
           SQLITE_BUSY;
  });
}

}  // namespace veltrix::bench
