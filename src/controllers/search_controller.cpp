/*
 * Runs the search bar's query against the local database. A SearchController forwards each query
 * to its source, by default getSearchResults, which looks up the registered database and hands
 * over to searchLocalDatabase for the patterns and the rows.
 */
#include "controllers/search_controller.h"

#include "controllers/search_terms.h"
#include "core/service_locator.h"
#include "database/app_db.h"

namespace veltrix {

QCoro::Task<std::vector<db::SearchResult>> searchLocalDatabase(db::AppDb& database, QString query) {
  const auto terms = searchTermsFor(query);
  if (!terms) co_return std::vector<db::SearchResult>{};
  auto running = database
                     .getMainSearchResults(terms->lotNumbers, terms->mainPattern, terms->pattern2, terms->pattern3,
                                           terms->pattern4)
                     .get();
  co_return co_await std::move(running);
}

QCoro::Task<std::vector<db::SearchResult>> getSearchResults(QString query) {
  // Checked before the lookup, so a query without a word never asks the locator for a database.
  if (!searchTermsFor(query)) co_return std::vector<db::SearchResult>{};
  auto searching = searchLocalDatabase(locator().get<db::AppDb>(), std::move(query));
  co_return co_await std::move(searching);
}

SearchController::SearchController() : source_(&getSearchResults) {}

// An empty source falls back to the registered database, since calling an empty std::function
// would throw.
SearchController::SearchController(SearchSource source)
    : source_(source ? std::move(source) : SearchSource(&getSearchResults)) {}

QCoro::Task<std::vector<db::SearchResult>> SearchController::find(QString query) const {
  auto searching = source_(std::move(query));
  co_return co_await std::move(searching);
}

}  // namespace veltrix
