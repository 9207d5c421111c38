#pragma once
// A thin RAII layer over the SQLite C API: one connection, prepared
// statements, and errors that carry SQLite's own codes and message.

#include "core/failure_log.h"
#include "database/sql_value.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace veltrix::db {

class LogCheckpointer;

// Raised for every failure reported by SQLite but a full disk (SQLITE_FULL),
// which is a DiskFullError (core/disk_full.h).
class SqliteError : public std::runtime_error, public LoggableError {
 public:
  SqliteError(int code, int extendedCode, const QString& message, const QString& sql = {});
  // The codes and SQLite's generic text for them: a message can name values.
  QString logText() const override;
  int code() const { return code_; }
  // The extended result code, e.g. 2067 for a unique-constraint failure.
  int extendedCode() const { return extendedCode_; }
  const QString& sqliteMessage() const { return message_; }
  const QString& sql() const { return sql_; }

 private:
  int code_;
  int extendedCode_;
  QString message_;
  QString sql_;
};

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, sqlite3_stmt* stmt, QString sql);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  const QString& sql() const { return sql_; }
  int parameterCount() const;

  // Parameters count from 1, as ?1, ?2 ... in the SQL text.
  void bind(int index, const SqlValue& value);
  void bindNull(int index);
  void bindInt(int index, std::int64_t value);
  void bindText(int index, const QString& value);
  // UTF-8 text that is not copied: it must stay unchanged until the
  // statement is reset or the parameter bound again.
  void bindUtf8(int index, std::string_view text);
  void bindAll(const std::vector<SqlValue>& values);

  // Advances to the next row; false when done.
  bool step();
  // Runs a statement that returns no rows to its end.
  void run();
  // Makes the statement ready to run again and clears its parameters.
  void reset();

  int columnCount() const;
  QString columnName(int i) const;
  bool isNull(int i) const;
  std::int64_t columnInt(int i) const;
  double columnDouble(int i) const;
  QString columnText(int i) const;
  // The stored UTF-8 itself, valid until the next step.
  std::string_view columnUtf8(int i) const;
  SqlValue columnValue(int i) const;

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  [[noreturn]] void fail(int rc) const;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  QString sql_;
};

// How long a statement waits for a lock another connection holds.
constexpr int kBusyTimeoutMs = 5000;

class Connection {
 public:
  Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Opens (and creates when missing) the file; fails with SqliteError.
  static Connection open(const QString& path);

  bool isOpen() const { return db_ != nullptr; }
  void close();

  Statement prepare(const QString& sql) const;
  // Runs one or more statements that take no parameters.
  void exec(const QString& sql) const;
  std::int64_t changes() const;
  std::int64_t lastInsertRowid() const;
  // Write-ahead logging, so readers and the writer do not block each other,
  // synced at every commit, so a committed change survives a power cut. The
  // log is copied back into the file on a thread of its own, not inside the
  // commit that grew it (log_checkpointer.h).
  void useDurableJournal();
  int userVersion() const;
  void setUserVersion(int version) const;
  bool inTransaction() const;

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  // Closed before the connection it serves.
  std::unique_ptr<LogCheckpointer> checkpointer_;
};

// For writes whose loss in a power cut does no harm: while it lives, commits
// on the write-ahead log do not wait for the disk. The file stays consistent,
// and the next synced commit makes them durable along with its own. Inside a
// transaction, on another journal or at a lower level it changes nothing.
class UnsyncedCommits {
 public:
  explicit UnsyncedCommits(const Connection& connection);
  ~UnsyncedCommits();
  UnsyncedCommits(const UnsyncedCommits&) = delete;
  UnsyncedCommits& operator=(const UnsyncedCommits&) = delete;

 private:
  const Connection& connection_;
  // The level to put back, when it was lowered.
  std::optional<std::int64_t> restore_;
};

// The version of the SQLite library in use, as 3035000 for 3.35.0.
int sqliteLibraryVersion();
// The oldest SQLite this program runs on (UPDATE ... RETURNING, several upsert targets).
constexpr int kMinimumSqliteVersion = 3035000;

}  // namespace veltrix::db
