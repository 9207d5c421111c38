#pragma once
// The search bar's suggestions as a list model: the rows of the last answer
// with the query they answer. A view draws only the rows it shows, so an
// answer of any size appears at once; each row's text is what a screen
// reader says for it. A replaced answer is let go of off the UI thread.

#include <QAbstractListModel>
#include <QString>

#include <memory>
#include <vector>

#include "database/organisation_rows.h"

namespace veltrix {

// The suggestion as plain text, for screen readers.
QString suggestionText(const db::SearchResult& result);

class SearchSuggestionsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;
  ~SearchSuggestionsModel() override;

  // Shows `results`, the answer to `query`.
  void setResults(std::vector<db::SearchResult> results, const QString& query);
  void clear();
  const std::vector<db::SearchResult>& results() const { return *results_; }
  // The row's result; the row must be in the list.
  const db::SearchResult& result(int row) const { return (*results_)[std::size_t(row)]; }
  const QString& query() const { return query_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  using Results = std::shared_ptr<const std::vector<db::SearchResult>>;
  void replace(Results results);

  Results results_ = std::make_shared<const std::vector<db::SearchResult>>();
  QString query_;
};

}  // namespace veltrix
