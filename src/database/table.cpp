/*
 * Turns table descriptions into SQL text and runs the writes on them through a DbContext.
 * makeColumn and TableInfo::finish derive flags and bit masks from the column list, and finish
 * must run before any write, since validate reads those masks. A write passes validate first, then
 * gets its statement text, a prepared statement and its bound values, runs, and reports the table
 * as changed. Bit i of a mask stands for the column at position i in every step, so checking, SQL
 * text and binding agree on which columns are meant. Insert texts are cached per combination of
 * columns and conflict targets behind a mutex.
 */
#include "database/table.h"

#include <QStringBuilder>

#include <optional>

namespace veltrix::db {

QString sqlTypeName(SqlType type) {
  switch (type) {
    case SqlType::Integer:
      return QStringLiteral("INTEGER");
    case SqlType::Text:
      return QStringLiteral("TEXT");
    case SqlType::Real:
      return QStringLiteral("REAL");
    case SqlType::Blob:
      return QStringLiteral("BLOB");
  }
  return {};
}

void throwNullInColumn(const QString& column) {
  throw MappingError(QStringLiteral("Column %1 is NULL but allows no NULL").arg(column).toStdString());
}

namespace detail {
void throwRowCount(std::size_t count) {
  throw RowCountError(QStringLiteral("Expected exactly one row, got %1").arg(count).toStdString());
}
}  // namespace detail

// Compares UTF-8 bytes, the order SQLite's BINARY collation gives UTF-8 text. QString's own order
// goes by UTF-16 units and differs beyond U+FFFF: U+1F600 starts with the unit D83D and would sort
// before U+FFFD, while its first UTF-8 byte F0 sorts after EF.
bool textSortsBefore(const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); }

// A first of 3 and a count of 2 give "?3, ?4"; a count of 0 gives empty text.
QString numberedParameters(int first, int count) {
  QStringList parts;
  parts.reserve(count);
  for (int i = 0; i < count; ++i) parts << QStringLiteral("?%1").arg(first + i);
  return parts.join(QStringLiteral(", "));
}

std::vector<std::vector<std::vector<SqlValue>>> sliceListsForStatement(const std::vector<std::vector<SqlValue>>& lists,
                                                                       int variableLimit, int fixed) {
  // Starts from one combination without parts, the seed the loop extends list by list. With no
  // lists at all it is the result, so a caller looping over combinations still runs once.
  std::vector<std::vector<std::vector<SqlValue>>> combinations(1);
  if (lists.empty()) return combinations;
  // Splits the parameters left after the fixed ones evenly among the lists. A limit of 1000 with 3
  // fixed and 2 lists gives (1000 - 3 - 1) / 2 = 498 for each. The lower bound of 1 keeps the
  // share positive when the fixed ones use up the limit.
  const int share = std::max(1, (std::min(variableLimit, 32766) - fixed - 1) / int(lists.size()));
  for (const auto& list : lists) {
    auto parts = sliceForStatement(list, share + 1, 0);
    // An empty list still counts as one empty part; with no part the product below would drop all
    // combinations.
    if (parts.empty()) parts.emplace_back();
    // Pairs each combination so far with each part of this list, so lists cut into 2 and 3 parts
    // end as 6 combinations, the last list changing fastest.
    std::vector<std::vector<std::vector<SqlValue>>> next;
    for (const auto& combination : combinations) {
      for (const auto& part : parts) {
        next.push_back(combination);
        next.back().push_back(part);
      }
    }
    combinations = std::move(next);
  }
  return combinations;
}

Command Command::fromSql(Database* db, QString sql, std::vector<SqlValue> args, std::vector<TableUpdate> writes) {
  return Command(db, [sql = std::move(sql), args = std::move(args), writes = std::move(writes)](DbContext& c) {
    return c.execute(sql, args, writes);
  });
}

QCoro::Task<std::int64_t> Command::run() const {
  // The job captures a copy of the runner, not this Command, so the queued work does not reach
  // back into it.
  Runner runner = runner_;
  return db_->run<std::int64_t>([runner](DbContext& c) { return runner(c); });
}

// --- table description

ColumnInfo makeColumn(const char* field, const char* sqlName, SqlType type, bool nullable, bool converted,
                      const char* constraint) {
  ColumnInfo c;
  c.field = QString::fromLatin1(field);
  c.sqlName = QString::fromLatin1(sqlName);
  c.type = type;
  c.nullable = nullable;
  c.converted = converted;
  c.constraint = QString::fromLatin1(constraint);
  // Upper case makes the keyword searches below ignore how the constraint was typed.
  const QString upper = c.constraint.toUpper();
  c.hasDefault = upper.contains(QStringLiteral("DEFAULT"));
  // SQLite assigns an INTEGER PRIMARY KEY when an insert leaves it out, so requiredOnInsert lets
  // it be absent. A TEXT PRIMARY KEY that is not nullable and has no default must still be given.
  c.integerKey = type == SqlType::Integer && upper.contains(QStringLiteral("PRIMARY KEY"));
  return c;
}

void TableInfo::finish() {
  primaryKey_.clear();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].constraint.toUpper().contains(QStringLiteral("PRIMARY KEY"))) primaryKey_.push_back(int(i));
  }
  // One target holding all key columns: a key on positions 0 and 1 gives {{0, 1}}, hence a single
  // ON CONFLICT clause naming both.
  primaryKeyTarget_ = {primaryKey_};
  checkedRequired_ = 0;
  checkedNotNull_ = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].converted) continue;
    // For a non-nullable integer key, a non-nullable name without default and a nullable note, the
    // required mask ends as binary 010 and the not-null mask as 011: the key may be absent, but
    // not written as NULL.
    if (columns[i].requiredOnInsert()) checkedRequired_ |= std::uint64_t(1) << i;
    if (!columns[i].nullable) checkedNotNull_ |= std::uint64_t(1) << i;
  }
}

int TableInfo::indexOf(const QString& sqlName) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].sqlName == sqlName) return int(i);
  }
  return -1;
}

// The nullable flag is not written out: NOT NULL reaches the schema only through the constraint
// text, so the two have to be kept in step.
QString TableInfo::createStatement() const {
  QStringList parts;
  for (const auto& c : columns) {
    QString def = c.sqlName + QLatin1Char(' ') + sqlTypeName(c.type);
    if (!c.constraint.isEmpty()) def += QLatin1Char(' ') + c.constraint;
    parts << def;
  }
  for (const auto& constraint : customConstraints) parts << constraint;
  return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(name, parts.join(QStringLiteral(", ")));
}

namespace {
QString describeFailures(const QString& table, const std::vector<IntegrityFailure>& failures) {
  QStringList parts;
  for (const auto& f : failures) {
    parts << f.field + (f.problem == IntegrityProblem::Missing ? QStringLiteral(": required, but missing")
                                                               : QStringLiteral(": must not be null"));
  }
  return QStringLiteral("Invalid data for %1: %2").arg(table, parts.join(QStringLiteral("; ")));
}

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }
}  // namespace

// The base class is initialised first, so the message is built from the failures before they are
// moved into the member.
InvalidDataError::InvalidDataError(const QString& table, std::vector<IntegrityFailure> failures)
    : std::runtime_error(describeFailures(table, failures).toStdString()), failures_(std::move(failures)) {}

// --- table operations

std::vector<int> TableBase::columnPositions(const QStringList& sqlNames) const {
  std::vector<int> positions;
  for (const auto& name : sqlNames) {
    const int i = info_->indexOf(name);
    if (i < 0) throw std::invalid_argument(QStringLiteral("%1 has no column %2").arg(info_->name, name).toStdString());
    positions.push_back(i);
  }
  return positions;
}

std::vector<IntegrityFailure> TableBase::validate(const WriteCandidate& candidate, bool inserting) const {
  // Only an insert can miss a column; an update leaves unwritten columns as they are. With a
  // required mask of binary 0110 and 0010 written, 0100 is missing.
  const std::uint64_t missing = inserting ? info_->checkedRequiredMask() & ~candidate.written : 0;
  const std::uint64_t nulls = candidate.written & candidate.nulls & info_->checkedNotNullMask();
  // The masks settle the usual valid case without a loop; the walk below only names the failing
  // columns, in column order.
  if (!missing && !nulls) return {};
  std::vector<IntegrityFailure> failures;
  for (std::size_t i = 0; i < info_->columns.size(); ++i) {
    const ColumnInfo& c = info_->columns[i];
    if (c.converted) continue;
    const std::uint64_t bit = std::uint64_t(1) << i;
    if (candidate.written & bit) {
      if ((candidate.nulls & bit) && !c.nullable) failures.push_back({c.field, IntegrityProblem::Null});
    } else if (inserting && c.requiredOnInsert()) {
      failures.push_back({c.field, IntegrityProblem::Missing});
    }
  }
  return failures;
}

const QString& TableBase::insertSql(std::uint64_t written, const ConflictTargets& targets) const {
  // Conflict targets are sets of columns: their order does not matter.
  thread_local std::vector<std::uint64_t> key;
  // The key is the written mask followed by one mask per target, so targets {0, 2} and {2, 0}
  // share a text, while the order of the targets themselves still counts. The thread-local vector
  // keeps its storage between calls.
  key.assign(1, written);
  for (const auto& target : targets) {
    std::uint64_t mask = 0;
    for (int p : target) mask |= std::uint64_t(1) << p;
    key.push_back(mask);
  }
  // Copies of a table object share this cache through its shared pointer, possibly on different
  // threads. The reference returned outlives the lock because map nodes stay in place when others
  // are added, and nothing here erases or changes an entry.
  std::lock_guard lock(sql_->mutex);
  if (sql_->lastText && sql_->lastKey == key) return *sql_->lastText;
  auto it = sql_->texts.find(key);
  if (it != sql_->texts.end()) {
    sql_->lastKey = key;
    sql_->lastText = &it->second;
    return it->second;
  }

  QStringList names;
  QStringList params;
  for (std::size_t i = 0; i < info_->columns.size(); ++i) {
    if ((written >> i) & 1) {
      names << quoted(info_->columns[i].sqlName);
      // Numbers run over the written columns without gaps, matching the order WriteCandidate::bind
      // uses: writing columns 0 and 2 gives ?1 and ?2.
      params << QStringLiteral("?%1").arg(params.size() + 1);
    }
  }
  QString sql = QStringLiteral("INSERT INTO ") + quoted(info_->name);
  // With no column written there is nothing for an upsert to set, so only a plain insert can take
  // the DEFAULT VALUES form.
  if (names.isEmpty()) {
    if (!targets.empty()) throw std::invalid_argument("an upsert needs at least one column");
    sql += QStringLiteral(" DEFAULT VALUES");
  } else {
    sql += QStringLiteral(" (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
  }
  for (std::size_t t = 1; t < key.size(); ++t) {
    QStringList targetNames;
    for (std::size_t i = 0; i < info_->columns.size(); ++i) {
      if ((key[t] >> i) & 1) targetNames << quoted(info_->columns[i].sqlName);
    }
    QStringList sets;
    // In SQLite, excluded is the row the insert tried to add. Only written columns are set, so on
    // a conflict the others keep their stored values. Writing id and name with id as target ends
    // in ON CONFLICT("id") DO UPDATE SET "id" = excluded."id", "name" = excluded."name".
    for (const auto& n : names) sets << n + QStringLiteral(" = excluded.") + n;
    sql += QStringLiteral(" ON CONFLICT(%1) DO UPDATE SET %2")
               .arg(targetNames.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")));
  }
  const QString& text = sql_->texts.emplace(key, sql).first->second;
  sql_->lastKey = key;
  sql_->lastText = &text;
  return text;
}

std::int64_t TableBase::insertIn(DbContext& context, const WriteCandidate& candidate,
                                 const ConflictTargets& upsertTargets) const {
  auto failures = validate(candidate, true);
  if (!failures.empty()) throw InvalidDataError(info_->name, std::move(failures));
  const QString& sql = insertSql(candidate.written, upsertTargets);
  StatementLease st = context.prepared(sql);
  candidate.bind(candidate.object, *st, candidate.written);
  st->run();
  context.reportUpdate({info_->name, UpdateKind::Insert});
  // SQLite moves this id only when a row is really inserted; after an upsert that updated an
  // existing row it still holds the id of an earlier insert.
  return context.connection().lastInsertRowid();
}

void TableBase::insertEncodedIn(DbContext& context, const EncodedRows& rows) const {
  if (rows.empty()) return;
  // Rows of one shape follow each other: their checks and statement are
  // looked up once per run of that shape.
  std::optional<StatementLease> st;
  std::uint64_t shapeWritten = 0;
  std::uint64_t shapeNulls = 0;
  for (const EncodedRows::Row& row : rows.rows()) {
    // A change in the NULL mask alone repeats the check but keeps the statement, whose text
    // depends only on the written columns. The test for an empty lease makes the first row go
    // through the check whatever its masks are. A throw here comes after earlier rows have run, so
    // undoing them is up to an enclosing transaction.
    if (!st || row.written != shapeWritten || row.nulls != shapeNulls) {
      WriteCandidate masks;
      masks.written = row.written;
      masks.nulls = row.nulls;
      auto failures = validate(masks, true);
      if (!failures.empty()) throw InvalidDataError(info_->name, std::move(failures));
      if (!st || row.written != shapeWritten) {
        // Gives up the old lease before asking for the next, so two are not held at once.
        st.reset();
        st.emplace(context.prepared(insertSql(row.written, {})));
      }
      shapeWritten = row.written;
      shapeNulls = row.nulls;
    }
    rows.bindRow(row, **st);
    (*st)->run();
    (*st)->reset();
  }
  // One report covers the whole block, after its last row.
  context.reportUpdate({info_->name, UpdateKind::Insert});
}

std::int64_t TableBase::updateIn(DbContext& context, const WriteCandidate& candidate, const QString& where,
                                 const std::vector<SqlValue>& whereArgs) const {
  auto failures = validate(candidate, false);
  if (!failures.empty()) throw InvalidDataError(info_->name, std::move(failures));
  // Without a column the SET list would be empty and the SQL invalid, so nothing runs and no
  // change is reported.
  if (candidate.written == 0) return 0;
  QStringList sets;
  int count = 0;
  for (std::size_t i = 0; i < info_->columns.size(); ++i) {
    if ((candidate.written >> i) & 1) sets << quoted(info_->columns[i].sqlName) + QStringLiteral(" = ?%1").arg(++count);
  }
  QString sql =
      QStringLiteral("UPDATE ") + quoted(info_->name) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  StatementLease st = context.prepared(sql);
  candidate.bind(candidate.object, *st, candidate.written);
  // The SET values take the first numbers, so the condition's arguments follow: with 2 columns set
  // they bind to ?3, ?4 and on. A plain ? in the condition gets the next number by itself, while a
  // written ?1 would mean the first SET value.
  for (std::size_t i = 0; i < whereArgs.size(); ++i) st->bind(count + int(i) + 1, whereArgs[i]);
  st->run();
  const std::int64_t changed = context.connection().changes();
  context.reportUpdate({info_->name, UpdateKind::Update});
  return changed;
}

std::int64_t TableBase::deleteIn(DbContext& context, const QString& where,
                                 const std::vector<SqlValue>& whereArgs) const {
  // No SET values come first here, so unlike in updateIn a condition numbers its arguments from
  // ?1. An empty condition deletes every row.
  QString sql = QStringLiteral("DELETE FROM ") + quoted(info_->name);
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  return context.execute(sql, whereArgs, {{info_->name, UpdateKind::Delete}});
}

QString TableBase::selectSql(const QString& where, const QString& orderBy) const {
  // The columns arrive in the order the database holds them; TypedTable::reader finds them by
  // name, so that order need not match the column list.
  QString sql = QStringLiteral("SELECT * FROM ") + quoted(info_->name);
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
  return sql;
}

}  // namespace veltrix::db
