#include "database/sqlite.h"

#include "core/disk_full.h"
#include "core/logging.h"
#include "database/log_checkpointer.h"

#include <sqlite3.h>

#include <utility>

namespace veltrix::db {

QString describeSqlValue(const SqlValue& v) {
  return std::visit(
      [](const auto& x) -> QString {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, SqlNull>) return QStringLiteral("NULL");
        else if constexpr (std::is_same_v<T, std::int64_t>) return QString::number(x);
        else if constexpr (std::is_same_v<T, double>) return QString::number(x);
        else if constexpr (std::is_same_v<T, QString>) return QLatin1Char('\'') + x + QLatin1Char('\'');
        else return QStringLiteral("<blob %1 bytes>").arg(x.size());
      },
      v);
}

namespace {
std::string composeMessage(int extendedCode, const QString& message, const QString& sql) {
  QString text = QStringLiteral("SQLite error %1: %2").arg(extendedCode).arg(message);
  if (!sql.isEmpty()) text += QStringLiteral(" (while running: %1)").arg(sql.left(300));
  return text.toStdString();
}

SqliteError errorOf(sqlite3* db, int rc, const QString& sql) {
  const int extended = db ? sqlite3_extended_errcode(db) : rc;
  const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
  return SqliteError(rc & 0xff, extended, message, sql);
}

// A full disk (or a file at its size limit) is told apart from every other
// failure: the callers stop and tell the user instead of reporting a fault.
[[noreturn]] void throwError(const SqliteError& error) {
  if (error.code() == SQLITE_FULL) throw DiskFullError(error.what());
  throw error;
}
}  // namespace

SqliteError::SqliteError(int code, int extendedCode, const QString& message, const QString& sql)
    : std::runtime_error(composeMessage(extendedCode, message, sql)),
      code_(code),
      extendedCode_(extendedCode),
      message_(message),
      sql_(sql) {}

QString SqliteError::logText() const {
  return QStringLiteral("SqliteError %1/%2: %3")
      .arg(code_)
      .arg(extendedCode_)
      .arg(QString::fromUtf8(sqlite3_errstr(extendedCode_)));
}

// --- Statement

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, QString sql) : db_(db), stmt_(stmt), sql_(std::move(sql)) {}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)), sql_(std::move(other.sql_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    sql_ = std::move(other.sql_);
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

void Statement::fail(int rc) const { throwError(errorOf(db_, rc, sql_)); }

int Statement::parameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

void Statement::bindNull(int index) {
  if (int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK) fail(rc);
}

void Statement::bindInt(int index, std::int64_t value) {
  if (int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK) fail(rc);
}

void Statement::bindText(int index, const QString& value) {
  const int rc =
      sqlite3_bind_text16(stmt_, index, value.utf16(), int(value.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) fail(rc);
}

void Statement::bindUtf8(int index, std::string_view text) {
  const int rc =
      sqlite3_bind_text64(stmt_, index, text.data(), sqlite3_uint64(text.size()), SQLITE_STATIC, SQLITE_UTF8);
  if (rc != SQLITE_OK) fail(rc);
}

void Statement::bind(int index, const SqlValue& value) {
  int rc = SQLITE_OK;
  switch (value.index()) {
    case 0:
      rc = sqlite3_bind_null(stmt_, index);
      break;
    case 1:
      rc = sqlite3_bind_int64(stmt_, index, std::get<std::int64_t>(value));
      break;
    case 2:
      rc = sqlite3_bind_double(stmt_, index, std::get<double>(value));
      break;
    case 3:
      bindText(index, std::get<QString>(value));
      return;
    case 4: {
      const auto& blob = std::get<QByteArray>(value);
      rc = sqlite3_bind_blob64(stmt_, index, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT);
      break;
    }
  }
  if (rc != SQLITE_OK) fail(rc);
}

void Statement::bindAll(const std::vector<SqlValue>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) bind(int(i) + 1, values[i]);
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Reset first so the statement does not keep a transaction open, then report.
  const SqliteError error = errorOf(db_, rc, sql_);
  sqlite3_reset(stmt_);
  throwError(error);
}

void Statement::run() {
  while (step()) {}
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }

bool Statement::isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

std::int64_t Statement::columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }

double Statement::columnDouble(int i) const { return sqlite3_column_double(stmt_, i); }

// Read as the stored UTF-8: asking SQLite for UTF-16 would convert into a
// buffer of its own first, one allocation more per text.
QString Statement::columnText(int i) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  if (!data) return QString();
  return QString::fromUtf8(QByteArrayView(data, qsizetype(sqlite3_column_bytes(stmt_, i))));
}

std::string_view Statement::columnUtf8(int i) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  if (!data) return {};
  return {data, std::size_t(sqlite3_column_bytes(stmt_, i))};
}

SqlValue Statement::columnValue(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
      return std::int64_t(sqlite3_column_int64(stmt_, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt_, i);
    case SQLITE_TEXT:
      return columnText(i);
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
      return QByteArray(data, sqlite3_column_bytes(stmt_, i));
    }
    default:
      return SqlNull{};
  }
}

// --- Connection

Connection::Connection() = default;

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), checkpointer_(std::move(other.checkpointer_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    checkpointer_ = std::move(other.checkpointer_);
  }
  return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
  checkpointer_.reset();
  if (db_) sqlite3_close_v2(std::exchange(db_, nullptr));
}

namespace {

// SQLite gives every new page cache 20 pages in one allocation, and every
// temporary table a statement makes (the list of an IN, the rows RETURNING
// hands back) has a page cache of its own. On the database worker's heap
// those 90 KB went back to the system when the statement ended and were
// faulted in again at its next run: some 70 page faults, most of an outbox
// claim's time. Pages are taken one at a time instead, as they are used.
// Set before SQLite starts (its first open); a program that started it
// earlier keeps its own setting.
void configureSqliteOnce() {
  static const bool configured = [] { return sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK; }();
  (void)configured;
}

}  // namespace

Connection Connection::open(const QString& path) {
  configureSqliteOnce();
  Connection c;
  const QByteArray file = path.toUtf8();
  const int rc = sqlite3_open_v2(file.constData(), &c.db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    SqliteError error = errorOf(c.db_, rc, {});
    c.close();
    throwError(error);
  }
  sqlite3_extended_result_codes(c.db_, 1);
  // Another reader of the file (a snapshot, a backup tool) makes a write wait
  // for its lock instead of failing at once.
  sqlite3_busy_timeout(c.db_, kBusyTimeoutMs);
  return c;
}

Statement Connection::prepare(const QString& sql) const {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare16_v3(db_, sql.utf16(), int(sql.size() * sizeof(char16_t)), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
  if (rc != SQLITE_OK) {
    if (stmt) sqlite3_finalize(stmt);
    throwError(errorOf(db_, rc, sql));
  }
  return Statement(db_, stmt, sql);
}

void Connection::exec(const QString& sql) const {
  char* message = nullptr;
  const QByteArray text = sql.toUtf8();
  const int rc = sqlite3_exec(db_, text.constData(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    const QString detail = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(message);
    throwError(SqliteError(rc & 0xff, sqlite3_extended_errcode(db_), detail, sql));
  }
}

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

std::int64_t Connection::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }

int Connection::userVersion() const {
  Statement st = prepare(QStringLiteral("PRAGMA user_version"));
  return st.step() ? int(st.columnInt(0)) : 0;
}

void Connection::useDurableJournal() {
  exec(QStringLiteral("PRAGMA journal_mode = WAL"));
  exec(QStringLiteral("PRAGMA synchronous = FULL"));
  if (!checkpointer_) checkpointer_ = std::make_unique<LogCheckpointer>();
  checkpointer_->takeOver(db_);
}

namespace {

std::optional<QString> pragmaValue(const Connection& connection, const QString& pragma) {
  Statement st = connection.prepare(QStringLiteral("PRAGMA ") + pragma);
  if (!st.step()) return std::nullopt;
  return st.columnText(0);
}

}  // namespace

UnsyncedCommits::UnsyncedCommits(const Connection& connection) : connection_(connection) {
  // PRAGMA synchronous: 1 NORMAL, 2 FULL, 3 EXTRA.
  constexpr std::int64_t kNormal = 1;
  if (connection.inTransaction()) return;
  const auto level = pragmaValue(connection, QStringLiteral("synchronous"));
  if (!level || level->toLongLong() <= kNormal) return;
  // Elsewhere than on the write-ahead log fewer syncs may damage the file.
  const auto journal = pragmaValue(connection, QStringLiteral("journal_mode"));
  if (!journal || journal->compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) return;
  connection.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
  restore_ = level->toLongLong();
}

UnsyncedCommits::~UnsyncedCommits() {
  if (!restore_) return;
  try {
    connection_.exec(QStringLiteral("PRAGMA synchronous = %1").arg(*restore_));
  } catch (const SqliteError& error) {
    qCCritical(logDb) << "Could not sync commits again:" << error.what();
  }
}

void Connection::setUserVersion(int version) const { exec(QStringLiteral("PRAGMA user_version = %1").arg(version)); }

bool Connection::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

int sqliteLibraryVersion() { return sqlite3_libversion_number(); }

}  // namespace veltrix::db
