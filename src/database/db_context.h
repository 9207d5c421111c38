#pragma once
// What a job sees on the database's worker thread: the open connection with
// its cache of prepared statements, and the record of the tables it wrote.

#include "database/result_row.h"
#include "database/sqlite.h"
#include "database/table_update.h"

#include <QHash>

#include <memory>
#include <type_traits>
#include <vector>

namespace veltrix::db {

// A prepared statement borrowed from the cache; reset when given back.
class StatementLease {
 public:
  explicit StatementLease(Statement& statement) : statement_(&statement) {}
  StatementLease(StatementLease&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}
  StatementLease(const StatementLease&) = delete;
  ~StatementLease() {
    if (statement_) statement_->reset();
  }
  Statement* operator->() const { return statement_; }
  Statement& operator*() const { return *statement_; }

 private:
  Statement* statement_;
};

class StatementCache;

// Rolls back a transaction that a job left open, so the next job starts clean.
void abandonOpenTransaction(const Connection& connection);

class DbContext {
 public:
  DbContext(Connection& connection, StatementCache& cache);
  DbContext(const DbContext&) = delete;
  DbContext& operator=(const DbContext&) = delete;

  const Connection& connection() const { return connection_; }

  // A cached prepared statement for the text, with no parameters bound.
  StatementLease prepared(const QString& sql);

  // Runs a statement that returns no rows; returns the number of rows it changed.
  std::int64_t execute(const QString& sql, const std::vector<SqlValue>& args = {},
                       const std::vector<TableUpdate>& writes = {});

  // Runs a statement and hands each result row to `onRow`.
  template <typename F>
  void forEachRow(const QString& sql, const std::vector<SqlValue>& args, F&& onRow) {
    StatementLease st = prepared(sql);
    st->bindAll(args);
    StatementRow row(*st);
    while (row.next()) onRow(static_cast<const ResultRow&>(row));
  }

  // Notes that the job wrote a table; watchers hear of it after the job (and
  // its transaction) has finished.
  void reportUpdate(const TableUpdate& update) {
    // Row-by-row writes report the same table again and again.
    if (updates_.empty() || !(updates_.back() == update)) updates_.push_back(update);
  }
  void reportUpdates(const std::vector<TableUpdate>& updates) {
    updates_.insert(updates_.end(), updates.begin(), updates.end());
  }
  const std::vector<TableUpdate>& updates() const { return updates_; }
  std::vector<TableUpdate> takeUpdates() { return std::exchange(updates_, {}); }

  // Runs the body in a transaction (a savepoint when one is already open):
  // committed when it returns, rolled back, with its reports dropped, when it throws.
  template <typename F>
  auto transaction(F&& body) -> std::invoke_result_t<F, DbContext&> {
    const std::size_t mark = begin();
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<F, DbContext&>>) {
        body(*this);
        commit();
      } else {
        auto result = body(*this);
        commit();
        return result;
      }
    } catch (...) {
      rollback(mark);
      throw;
    }
  }

  // How many numbered parameters one statement may take.
  int variableLimit() const;

 private:
  std::size_t begin();
  void commit();
  void rollback(std::size_t mark);

  Connection& connection_;
  StatementCache& cache_;
  std::vector<TableUpdate> updates_;
  int depth_ = 0;
};

// The statement cache of one connection, kept by the worker across jobs.
class StatementCache {
 public:
  Statement& get(const Connection& connection, const QString& sql);
  void clear() {
    statements_.clear();
    last_ = {};
    lastStatement_.reset();
  }

 private:
  QHash<QString, std::shared_ptr<Statement>> statements_;
  // The text and statement of the last lookup: repeated writes of one shape
  // pass the very same string, found again without hashing it.
  QString last_;
  std::shared_ptr<Statement> lastStatement_;
};

}  // namespace veltrix::db
