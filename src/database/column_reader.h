#pragma once
// Reads the columns of a custom result by name, each with its column's kind
// (type and converter). Positions are looked up on the first row and reused:
// a mapping reads the same columns in the same order on every row, so later
// rows neither build names nor look them up.

#include "database/column.h"
#include "database/query.h"

#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace veltrix::db {

// The texts that repeat across the rows of one result (the names of
// communities, builders, markets, tasks), kept once and shared by every row
// that holds them: 200,000 task rows then keep a few thousand name strings
// instead of 800,000, and the heap stops growing under them.
class TextPool {
 public:
  QString get(QString text) {
    if (auto it = texts_.constFind(text); it != texts_.constEnd()) return *it;
    if (texts_.size() < kMaxTexts) texts_.insert(text);
    return text;
  }

 private:
  // A result whose "repeated" column turns out unique stops pooling there.
  static constexpr qsizetype kMaxTexts = 8192;
  QSet<QString> texts_;
};

class ColumnReader {
 public:
  ColumnReader(const ResultRow& row, std::vector<int>& positions, TextPool& pool)
      : row_(row), positions_(positions), pool_(pool) {}

  // The next column, read as `Kind`; a NULL or missing column that allows no
  // NULL fails the row.
  template <typename Kind>
  typename Kind::Type get(const char* name) {
    const int p = position([name] { return QString::fromLatin1(name); });
    if constexpr (!Kind::kNullable) {
      if (p < 0 || row_.isNull(p)) throwNullInColumn(QString::fromLatin1(name));
    }
    return Kind::read(row_, p);
  }

  // A text column that allows no NULL and repeats across rows (a name).
  QString sharedText(const char* name) { return pool_.get(get<col::Text>(name)); }

  // A whole table row under a prefix ("nested_0"), or none when any of its
  // columns that allow no NULL is NULL (a left join that found nothing).
  template <typename Table>
  std::optional<typename Table::Data> nestedOrNone(const Table& table, const QString& prefix) {
    const int* at = tablePositions(table, prefix);
    const auto& columns = table.columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (!columns[i].nullable && (at[i] < 0 || row_.isNull(at[i]))) return std::nullopt;
    }
    return Table::readAt(row_, at);
  }

  // A whole table row under a prefix (or none); its columns must all be there.
  template <typename Table>
  typename Table::Data nested(const Table& table, const QString& prefix = {}) {
    return Table::readAt(row_, tablePositions(table, prefix));
  }

 private:
  template <typename Name>
  int position(Name name) {
    if (next_ == positions_.size()) positions_.push_back(row_.indexOf(name()));
    return positions_[next_++];
  }

  // The positions of a table's columns, which follow each other in the list.
  template <typename Table>
  const int* tablePositions(const Table& table, const QString& prefix) {
    const std::size_t first = next_;
    for (const auto& c : table.columns()) position([&] { return prefixedName(prefix, c.sqlName); });
    return positions_.data() + first;
  }

  const ResultRow& row_;
  std::vector<int>& positions_;
  TextPool& pool_;
  std::size_t next_ = 0;
};

// A row mapping from a function that reads one row through a ColumnReader.
template <typename T, typename Read>
RowMapping<T> readColumns(Read read) {
  return [read](const ResultRow&) -> RowReader<T> {
    auto positions = std::make_shared<std::vector<int>>();
    auto pool = std::make_shared<TextPool>();
    return [read, positions, pool](const ResultRow& row) {
      ColumnReader reader(row, *positions, *pool);
      return read(reader);
    };
  };
}

// A row mapping for a result that starts with all of a table's columns
// under their own names (`SELECT t.*, ...`): `fill(row, tableRow, reader)`
// takes what it needs of the table's row and reads the result's own columns
// after it.
template <typename T, typename Table, typename Fill>
RowMapping<T> extendingRow(const Table& table, Fill fill) {
  return readColumns<T>([table, fill](ColumnReader& r) {
    const typename Table::Data tableRow = r.nested(table);
    T row;
    fill(row, tableRow, r);
    return row;
  });
}

// Copies the named members of `from` into the same-named members of `to`,
// so a result row that repeats some of its table's fields names each once:
//   VELTRIX_DB_COPY_MEMBERS(row, note, jobSiteNoteIdExternal, content, createdAt);
#define VELTRIX_DB_COPY_MEMBERS(to, from, ...)                                                                         \
  __VA_OPT__(VELTRIX_DB_EXPAND(VELTRIX_DB_COPY_EACH(to, from, __VA_ARGS__)))
#define VELTRIX_DB_COPY_EACH(to, from, member, ...)                                                                    \
  (to).member = (from).member;                                                                                         \
  __VA_OPT__(VELTRIX_DB_COPY_AGAIN VELTRIX_DB_PARENS(to, from, __VA_ARGS__))
#define VELTRIX_DB_COPY_AGAIN() VELTRIX_DB_COPY_EACH
#define VELTRIX_DB_PARENS ()
// Rescans enough times for 64 members.
#define VELTRIX_DB_EXPAND(...)                                                                                         \
  VELTRIX_DB_EXPAND3(VELTRIX_DB_EXPAND3(VELTRIX_DB_EXPAND3(VELTRIX_DB_EXPAND3(__VA_ARGS__))))
#define VELTRIX_DB_EXPAND3(...)                                                                                        \
  VELTRIX_DB_EXPAND2(VELTRIX_DB_EXPAND2(VELTRIX_DB_EXPAND2(VELTRIX_DB_EXPAND2(__VA_ARGS__))))
#define VELTRIX_DB_EXPAND2(...)                                                                                        \
  VELTRIX_DB_EXPAND1(VELTRIX_DB_EXPAND1(VELTRIX_DB_EXPAND1(VELTRIX_DB_EXPAND1(__VA_ARGS__))))
#define VELTRIX_DB_EXPAND1(...) __VA_ARGS__

// A parameter that may be absent binds NULL.
template <typename T>
SqlValue optionalArg(const std::optional<T>& value) {
  return value ? SqlValue(*value) : SqlValue(SqlNull{});
}

// Appends list values as parameters.
template <typename T>
void appendArgs(std::vector<SqlValue>& args, const std::vector<T>& values) {
  for (const auto& v : values) args.emplace_back(v);
}

}  // namespace veltrix::db
