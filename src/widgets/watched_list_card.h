#pragma once
// A titled card over a watched database query: the cards of detail pages
// (a community's builders, aliases and assignments, a builder's divisions,
// a team's users).
//
// How to use it: make the card with its title, header actions and the empty
// icon and message; call `watch` with the query and a fill function. Before
// the first result the card shows "Loading data..."; each result calls the
// fill function, which calls `clearRows` and `addRow` (`listRow` builds the
// standard dense row: icon column, text, trailing controls). No rows, or a
// failed read, show the empty message. The rows form an item view (one
// item per row, read by screen readers through its text); a click on a row
// emits `rowActivated`, a double click `rowDoubleClicked`, Enter on the
// current row `rowActivated` (or `rowDoubleClicked`, for cards whose click
// does nothing, see `setEnterDoubleClicks`). The Delete key on a row presses
// its × button (`RowWidgetList`).

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

#include "core/observable.h"
#include "database/query.h"
#include "widgets/row_widget_list.h"

class QStackedWidget;
class QStandardItemModel;
class QToolButton;

namespace veltrix {

class CardSection;

// The dense row: the icon centred in a 40 px column, the text (14 px), then
// the trailing controls at the right; `indent` moves the whole row right.
QWidget* listRow(char32_t icon, const QString& text, const QList<QWidget*>& trailing = {}, int indent = 0,
                 QWidget* parent = nullptr);
// The × button of rows, with its tooltip and accessible name; the Delete key
// on its row presses it.
QToolButton* removeRowButton(const QString& what, QWidget* parent = nullptr);
// A compact chip of 12 px text.
QWidget* compactChip(const QString& text, QWidget* parent = nullptr);

// The narrowest a page's list pane (the teams', the users') is drawn beside
// the cards of its selection: its rows' names stay readable however long the
// names in those cards are.
inline constexpr int kListPaneMinimumWidth = 240;

class WatchedListCard : public QWidget {
  Q_OBJECT

 public:
  WatchedListCard(const QString& title, QWidget* actions, char32_t emptyIcon, const QString& emptyMessage,
                  QWidget* parent = nullptr);

  template <typename T>
  void watch(db::Query<T> query, std::function<void(const std::vector<T>&)> fill) {
    QPointer<WatchedListCard> self(this);
    subscription_ = query.watch(
        [self, fill](const std::vector<T>& rows) {
          if (!self) return;
          fill(rows);
          self->finishRows();
        },
        [self](std::exception_ptr error) {
          if (self) self->showReadFailure(error);
        });
  }

  // What the card says until its first rows arrive.
  void setLoadingMessage(const QString& message);
  void clearRows();
  void addRow(QWidget* row, const QString& accessibleText, const QVariant& data = {});

  bool isLoading() const;
  bool isEmptyShown() const;
  int rowCount() const;
  QWidget* rowWidget(int index) const;
  QString rowText(int index) const;
  QVariant rowData(int index) const;
  RowWidgetList* list() const { return list_; }
  // Enter on a row does what a double click does instead of what a click does.
  void setEnterDoubleClicks(bool on) { enterDoubleClicks_ = on; }
  bool enterDoubleClicks() const { return enterDoubleClicks_; }
  CardSection* card() const { return card_; }

 Q_SIGNALS:
  void rowActivated(int index);
  void rowDoubleClicked(int index);

 private:
  void finishRows();
  void showReadFailure(std::exception_ptr error);

  CardSection* card_;
  QStackedWidget* stack_;
  QWidget* loading_;
  QWidget* empty_;
  RowWidgetList* list_;
  QStandardItemModel* model_;
  Subscription subscription_;
  bool enterDoubleClicks_ = false;
};

}  // namespace veltrix
