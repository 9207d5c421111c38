#pragma once
// Rows of one table encoded ahead of their insert: each written column's
// value already in the form SQLite stores (an integer, UTF-8 text or NULL).
// A thread that decodes records fills a block of them; the database worker
// then only binds and steps, with no conversion and no allocation per row,
// and lets go of the whole block with a few frees instead of one per string.

#include <QString>
#include <QStringEncoder>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix::db {

class Statement;
struct WriteCandidate;

class EncodedRows {
 public:
  // The written columns and NULLs of one row, as in WriteCandidate.
  struct Row {
    std::uint64_t written = 0;
    std::uint64_t nulls = 0;
    std::uint32_t firstCell = 0;
    std::uint32_t cellCount = 0;
  };

  // Adds the candidate's row (its values come through the sink calls below).
  void append(const WriteCandidate& candidate);
  void reserve(std::size_t rows, std::size_t cellsPerRow);

  const std::vector<Row>& rows() const { return rows_; }
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }

  // Binds the row's values from parameter 1. The text stays with this
  // block, so it is not copied: the block must outlive the statement's run.
  void bindRow(const Row& row, Statement& statement) const;

  // The parameter sink that column kinds write a row's values to, in
  // parameter order (the numbers themselves are not needed).
  void bindNull(int);
  void bindInt(int, std::int64_t value);
  void bindText(int, const QString& value);

 private:
  enum class Kind : std::uint8_t { Null, Int, Text };
  struct Cell {
    Kind kind = Kind::Null;
    std::uint32_t size = 0;  // text: its length in bytes
    std::int64_t value = 0;  // integer: the value; text: its offset
  };
  std::vector<Row> rows_;
  std::vector<Cell> cells_;
  std::string text_;
  QStringEncoder utf8_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

}  // namespace veltrix::db
