#pragma once
// Tables described once: each table lists its columns (field, SQL name, kind,
// constraint text) in one X-macro, from which its row type `XxxData`, change
// set `XxxCompanion`, column list, row reading, integrity check and write
// statements are derived (see table_macros.h).

#include "database/column.h"
#include "database/encoded_rows.h"
#include "database/query.h"
#include "database/value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace veltrix::db {

struct ColumnInfo {
  QString field;    // row field name, lower camel case
  QString sqlName;  // SQL column name
  SqlType type;
  bool nullable;
  bool converted;      // has a converter: the integrity check passes it
  QString constraint;  // column constraint text, as written into the schema
  bool hasDefault;
  bool integerKey;  // INTEGER PRIMARY KEY: the row id
  bool requiredOnInsert() const { return !nullable && !hasDefault && !integerKey; }
};

// Which columns an upsert treats as conflicts; each target is a list of column positions.
using ConflictTargets = std::vector<std::vector<int>>;

struct TableInfo {
  QString name;
  std::vector<ColumnInfo> columns;
  QStringList customConstraints;
  bool companionHasRowid = false;

  // Fills what is derived from the columns; called once the columns are set.
  void finish();
  const std::vector<int>& primaryKey() const { return primaryKey_; }
  // The primary key as the one conflict target of an upsert.
  const ConflictTargets& primaryKeyTarget() const { return primaryKeyTarget_; }
  // Columns the integrity check looks at (those without a converter): the
  // ones an insert must give, and the ones that take no NULL.
  std::uint64_t checkedRequiredMask() const { return checkedRequired_; }
  std::uint64_t checkedNotNullMask() const { return checkedNotNull_; }
  int indexOf(const QString& sqlName) const;
  // The CREATE TABLE statement of the table.
  QString createStatement() const;

 private:
  std::vector<int> primaryKey_;
  ConflictTargets primaryKeyTarget_;
  std::uint64_t checkedRequired_ = 0;
  std::uint64_t checkedNotNull_ = 0;
};

// The columns of the full schema.
ColumnInfo makeColumn(const char* field, const char* sqlName, SqlType type, bool nullable, bool converted,
                      const char* constraint);

enum class IntegrityProblem { Missing, Null };

struct IntegrityFailure {
  QString field;
  IntegrityProblem problem;
  bool operator==(const IntegrityFailure&) const = default;
};

// A write refused by the integrity check before any SQL ran.
class InvalidDataError : public std::runtime_error {
 public:
  InvalidDataError(const QString& table, std::vector<IntegrityFailure> failures);
  const std::vector<IntegrityFailure>& failures() const { return failures_; }

 private:
  std::vector<IntegrityFailure> failures_;
};

// A row or change set as the write statements see it: which columns it
// writes (bit per column), which of those are NULL, and how to bind them.
struct WriteCandidate {
  std::uint64_t written = 0;
  std::uint64_t nulls = 0;
  const void* object = nullptr;
  // Binds the written columns in column order from parameter 1.
  void (*bind)(const void* object, Statement& statement, std::uint64_t written) = nullptr;
  // The same values, encoded ahead of the write.
  void (*encode)(const void* object, EncodedRows& rows, std::uint64_t written) = nullptr;
};

// Name, columns and statements of one table; shared by its typed object.
class TableBase {
 public:
  TableBase(Database* db, const TableInfo* info, QString alias = {})
      : db_(db), info_(info), alias_(std::move(alias)), sql_(std::make_shared<SqlCache>()) {}

  Database* database() const { return db_; }
  const TableInfo& info() const { return *info_; }
  const QString& actualTableName() const { return info_->name; }
  QString aliasedName() const { return alias_.isEmpty() ? info_->name : alias_; }
  const std::vector<ColumnInfo>& columns() const { return info_->columns; }
  const std::vector<int>& primaryKey() const { return info_->primaryKey(); }
  const QStringList& customConstraints() const { return info_->customConstraints; }
  // A column as a query refers to it: "alias.column".
  QString qualified(const QString& sqlName) const { return aliasedName() + QLatin1Char('.') + sqlName; }
  // Column positions of the named columns; throws for a name the table lacks.
  std::vector<int> columnPositions(const QStringList& sqlNames) const;

  std::vector<IntegrityFailure> validate(const WriteCandidate& candidate, bool inserting) const;

  // Worker-side writes; each reports its table.
  std::int64_t insertIn(DbContext& context, const WriteCandidate& candidate,
                        const ConflictTargets& upsertTargets = {}) const;
  // Plain inserts of rows encoded ahead (see EncodedRows), in their order.
  void insertEncodedIn(DbContext& context, const EncodedRows& rows) const;
  std::int64_t updateIn(DbContext& context, const WriteCandidate& candidate, const QString& where,
                        const std::vector<SqlValue>& whereArgs) const;
  std::int64_t deleteIn(DbContext& context, const QString& where, const std::vector<SqlValue>& whereArgs) const;
  QString selectSql(const QString& where, const QString& orderBy) const;

 protected:
  const QString& insertSql(std::uint64_t written, const ConflictTargets& targets) const;

  struct SqlCache {
    std::mutex mutex;
    // By the written columns and the conflict targets, each as a column mask.
    std::map<std::vector<std::uint64_t>, QString> texts;
    // The last text asked for: rows of one shape ask for it again and again.
    std::vector<std::uint64_t> lastKey;
    const QString* lastText = nullptr;
  };
  Database* db_;
  const TableInfo* info_;
  QString alias_;
  std::shared_ptr<SqlCache> sql_;
};

// The typed table object of one table. `Derived` gives `info()`,
// `readAt(row, positions)`, `candidate(const Data&)`, `candidate(const Companion&)`.
template <typename Derived, typename DataT, typename CompanionT>
class TypedTable : public TableBase {
 public:
  using Data = DataT;
  using Companion = CompanionT;

  explicit TypedTable(Database* db, QString alias = {}) : TableBase(db, &Derived::info(), std::move(alias)) {}

  Derived createAlias(const QString& alias) const { return Derived(db_, alias); }

  // Reads one row; columns are looked up as "prefix.column" when a prefix is given.
  Data map(const ResultRow& row, const QString& prefix = {}) const { return reader(row, prefix)(row); }
  // Resolves the columns once for a whole result.
  RowReader<Data> reader(const ResultRow& columns, const QString& prefix = {}) const {
    std::vector<int> positions;
    positions.reserve(info_->columns.size());
    for (const auto& c : info_->columns) positions.push_back(columns.indexOf(prefixedName(prefix, c.sqlName)));
    return [positions = std::move(positions)](const ResultRow& row) { return Derived::readAt(row, positions.data()); };
  }
  RowMapping<Data> mapping(const QString& prefix = {}) const {
    Derived self = static_cast<const Derived&>(*this);
    return [self, prefix](const ResultRow& columns) { return self.reader(columns, prefix); };
  }

  template <typename Candidate>
  std::vector<IntegrityFailure> validateIntegrity(const Candidate& candidate, bool isInserting = false) const {
    return validate(Derived::candidate(candidate), isInserting);
  }

  // Adds the row to a block for insertEncodedIn; runs on any thread.
  template <typename Candidate>
  void encode(EncodedRows& rows, const Candidate& row) const {
    rows.append(Derived::candidate(row));
  }

  // --- on the worker (inside jobs, transactions and batches)

  // Plain insert; returns the new row id.
  template <typename Candidate>
  std::int64_t insertIn(DbContext& c, const Candidate& row) const {
    return TableBase::insertIn(c, Derived::candidate(row));
  }
  // Insert, or update the present fields of the row with the same key.
  std::int64_t insertOnConflictUpdateIn(DbContext& c, const Companion& row) const {
    return TableBase::insertIn(c, Derived::candidate(row), info_->primaryKeyTarget());
  }
  // Insert, or update on a conflict on any of the targets (column SQL names).
  std::int64_t upsertIn(DbContext& c, const Companion& row, const std::vector<QStringList>& targets) const {
    ConflictTargets positions;
    for (const auto& t : targets) positions.push_back(columnPositions(t));
    return TableBase::insertIn(c, Derived::candidate(row), positions);
  }
  std::int64_t updateIn(DbContext& c, const Companion& row, const QString& where,
                        const std::vector<SqlValue>& args = {}) const {
    return TableBase::updateIn(c, Derived::candidate(row), where, args);
  }
  using TableBase::deleteIn;
  std::vector<Data> selectIn(DbContext& c, const QString& where = {}, const std::vector<SqlValue>& args = {},
                             const QString& orderBy = {}) const {
    return selectRows<Data>(c, selectSql(where, orderBy), args, mapping());
  }

  // --- as jobs of their own, awaited on the UI thread

  template <typename Candidate>
  QCoro::Task<std::int64_t> insert(Candidate row) const {
    Derived self = static_cast<const Derived&>(*this);
    return db_->template run<std::int64_t>([self, row](DbContext& c) { return self.insertIn(c, row); });
  }
  QCoro::Task<std::int64_t> insertOnConflictUpdate(Companion row) const {
    Derived self = static_cast<const Derived&>(*this);
    return db_->template run<std::int64_t>([self, row](DbContext& c) { return self.insertOnConflictUpdateIn(c, row); });
  }
  QCoro::Task<std::int64_t> upsert(Companion row, std::vector<QStringList> targets) const {
    Derived self = static_cast<const Derived&>(*this);
    return db_->template run<std::int64_t>(
        [self, row, targets](DbContext& c) { return self.upsertIn(c, row, targets); });
  }
  QCoro::Task<std::int64_t> update(Companion row, QString where, std::vector<SqlValue> args = {}) const {
    Derived self = static_cast<const Derived&>(*this);
    return db_->template run<std::int64_t>(
        [self, row, where, args](DbContext& c) { return self.updateIn(c, row, where, args); });
  }
  QCoro::Task<std::int64_t> deleteWhere(QString where, std::vector<SqlValue> args = {}) const {
    Derived self = static_cast<const Derived&>(*this);
    return db_->template run<std::int64_t>([self, where, args](DbContext& c) { return self.deleteIn(c, where, args); });
  }
  // Deletes the row whose primary key (of one column) holds `key`.
  QCoro::Task<std::int64_t> deleteByKey(SqlValue key) const {
    Q_ASSERT(primaryKey().size() == 1);
    return deleteWhere(columns()[static_cast<std::size_t>(primaryKey().front())].sqlName + QStringLiteral(" = ?1"),
                       {std::move(key)});
  }
  // Deletes the rows whose `column` holds one of the values, in slices that
  // each fit one statement, all in one transaction.
  Command deleteWhereIn(QString column, std::vector<SqlValue> values) const {
    Derived self = static_cast<const Derived&>(*this);
    return Command(db_, [self, column, values](DbContext& c) { return self.deleteInIn(c, column, values); });
  }
  std::int64_t deleteInIn(DbContext& c, const QString& column, const std::vector<SqlValue>& values) const {
    if (values.empty()) return 0;
    return c.transaction([&](DbContext& t) {
      std::int64_t deleted = 0;
      for (const auto& part : sliceForStatement(values, t.variableLimit(), 0)) {
        deleted += deleteIn(
            t, column + QStringLiteral(" IN (") + numberedParameters(1, int(part.size())) + QLatin1Char(')'), part);
      }
      return deleted;
    });
  }
  // A select of whole rows; `where` and `orderBy` are SQL written in code, values go in `args`.
  Query<Data> select(QString where = {}, std::vector<SqlValue> args = {}, QString orderBy = {}) const {
    return Query<Data>::fromSql(db_, selectSql(where, orderBy), std::move(args), {actualTableName()}, mapping());
  }

  // --- as steps of a batch

  template <typename Candidate>
  void insertIn(Batch& batch, Candidate row) const {
    Derived self = static_cast<const Derived&>(*this);
    batch.add([self, row = std::move(row)](DbContext& c) { self.insertIn(c, row); });
  }
  void insertOnConflictUpdateIn(Batch& batch, Companion row) const {
    Derived self = static_cast<const Derived&>(*this);
    batch.add([self, row = std::move(row)](DbContext& c) { self.insertOnConflictUpdateIn(c, row); });
  }
  // Many rows as one step: nothing is copied per row.
  void insertAllIn(Batch& batch, std::vector<Companion> rows) const {
    Derived self = static_cast<const Derived&>(*this);
    batch.add([self, rows = std::make_shared<const std::vector<Companion>>(std::move(rows))](DbContext& c) {
      for (const auto& row : *rows) self.insertIn(c, row);
    });
  }
  void insertAllOnConflictUpdateIn(Batch& batch, std::vector<Companion> rows) const {
    Derived self = static_cast<const Derived&>(*this);
    batch.add([self, rows = std::make_shared<const std::vector<Companion>>(std::move(rows))](DbContext& c) {
      for (const auto& row : *rows) self.insertOnConflictUpdateIn(c, row);
    });
  }
  void upsertAllIn(Batch& batch, std::vector<Companion> rows, std::vector<QStringList> targets) const {
    Derived self = static_cast<const Derived&>(*this);
    batch.add([self, rows = std::make_shared<const std::vector<Companion>>(std::move(rows)),
               targets = std::move(targets)](DbContext& c) {
      ConflictTargets positions;
      for (const auto& t : targets) positions.push_back(self.columnPositions(t));
      for (const auto& row : *rows) self.TableBase::insertIn(c, Derived::candidate(row), positions);
    });
  }
  void upsertIn(Batch& batch, Companion row, std::vector<QStringList> targets) const {
    Derived self = static_cast<const Derived&>(*this);
    batch.add(
        [self, row = std::move(row), targets = std::move(targets)](DbContext& c) { self.upsertIn(c, row, targets); });
  }
  void deleteIn(Batch& batch, QString where, std::vector<SqlValue> args = {}) const {
    Derived self = static_cast<const Derived&>(*this);
    batch.add(
        [self, where = std::move(where), args = std::move(args)](DbContext& c) { self.deleteIn(c, where, args); });
  }
};

// The text form of a change set field.
template <typename Kind>
QString valueText(const Value<typename Kind::Type>& v) {
  return v.present() ? QStringLiteral("Value(") + Kind::text(*v) + QLatin1Char(')') : QStringLiteral("Value.absent()");
}

using ColumnMap = std::vector<std::pair<QString, SqlValue>>;

}  // namespace veltrix::db
