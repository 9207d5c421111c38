#pragma once
// The database batches that store one sync result. Records are converted to
// rows inside the batch, on the database's worker, so a large result never
// holds up the UI thread.

#include <algorithm>
#include <cstddef>
#include <functional>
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

// What may only happen once a result's batch has committed (removing a file
// the committed rows no longer name): run by the caller after the commit,
// never when the batch failed.
using AfterCommit = std::vector<std::function<void()>>;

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

// The first steps of an "initial" result: set aside the rows made here that
// the outbox still stands for (unconfirmed lots, notes with queued or given-up
// changes, their attachments), then empty every synchronised table (the
// outbox, the removed-attachment log and the database settings keep their
// rows, and no attachment is logged as removed).
void addInitialClearing(db::Batch& batch, const db::AppDb& db);

// The last step of an "initial" result: lays the set-aside rows back over the
// service's rows (a lot the service already has stays the service's; a note
// or attachment with queued changes stays the local one). A set-aside lot
// whose community and identifier the service's lot of another id holds
// gives that lot its notes, attachments and queued changes; the old names of
// their photo files are removed after the commit.
void addKeptLocalRows(db::Batch& batch, AfterCommit& afterCommit);

// Rows of an "initial" result written with deferred foreign keys whose owner
// the result does not hold (an attachment of a note it lacks, a note or task
// of a lot, a lot of a community) are deleted with a warning, rather than
// failing the whole result at every attempt; their owner is one the service
// does not give this user. Call before db::checkDeferredForeignKeys.
void leaveOutRowsWithoutOwner(db::DbContext& context);

// An "initial" result: the clearing above, every record inserted, and the
// set-aside rows laid back.
void addInitialSteps(db::Batch& batch, const db::AppDb& db, const SyncResults& result, AfterCommit& afterCommit);

// A "delta" result: its deletions, then an upsert of every record, then the
// deletions once more, so a row both carried and deleted ends up deleted.
// The old names of the photo files of a lot that moved to a new id are
// removed after the commit.
void addDeltaSteps(db::Batch& batch, const db::AppDb& db, const SyncResults& result, AfterCommit& afterCommit);

// The result's deleted rows, one statement per kind (and per slice of ids).
void addDeletedRows(db::Batch& batch, const db::AppDb& db, const SyncResults& result);

}  // namespace sync
}  // namespace veltrix
