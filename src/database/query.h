#pragma once
// Named queries: a select handed to its caller unrun, which runs it once or
// watches it; and a write command that reports the tables it changes.

#include "core/async.h"
#include "core/observable.h"
#include "database/database.h"
#include "database/result_row.h"

#include <QSet>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace veltrix::db {

// A single-row read that found no row or several.
class RowCountError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns the rows of one result into values. `prepare` sees the result's
// columns before the first row and gives the function that reads one row.
template <typename T>
using RowReader = std::function<T(const ResultRow&)>;
template <typename T>
using RowMapping = std::function<RowReader<T>(const ResultRow& columns)>;

// Runs one select and maps its rows; room for `expected` rows is made first.
template <typename T>
std::vector<T> selectRows(DbContext& context, const QString& sql, const std::vector<SqlValue>& args,
                          const RowMapping<T>& mapping, std::size_t expected = 0) {
  std::vector<T> rows;
  rows.reserve(expected);
  StatementLease st = context.prepared(sql);
  st->bindAll(args);
  StatementRow row(*st);
  RowReader<T> read = mapping(row);
  while (row.next()) rows.push_back(read(row));
  return rows;
}

namespace detail {
[[noreturn]] void throwRowCount(std::size_t count);
}

template <typename T>
class Query {
 public:
  using Runner = std::function<std::vector<T>(DbContext&)>;

  Query(Database* db, QSet<QString> readTables, Runner runner, std::vector<TableUpdate> writes = {})
      : db_(db), reads_(std::move(readTables)), runner_(std::move(runner)), writes_(std::move(writes)) {}

  // One SQL text with its parameters and row mapping.
  static Query fromSql(Database* db, QString sql, std::vector<SqlValue> args, QSet<QString> readTables,
                       RowMapping<T> mapping, std::vector<TableUpdate> writes = {}) {
    Runner runner = [sql = std::move(sql), args = std::move(args), mapping = std::move(mapping)](DbContext& c) {
      return selectRows<T>(c, sql, args, mapping);
    };
    return Query(db, std::move(readTables), std::move(runner), std::move(writes));
  }

  const QSet<QString>& readTables() const { return reads_; }
  const std::vector<TableUpdate>& writes() const { return writes_; }

  // On the worker, inside a job or transaction.
  std::vector<T> getIn(DbContext& context) const {
    auto rows = runner_(context);
    context.reportUpdates(writes_);
    return rows;
  }
  std::optional<T> getSingleOrNullIn(DbContext& context) const { return single(getIn(context)); }

  QCoro::Task<std::vector<T>> get() const {
    Query self = *this;
    return db_->template run<std::vector<T>>([self](DbContext& c) { return self.getIn(c); });
  }
  // Exactly one row, else RowCountError.
  QCoro::Task<T> getSingle() const { return getSingleImpl(*this); }
  // One row or none; several rows are an error.
  QCoro::Task<std::optional<T>> getSingleOrNull() const {
    Query self = *this;
    return db_->template run<std::optional<T>>([self](DbContext& c) { return single(self.getIn(c)); });
  }

  // Delivers the rows at once and again after each write to a table it reads.
  Subscription watch(std::function<void(const std::vector<T>&)> onRows,
                     std::function<void(std::exception_ptr)> onError = {}) const {
    return watchWith(std::move(onRows), std::move(onError), [](std::vector<T> rows) { return rows; });
  }
  // As watch(), for a query of one row or none.
  Subscription watchSingleOrNull(std::function<void(const std::optional<T>&)> onRow,
                                 std::function<void(std::exception_ptr)> onError = {}) const {
    return watchWith(std::move(onRow), std::move(onError), [](std::vector<T> rows) { return single(rows); });
  }

 private:
  static std::optional<T> single(std::vector<T> rows) {
    if (rows.size() > 1) detail::throwRowCount(rows.size());
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
  }
  static QCoro::Task<T> getSingleImpl(Query self) {
    std::optional<T> row = co_await self.getSingleOrNull();
    if (!row) detail::throwRowCount(0);
    co_return std::move(*row);
  }

  template <typename R, typename Shape>
  Subscription watchWith(std::function<void(const R&)> onResult, std::function<void(std::exception_ptr)> onError,
                         Shape shape) const {
    if (!writes_.empty()) throw std::logic_error("a statement that writes cannot be watched");
    Runner runner = runner_;
    auto job = [runner, onResult, onError, shape](DbContext& c) -> std::function<void()> {
      try {
        auto result = std::make_shared<R>(shape(runner(c)));
        return [onResult, result] { onResult(*result); };
      } catch (...) {
        auto error = std::current_exception();
        return [onError, error] {
          if (onError) onError(error);
          else reportUncaughtError(error);
        };
      }
    };
    // The job itself never throws; a failure around it (the file cannot be
    // opened) reaches the watcher the same way.
    auto onFailure = [onError](std::exception_ptr error) {
      if (onError) onError(error);
      else reportUncaughtError(error);
    };
    return db_->watchTables(reads_, std::move(job), std::move(onFailure));
  }

  Database* db_;
  QSet<QString> reads_;
  Runner runner_;
  std::vector<TableUpdate> writes_;
};

// A write that runs as one job and gives the number of rows it changed.
class Command {
 public:
  using Runner = std::function<std::int64_t(DbContext&)>;
  Command(Database* db, Runner runner) : db_(db), runner_(std::move(runner)) {}
  // One SQL text; reports `writes` once it ran.
  static Command fromSql(Database* db, QString sql, std::vector<SqlValue> args, std::vector<TableUpdate> writes);

  std::int64_t runIn(DbContext& context) const { return runner_(context); }
  QCoro::Task<std::int64_t> run() const;

 private:
  Database* db_;
  Runner runner_;
};

// SQLite's default order of texts: byte by byte in UTF-8.
bool textSortsBefore(const QString& a, const QString& b);

// "?3, ?4, ?5": `count` numbered parameters from `first`.
QString numberedParameters(int first, int count);

// Splits a list into parts that each fit, with `fixed` other parameters, in
// one statement.
template <typename T>
std::vector<std::vector<T>> sliceForStatement(const std::vector<T>& values, int variableLimit, int fixed) {
  const std::size_t size = std::size_t(std::max(1, std::min(variableLimit, 32766) - fixed - 1));
  std::vector<std::vector<T>> parts;
  for (std::size_t i = 0; i < values.size(); i += size) {
    parts.emplace_back(values.begin() + std::ptrdiff_t(i),
                       values.begin() + std::ptrdiff_t(std::min(values.size(), i + size)));
  }
  return parts;
}

// Splits several lists so that one part of each, with `fixed` other
// parameters, fits in one statement: every combination of parts, one part per
// list in list order. An empty list gives one empty part ("IN ()" matches none).
std::vector<std::vector<std::vector<SqlValue>>> sliceListsForStatement(const std::vector<std::vector<SqlValue>>& lists,
                                                                       int variableLimit, int fixed);

// A select whose text holds lists: it runs once per combination of slices
// (see sliceListsForStatement), bound to `fixed` and then the parts in order.
// `sqlFor` gives the text for one combination; when it ran more than once,
// `mergeSeveral` puts all rows, in run order, back into one statement's result.
template <typename T>
Query<T> slicedSelect(Database* db, QSet<QString> readTables, std::vector<SqlValue> fixed,
                      std::vector<std::vector<SqlValue>> lists,
                      std::function<QString(const std::vector<std::vector<SqlValue>>& parts)> sqlFor,
                      RowMapping<T> mapping, std::function<void(std::vector<T>&)> mergeSeveral) {
  typename Query<T>::Runner runner = [fixed = std::move(fixed), lists = std::move(lists), sqlFor = std::move(sqlFor),
                                      mapping = std::move(mapping),
                                      mergeSeveral = std::move(mergeSeveral)](DbContext& c) {
    const auto combinations = sliceListsForStatement(lists, c.variableLimit(), int(fixed.size()));
    std::vector<T> rows;
    for (const auto& parts : combinations) {
      std::vector<SqlValue> args = fixed;
      for (const auto& part : parts) args.insert(args.end(), part.begin(), part.end());
      auto got = selectRows<T>(c, sqlFor(parts), args, mapping);
      rows.insert(rows.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
    }
    if (combinations.size() > 1) mergeSeveral(rows);
    return rows;
  };
  return Query<T>(db, std::move(readTables), std::move(runner));
}

}  // namespace veltrix::db
