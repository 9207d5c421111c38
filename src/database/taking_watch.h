#pragma once
// A watch of a large result that hands each run's rows over to the watcher
// instead of lending them for the call (Query::watch): a page that keeps a
// hundred thousand rows takes them without a copy.

#include "database/query.h"

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace veltrix::db {

// As Query::watch; every run's rows are the watcher's to keep. A failure of
// a run, or around it (the file cannot be opened), goes to `onError`.
template <typename T>
Subscription watchTaking(Database& db, const Query<T>& query, std::function<void(std::vector<T>)> onRows,
                         std::function<void(std::exception_ptr)> onError) {
  auto job = [query, onRows, onError](DbContext& c) -> std::function<void()> {
    try {
      auto rows = std::make_shared<std::vector<T>>(query.getIn(c));
      // Delivered once per run: the rows move out to the watcher.
      return [onRows, rows] { onRows(std::move(*rows)); };
    } catch (...) {
      return [onError, error = std::current_exception()] { onError(error); };
    }
  };
  return db.watchTables(query.readTables(), std::move(job), std::move(onError));
}

}  // namespace veltrix::db
