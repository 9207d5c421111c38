/*
 * Packs rows into three shared arrays and plays them back into a prepared statement. append() lets
 * the candidate push its values through the bind sinks, and the cells that arrive in between
 * become that row's span; bindRow() walks the same span. Text cells hold offsets into one string
 * rather than pointers, so they stay right when it grows and moves.
 */
#include "database/encoded_rows.h"

#include "database/sqlite.h"
#include "database/table.h"

#include <limits>
#include <stdexcept>

namespace veltrix::db {

void EncodedRows::append(const WriteCandidate& candidate) {
  Row row;
  row.written = candidate.written;
  row.nulls = candidate.nulls;
  // Must be read before encode() runs: with 10 cells held and 4 pushed, the row gets firstCell 10
  // and cellCount 4.
  row.firstCell = std::uint32_t(cells_.size());
  candidate.encode(candidate.object, *this, candidate.written);
  row.cellCount = std::uint32_t(cells_.size() - row.firstCell);
  rows_.push_back(row);
}

void EncodedRows::reserve(std::size_t rows, std::size_t cellsPerRow) {
  rows_.reserve(rows);
  cells_.reserve(rows * cellsPerRow);
}

void EncodedRows::bindNull(int) { cells_.push_back({Kind::Null, 0, 0}); }

void EncodedRows::bindInt(int, std::int64_t value) { cells_.push_back({Kind::Int, 0, value}); }

void EncodedRows::bindText(int, const QString& value) {
  const std::size_t offset = text_.size();
  // requiredSpace() is an upper bound, so the string is stretched first and cut back below to the
  // bytes really written.
  text_.resize(offset + std::size_t(utf8_.requiredSpace(value.size())));
  char* end = utf8_.appendToBuffer(text_.data() + offset, value);
  const auto size = std::size_t(end - (text_.data() + offset));
  text_.resize(offset + size);
  if (size > std::size_t(std::numeric_limits<int>::max())) throw std::length_error("text too long for one column");
  cells_.push_back({Kind::Text, std::uint32_t(size), std::int64_t(offset)});
}

void EncodedRows::bindRow(const Row& row, Statement& statement) const {
  for (std::uint32_t i = 0; i < row.cellCount; ++i) {
    const Cell& cell = cells_[row.firstCell + i];
    const int parameter = int(i) + 1;
    switch (cell.kind) {
      case Kind::Null:
        statement.bindNull(parameter);
        break;
      case Kind::Int:
        statement.bindInt(parameter, cell.value);
        break;
      case Kind::Text:
        // The view points into text_, so a row appended while it is bound could move the bytes
        // away.
        statement.bindUtf8(parameter, std::string_view(text_.data() + cell.value, cell.size));
        break;
    }
  }
}

}  // namespace veltrix::db
