#pragma once
// The database batches that store one sync result. Records are converted to
// rows inside the batch, on the database's worker, so a large result never
// holds up the UI thread.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace veltrix {
class SyncResults;
namespace db {
class AppDb;
class Batch;
class DbContext;
}  // namespace db

namespace sync {

// The steps added point into `result`, which must stay alive until the
// batch has run.

// At most this many ids go into one statement.
inline constexpr std::size_t kIdsPerStatement = 15000;

// `values` cut into slices of at most kIdsPerStatement.
template <typename T>
std::vector<std::vector<T>> slices(const std::vector<T>& values) {
  std::vector<std::vector<T>> parts;
  for (std::size_t start = 0; start < values.size(); start += kIdsPerStatement) {
    const auto end = std::min(values.size(), start + kIdsPerStatement);
    parts.emplace_back(values.begin() + std::ptrdiff_t(start), values.begin() + std::ptrdiff_t(end));
  }
  return parts;
}

// The first steps of an "initial" result: empty every synchronised table
// (the outbox, the removed-attachment log and the database settings keep
// their rows, and no attachment is logged as removed).
void addInitialClearing(db::Batch& batch, const db::AppDb& db);

// Fails when rows written with deferred foreign keys point to missing
// parents; otherwise the keys are checked at once again.
void checkDeferredForeignKeys(db::DbContext& context);

// An "initial" result: empties every synchronised table (the outbox, the
// removed-attachment log and the database settings keep their rows, and no
// attachment is logged as removed), then inserts every record.
void addInitialSteps(db::Batch& batch, const db::AppDb& db, const SyncResults& result);

// A "delta" result: its deletions, then an upsert of every record, then the
// deletions once more, so a row both carried and deleted ends up deleted.
void addDeltaSteps(db::Batch& batch, const db::AppDb& db, const SyncResults& result);

// The result's deleted rows, one statement per kind (and per slice of ids).
void addDeletedRows(db::Batch& batch, const db::AppDb& db, const SyncResults& result);

}  // namespace sync
}  // namespace veltrix
