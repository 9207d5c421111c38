#pragma once
// One row of a result, read by column name. Mappings look the columns up once
// per result (indexOf) and then read each row by position.

#include "database/sql_value.h"

#include <QHash>
#include <QString>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrix::db {

class Statement;

// Raised when a result row cannot be turned into its value type.
class MappingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ResultRow {
 public:
  virtual ~ResultRow() = default;
  // Position of the column, or -1 when the result has no such column.
  virtual int indexOf(const QString& name) const = 0;
  virtual SqlValue value(int index) const = 0;
  virtual bool isNull(int index) const { return db::isNull(value(index)); }
  virtual std::int64_t intAt(int index) const;
  virtual QString textAt(int index) const;
  // The column's text as UTF-8, for a value parsed straight from its bytes;
  // the view is valid until the row moves on or `scratch` changes.
  virtual std::string_view utf8At(int index, std::string& scratch) const;
};

// The current row of a running statement.
class StatementRow final : public ResultRow {
 public:
  explicit StatementRow(Statement& statement);
  int indexOf(const QString& name) const override;
  SqlValue value(int index) const override;
  bool isNull(int index) const override;
  std::int64_t intAt(int index) const override;
  QString textAt(int index) const override;
  std::string_view utf8At(int index, std::string& scratch) const override;
  // Advances the statement to its next row.
  bool next();

 private:
  Statement& statement_;
  QHash<QString, int> names_;
};

// A row given as name/value pairs (tests, hand-made rows).
class ValueRow final : public ResultRow {
 public:
  ValueRow() = default;
  ValueRow(std::initializer_list<std::pair<QString, SqlValue>> values);
  void set(const QString& name, SqlValue value);
  int indexOf(const QString& name) const override;
  SqlValue value(int index) const override;

 private:
  std::vector<std::pair<QString, SqlValue>> values_;
};

// The key of a column in a result: the name, or "prefix.name".
inline QString prefixedName(const QString& prefix, const QString& name) {
  return prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name;
}

}  // namespace veltrix::db
