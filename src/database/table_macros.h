/*
 * Expands a column list into a row struct, a change-set struct and a table class, together with
 * the code that reads, writes, prints and hashes them. On the way in, readAt fills a Data struct
 * from a result row. On the way out, candidate() notes in a 64-bit mask which columns carry a
 * value, and the functions it attaches later bind just those columns to a Statement or an
 * EncodedRows. A column's place in the list ties these steps together: read positions, mask bits
 * and parameter order all count it. The per-column macros work only inside the functions that
 * VELTRIX_DB_DEFINE_TABLE writes, whose local names (d, c, w, i, p, st, out, parts) they use.
 */
#pragma once
// Derives a table's types from its one column list. A column list is an
// X-macro of entries X(field, "sql_name", Kind, "constraint text"):
//
//   #define VELTRIX_DB_DBSETTING_COLUMNS(X)               \
//     X(name, "name", col::Text, "PRIMARY KEY NOT NULL") \
//     X(value, "value", col::Text, "NOT NULL")
//
// In the header (namespace veltrix::db):
//   VELTRIX_DB_DECLARE_TABLE(DbSetting, VELTRIX_DB_DBSETTING_COLUMNS, VELTRIX_DB_NO_ROWID)
// In one source file (namespace veltrix::db):
//   VELTRIX_DB_DEFINE_TABLE(DbSetting, "DbSetting", VELTRIX_DB_DBSETTING_COLUMNS, false, {})

#include "database/encoded_rows.h"
#include "database/table.h"

// The empty braces give each field a defined start value, so an integer in a fresh row is 0 and
// not indeterminate. Fields are declared in list order, which is therefore also the order of brace
// initialisation and of the defaulted comparison.
#define VELTRIX_DB_DATA_FIELD(field, sql, Kind, constraint) Kind::Type field{};
// The Value wrapper keeps apart two cases a plain field can't: a column the change set does not
// mention (present() is false) and a column it sets to null (present, holding a null).
#define VELTRIX_DB_COMPANION_FIELD(field, sql, Kind, constraint) ::veltrix::db::Value<Kind::Type> field;
// Each entry adds one to a leading 0, so the two-column DbSetting list becomes 0 +1 +1, which is
// 2. The limit of 64 asserted on this count comes from the write masks: each column owns one bit
// of a std::uint64_t, and shifting by 64 or more would be undefined.
#define VELTRIX_DB_COUNT_COLUMN(field, sql, Kind, constraint) +1
// The rowid stands outside the column list, so it has no mask bit, no read position and no share
// in the column count. A table declared with it needs HasRowid true in VELTRIX_DB_DEFINE_TABLE:
// toString prints the field only then, and the flag is also copied into the TableInfo.
#define VELTRIX_DB_WITH_ROWID ::veltrix::db::Value<std::int64_t> rowid;
#define VELTRIX_DB_NO_ROWID

// Column lists write their kinds as col::Text without the full namespace, which is why the
// expansion has to sit in veltrix::db. The structs land there and the table class in the nested
// tables namespace. Companion equality goes through toColumns, which lists present fields only, so
// a field set to null differs from one left out. The table class hands itself to TypedTable as a
// template argument, which lets the base reach these static functions without virtual calls.
#define VELTRIX_DB_DECLARE_TABLE(Name, COLUMNS, ROWID)                                                                 \
  struct Name##Data {                                                                                                  \
    COLUMNS(VELTRIX_DB_DATA_FIELD)                                                                                     \
    bool operator==(const Name##Data&) const = default;                                                                \
    QString toString() const;                                                                                          \
    ::veltrix::db::ColumnMap toColumns(bool leaveOutNulls = true) const;                                               \
  };                                                                                                                   \
  size_t qHash(const Name##Data& row, size_t seed = 0);                                                                \
  struct Name##Companion {                                                                                             \
    COLUMNS(VELTRIX_DB_COMPANION_FIELD)                                                                                \
    ROWID                                                                                                              \
    QString toString() const;                                                                                          \
    ::veltrix::db::ColumnMap toColumns(bool leaveOutNulls = true) const;                                               \
    bool operator==(const Name##Companion& other) const { return toColumns() == other.toColumns(); }                   \
  };                                                                                                                   \
  namespace tables {                                                                                                   \
  class Name final : public ::veltrix::db::TypedTable<Name, Name##Data, Name##Companion> {                             \
   public:                                                                                                             \
    using TypedTable::TypedTable;                                                                                      \
    static constexpr int kColumnCount = 0 COLUMNS(VELTRIX_DB_COUNT_COLUMN);                                            \
    static_assert(kColumnCount <= 64, "a table may have at most 64 columns");                                          \
    static const ::veltrix::db::TableInfo& info();                                                                     \
    static Name##Data readAt(const ::veltrix::db::ResultRow& row, const int* positions);                               \
    static ::veltrix::db::WriteCandidate candidate(const Name##Data& row);                                             \
    static ::veltrix::db::WriteCandidate candidate(const Name##Companion& row);                                        \
  };                                                                                                                   \
  }

// The audit columns most rows end with: who made and last changed the row,
// and when.
#define VELTRIX_DB_AUDIT_COLUMNS(X)                                                                                    \
  X(createdAt, "created_at", col::IsoTime, "NOT NULL")                                                                 \
  X(createdBy, "created_by", col::Int, "NOT NULL DEFAULT ((0))")                                                       \
  X(updatedAt, "updated_at", col::IsoTime, "NOT NULL")                                                                 \
  X(updatedBy, "updated_by", col::Int, "NOT NULL DEFAULT ((0))")

// Where the audit users are required.
#define VELTRIX_DB_STRICT_AUDIT_COLUMNS(X)                                                                             \
  X(createdAt, "created_at", col::IsoTime, "NOT NULL")                                                                 \
  X(createdBy, "created_by", col::Int, "NOT NULL")                                                                     \
  X(updatedAt, "updated_at", col::IsoTime, "NOT NULL")                                                                 \
  X(updatedBy, "updated_by", col::Int, "NOT NULL")

// --- definitions

#define VELTRIX_DB_INFO_COLUMN(field, sql, Kind, constraint)                                                           \
  t.columns.push_back(                                                                                                 \
      ::veltrix::db::makeColumn(#field, sql, Kind::kSqlType, Kind::kNullable, Kind::kConverted, constraint));
// Takes each field from the result column named by the caller's positions array, so the row may
// hold other columns too or have these in another order. The array needs one entry per column, in
// list order: with positions {3, 4}, DbSetting reads name from column 3 and value from column 4.
#define VELTRIX_DB_READ_COLUMN(field, sql, Kind, constraint)                                                           \
  d.field = ::veltrix::db::col::readRequired<Kind>(row, positions[i++], QStringLiteral(sql));
// A null field leaves its bit clear, so for a full row a null counts as not written. The increment
// stands outside the test because skipped columns must still use up their bit: three columns with
// the second one null set bits 0 and 2, a mask of 5. The one is widened before the shift, since a
// plain int could not reach the upper bits.
#define VELTRIX_DB_DATA_MASK(field, sql, Kind, constraint)                                                             \
  if (!Kind::isNull(d.field)) w.written |= (std::uint64_t(1) << i);                                                    \
  ++i;
// Two counters run here: i moves with every column, p only after a bind, starting at 1. With a
// mask of 5, column 0 goes to parameter 1 and column 2 to parameter 2. The statement must
// therefore name the chosen columns in list order with no gaps. The mask is the caller's argument,
// not read back from the candidate.
#define VELTRIX_DB_DATA_BIND(field, sql, Kind, constraint)                                                             \
  if ((written >> i) & 1) Kind::bind(st, p++, d.field);                                                                \
  ++i;
// Unlike a full row, a change set can write a null, so a present null sets its bit in both masks.
// For three columns that are absent, present with null and present with 7, written is 6 and nulls
// is 2. A bit in nulls thus comes with the same bit in written.
#define VELTRIX_DB_COMPANION_MASK(field, sql, Kind, constraint)                                                        \
  if (c.field.present()) {                                                                                             \
    w.written |= (std::uint64_t(1) << i);                                                                              \
    if (Kind::isNull(*c.field)) w.nulls |= (std::uint64_t(1) << i);                                                    \
  }                                                                                                                    \
  ++i;
// Numbers parameters as the full-row binding does. The field is dereferenced without asking
// present() again, so the mask passed in must not hold a bit for an absent field; the candidate's
// own written mask meets this.
#define VELTRIX_DB_COMPANION_BIND(field, sql, Kind, constraint)                                                        \
  if ((written >> i) & 1) Kind::bind(st, p++, *c.field);                                                               \
  ++i;
// The label is the C++ field name, not the SQL name, so an audit column prints as createdAt and
// not created_at. The preprocessor turns the name into a literal that joins the colon at compile
// time.
#define VELTRIX_DB_DATA_TEXT(field, sql, Kind, constraint) parts << (QStringLiteral(#field ": ") + Kind::text(field));
// Adds a part for every column, absent ones included, and leaves it to valueText to show whether a
// value is there.
#define VELTRIX_DB_COMPANION_TEXT(field, sql, Kind, constraint)                                                        \
  parts << (QStringLiteral(#field ": ") + ::veltrix::db::valueText<Kind>(field));
// qHash asks for the nulls as well, because it mixes in the values without their column names. If
// nulls were dropped, the rows (null, 1) and (1, null) of two integer columns would both feed it a
// lone 1 and hash alike.
#define VELTRIX_DB_DATA_COLUMNS(field, sql, Kind, constraint)                                                          \
  if (!leaveOutNulls || !Kind::isNull(field)) out.emplace_back(QStringLiteral(sql), Kind::toSql(field));
// A present null stays in the result, since setting a column to null is a change and leaving it
// out is not. The flag of the companion's toColumns is unnamed and has no effect here.
#define VELTRIX_DB_COMPANION_COLUMNS(field, sql, Kind, constraint)                                                     \
  if (field.present()) out.emplace_back(QStringLiteral(sql), Kind::toSql(*field));

// The table info is built once, on the first info() call, and finish() runs only after all columns
// are in. The constraints come last as variadic arguments so that commas inside their braces
// survive the preprocessor. A candidate keeps only a pointer to the row, which must stay alive and
// in place until bind or encode has run. Both go through one generic bindTo, so a Statement and an
// EncodedRows get the same values in the same order. Being static, bindTo can be used in the two
// small lambdas without a capture.
#define VELTRIX_DB_DEFINE_TABLE(Name, SqlName, COLUMNS, HasRowid, ...)                                                 \
  const ::veltrix::db::TableInfo& tables::Name::info() {                                                               \
    static const ::veltrix::db::TableInfo table = [] {                                                                 \
      ::veltrix::db::TableInfo t;                                                                                      \
      t.name = QStringLiteral(SqlName);                                                                                \
      t.companionHasRowid = HasRowid;                                                                                  \
      t.customConstraints = QStringList __VA_ARGS__;                                                                   \
      COLUMNS(VELTRIX_DB_INFO_COLUMN)                                                                                  \
      t.finish();                                                                                                      \
      return t;                                                                                                        \
    }();                                                                                                               \
    return table;                                                                                                      \
  }                                                                                                                    \
  Name##Data tables::Name::readAt(const ::veltrix::db::ResultRow& row, const int* positions) {                         \
    Name##Data d;                                                                                                      \
    int i = 0;                                                                                                         \
    COLUMNS(VELTRIX_DB_READ_COLUMN)                                                                                    \
    return d;                                                                                                          \
  }                                                                                                                    \
  ::veltrix::db::WriteCandidate tables::Name::candidate(const Name##Data& d) {                                         \
    ::veltrix::db::WriteCandidate w;                                                                                   \
    w.object = &d;                                                                                                     \
    int i = 0;                                                                                                         \
    COLUMNS(VELTRIX_DB_DATA_MASK)                                                                                      \
    static constexpr auto bindTo = [](const void* object, auto& st, std::uint64_t written) {                           \
      const auto& d = *static_cast<const Name##Data*>(object);                                                         \
      int i = 0, p = 1;                                                                                                \
      COLUMNS(VELTRIX_DB_DATA_BIND)                                                                                    \
    };                                                                                                                 \
    w.bind = [](const void* o, ::veltrix::db::Statement& st, std::uint64_t wr) { bindTo(o, st, wr); };                 \
    w.encode = [](const void* o, ::veltrix::db::EncodedRows& st, std::uint64_t wr) { bindTo(o, st, wr); };             \
    return w;                                                                                                          \
  }                                                                                                                    \
  ::veltrix::db::WriteCandidate tables::Name::candidate(const Name##Companion& c) {                                    \
    ::veltrix::db::WriteCandidate w;                                                                                   \
    w.object = &c;                                                                                                     \
    int i = 0;                                                                                                         \
    COLUMNS(VELTRIX_DB_COMPANION_MASK)                                                                                 \
    static constexpr auto bindTo = [](const void* object, auto& st, std::uint64_t written) {                           \
      const auto& c = *static_cast<const Name##Companion*>(object);                                                    \
      int i = 0, p = 1;                                                                                                \
      COLUMNS(VELTRIX_DB_COMPANION_BIND)                                                                               \
    };                                                                                                                 \
    w.bind = [](const void* o, ::veltrix::db::Statement& st, std::uint64_t wr) { bindTo(o, st, wr); };                 \
    w.encode = [](const void* o, ::veltrix::db::EncodedRows& st, std::uint64_t wr) { bindTo(o, st, wr); };             \
    return w;                                                                                                          \
  }                                                                                                                    \
  QString Name##Data::toString() const {                                                                               \
    QStringList parts;                                                                                                 \
    COLUMNS(VELTRIX_DB_DATA_TEXT)                                                                                      \
    return QStringLiteral(#Name "Data(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');                        \
  }                                                                                                                    \
  ::veltrix::db::ColumnMap Name##Data::toColumns(bool leaveOutNulls) const {                                           \
    ::veltrix::db::ColumnMap out;                                                                                      \
    COLUMNS(VELTRIX_DB_DATA_COLUMNS)                                                                                   \
    return out;                                                                                                        \
  }                                                                                                                    \
  size_t qHash(const Name##Data& row, size_t seed) {                                                                   \
    QtPrivate::QHashCombine combine;                                                                                   \
    for (const auto& [name, value] : row.toColumns(false)) {                                                           \
      seed = combine(seed, ::veltrix::db::describeSqlValue(value));                                                    \
    }                                                                                                                  \
    return seed;                                                                                                       \
  }                                                                                                                    \
  QString Name##Companion::toString() const {                                                                          \
    QStringList parts;                                                                                                 \
    COLUMNS(VELTRIX_DB_COMPANION_TEXT)                                                                                 \
    if constexpr (HasRowid) parts << VELTRIX_DB_ROWID_TEXT(*this);                                                     \
    return QStringLiteral(#Name "Companion(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');                   \
  }                                                                                                                    \
  ::veltrix::db::ColumnMap Name##Companion::toColumns(bool) const {                                                    \
    ::veltrix::db::ColumnMap out;                                                                                      \
    COLUMNS(VELTRIX_DB_COMPANION_COLUMNS)                                                                              \
    return out;                                                                                                        \
  }

// Defined below its use, which works because a macro body is expanded only where
// VELTRIX_DB_DEFINE_TABLE is itself used, after this header has been read. The same holds for the
// rowidText template it calls.
#define VELTRIX_DB_ROWID_TEXT(self) (QStringLiteral("rowid: ") + ::veltrix::db::rowidText(self))

namespace veltrix::db {
// The rowid field's text, for change sets that have one.
template <typename C>
QString rowidText(const C& c) {
  // The check has to sit in a template. The generated toString is an ordinary function, where even
  // the branch dropped by if constexpr must compile, so naming rowid there directly would fail for
  // a companion declared with VELTRIX_DB_NO_ROWID. Here the access depends on C and is discarded,
  // leaving an empty string.
  if constexpr (requires { c.rowid; }) return valueText<col::Int>(c.rowid);
  else return {};
}
}  // namespace veltrix::db
