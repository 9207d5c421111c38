#pragma once
// The search bar's work: the local search of lots, communities and builders
// of the user's markets for a typed query. The bar shows; this asks the
// database.

#include <QString>

#include <functional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "database/organisation_rows.h"

namespace veltrix {

namespace db {
class AppDb;
}

using SearchSource = std::function<QCoro::Task<std::vector<db::SearchResult>>(QString query)>;

// The rows of the local search for a query; empty without a word.
QCoro::Task<std::vector<db::SearchResult>> searchLocalDatabase(db::AppDb& database, QString query);

class SearchController {
 public:
  // Searches the database registered at start (looked up per query, so the
  // bar can be built before it is opened).
  SearchController();
  // Searches through another source (tests, or a narrower search).
  explicit SearchController(SearchSource source);

  QCoro::Task<std::vector<db::SearchResult>> find(QString query) const;

 private:
  SearchSource source_;
};

// The rows of the local search in the registered database.
QCoro::Task<std::vector<db::SearchResult>> getSearchResults(QString query);

}  // namespace veltrix
