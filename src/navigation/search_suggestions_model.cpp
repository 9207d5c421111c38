/*
 * Holds the latest answer and its query for the suggestion list, one row per result. Each change
 * swaps in a whole new list within a model reset, and the old one is released in the background.
 */
#include "navigation/search_suggestions_model.h"

#include <QStringList>

#include "controllers/background.h"

namespace veltrix {

QString suggestionText(const db::SearchResult& result) {
  QStringList parts{result.title};
  if (result.jobAddress) parts << *result.jobAddress;
  parts << result.subtitle1;
  if (result.subtitle4) parts << *result.subtitle4;
  parts << result.subtitle3;
  // Drops empty parts, so the joined text has no stray commas: "Lot 4", an empty subtitle1 and
  // "Austin" give "Lot 4, Austin".
  parts.removeAll(QString());
  return parts.join(QStringLiteral(", "));
}

SearchSuggestionsModel::~SearchSuggestionsModel() { releaseInBackground(std::move(results_)); }

void SearchSuggestionsModel::setResults(std::vector<db::SearchResult> results, const QString& query) {
  // Set before the reset, so views that repaint after it find the new rows with their own query.
  query_ = query;
  replace(std::make_shared<const std::vector<db::SearchResult>>(std::move(results)));
}

void SearchSuggestionsModel::clear() { replace(std::make_shared<const std::vector<db::SearchResult>>()); }

void SearchSuggestionsModel::replace(Results results) {
  beginResetModel();
  // A long answer takes a while to free: it goes on the thread pool.
  releaseInBackground(std::exchange(results_, std::move(results)));
  endResetModel();
}

int SearchSuggestionsModel::rowCount(const QModelIndex& parent) const {
  // A flat list: rows have no children. results_ must point at a list even when there are no
  // results, so clear() puts in an empty one rather than null.
  return parent.isValid() ? 0 : int(results_->size());
}

QVariant SearchSuggestionsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return suggestionText(result(index.row()));
  return {};
}

}  // namespace veltrix
