#pragma once
// The app bar's search over the local database: lots, communities and
// builders of the user's markets while the user types, each suggestion with
// its kind's mark and the typed words highlighted (a list view over a model:
// any number of suggestions shows at once); choosing one opens its page.

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "controllers/search_controller.h"
#include "controllers/search_terms.h"
#include "database/organisation_rows.h"

class QLineEdit;
class QListView;
class QTimer;

namespace veltrix {

class SearchSuggestionsModel;

// The bar's width within the app bar's title width W: W below 600, 500 below
// 1600, else 600.
int searchBarWidth(int titleWidth);

// Opens the result's page: a lot, a community or a builder.
void openSearchResult(const db::SearchResult& result);

class SearchTypeAhead : public QWidget {
  Q_OBJECT

 public:
  explicit SearchTypeAhead(SearchSource source = {}, QWidget* parent = nullptr);
  ~SearchTypeAhead() override;

  QLineEdit* field() const { return field_; }
  // The suggestion box, shown over the window while there is something to show.
  QFrame* box() const { return box_; }
  QListView* suggestions() const { return list_; }
  bool showsNoResults() const;
  bool showsError() const;
  const QString& lastQuery() const { return lastQuery_; }
  // True once the last query asked has its answer (results or failure) shown.
  bool isAnswered() const;
  const std::vector<db::SearchResult>& results() const;
  // Chooses the suggestion at the position.
  void choose(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void textChanged(const QString& text);
  void search();
  void showResults(int sequence, std::vector<db::SearchResult> results);
  void showFailure(int sequence);
  void moveCurrent(int step);
  void showBox(QWidget* panel);
  void hideBox();
  void placeBox();
  static QCoro::Task<> runSearch(QPointer<SearchTypeAhead> self, SearchController controller, QString query,
                                 int sequence);

  SearchController controller_;
  QLineEdit* field_;
  QTimer* debounce_;
  QPointer<QFrame> box_;
  SearchSuggestionsModel* model_;
  QListView* list_;
  QWidget* panel_ = nullptr;
  QString lastQuery_;
  int sequence_ = 0;
  int answered_ = 0;
};

// The search bar as the app bar's title: the field at the right end, sized
// by the title's width; at phone size with a close button.
class SearchBar : public QWidget {
  Q_OBJECT

 public:
  explicit SearchBar(SearchSource source = {}, QWidget* parent = nullptr);
  SearchTypeAhead* typeAhead() const { return typeAhead_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  SearchTypeAhead* typeAhead_;
};

QWidget* buildSearchBar(QWidget* parent = nullptr);

}  // namespace veltrix
