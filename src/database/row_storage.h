#pragma once
// Storage for the rows of large results. A lot row is about a kilobyte, so
// 100,000 lots fill over 100 MB that the allocator maps fresh for each
// result; touching it page by page cost more than reading and mapping the
// rows (a second per 100 MB on a loaded virtual machine). Large blocks are
// asked for in huge pages before the first row is written, which takes the
// page faults from tens of thousands down to a few dozen.

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace veltrix::db {

// Blocks from this size up are worth huge pages.
inline constexpr std::size_t kLargeBlockBytes = std::size_t(4) << 20;

// Asks the system to back the untouched block with huge pages where it can;
// a hint only, which changes no content.
void adviseLargeBlock(void* data, std::size_t bytes);

// Gives `rows` room for `capacity` rows; a large room is new storage, advised
// before the rows move in.
template <typename T>
void reserveRows(std::vector<T>& rows, std::size_t capacity) {
  if (capacity <= rows.capacity()) return;
  if (capacity * sizeof(T) < kLargeBlockBytes) {
    rows.reserve(capacity);
    return;
  }
  std::vector<T> grown;
  grown.reserve(capacity);
  adviseLargeBlock(grown.data(), capacity * sizeof(T));
  std::move(rows.begin(), rows.end(), std::back_inserter(grown));
  rows.swap(grown);
}

// Adds a row, growing the storage by doubling as a vector would.
template <typename T>
void appendRow(std::vector<T>& rows, T&& row) {
  if (rows.size() == rows.capacity()) reserveRows(rows, rows.empty() ? std::size_t(16) : rows.capacity() * 2);
  rows.push_back(std::move(row));
}

// Gives back a large room the rows no longer need, when they take less
// than half of it.
template <typename T>
void releaseSpareRoom(std::vector<T>& rows) {
  const std::size_t spare = rows.capacity() - rows.size();
  if (spare * sizeof(T) < kLargeBlockBytes || rows.size() >= rows.capacity() / 2) return;
  std::vector<T> fitted;
  reserveRows(fitted, rows.size());
  std::move(rows.begin(), rows.end(), std::back_inserter(fitted));
  rows.swap(fitted);
}

}  // namespace veltrix::db
