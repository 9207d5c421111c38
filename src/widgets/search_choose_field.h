#pragma once
// The type-ahead search-and-choose field of dialogs and pages.
//
// How to use it: give it the plural of what it searches ("builders"), a hint
// and a search operation that yields suggestions for a text (local queries
// take the pattern from `likePattern`). 300 ms after the last change of the
// text (also for an empty text, and when the field gets focus) it asks for
// suggestions and shows them in a list under the field: "No builders were
// found." when there are none, the type-ahead error panel when the search
// failed. Choosing a suggestion calls `chosen` with it and empties the text.
// The owner reflects its stored choice with `setChoice`: while a choice is
// shown the field is disabled, has no hint, and a chip with the choice's name
// lies over its left end; the chip's delete button calls `chosen` with
// nothing. `setSearchable(false)` disables the field without a choice
// (a builder field waiting for its market).
//
// Answers that arrive for a text that has been typed over since are dropped.
// Down or Up while no list shows asks at once; keys typed ahead of the list
// (Down, then Enter) act on it when it comes, as they would have on a shown
// list, and Enter while the typed text's answer is awaited is the field's,
// not the dialog's.

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "helpers/suggestion.h"

class QCompleter;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTimer;
class QToolButton;

namespace veltrix {

class ElidingLabel;

// "An error occured while searching for <things>.\nPlease try again later."
QString searchErrorText(const QString& things);
// "No <things> were found."
QString noResultsText(const QString& things);

class SearchChooseField : public QWidget {
  Q_OBJECT

 public:
  using Search = std::function<QCoro::Task<std::vector<Suggestion>>(QString)>;
  using Chosen = std::function<void(std::optional<Suggestion>)>;

  SearchChooseField(QString things, QString hint, char32_t suggestionIcon, Search search, Chosen chosen,
                    QWidget* parent = nullptr);
  ~SearchChooseField() override;

  // The stored choice's name, or nothing.
  void setChoice(const std::optional<QString>& name);
  std::optional<QString> choice() const { return choice_; }
  void setSearchable(bool searchable);
  // Texts shorter than this ask nothing and show no list (a directory
  // needing a few letters): no "No ... were found." before a search.
  void setMinimumSearchLength(int length) { minimumSearchLength_ = length; }
  int minimumSearchLength() const { return minimumSearchLength_; }

  QLineEdit* lineEdit() const { return edit_; }
  QWidget* chip() const;
  QToolButton* chipDelete() const { return chipDelete_; }
  // What the suggestion list shows: the names, or the one line of the empty
  // or error state.
  QStringList shownLines() const;
  bool suggestionsShown() const;
  // Chooses the shown suggestion at the index, as a click on it would.
  void chooseShown(int index);
  // Asks for suggestions for the current text now, without the wait.
  void searchNow();
  // Whether Enter pressed now is the field's: its list is still to come.
  // A dialog's Enter leaves it to the field meanwhile.
  bool takesEnter() const;
  // Whether a search is still to come: the pause after typing runs, or the
  // answer for the text shown is awaited.
  bool searchAwaited() const;

 private:
  void textEdited();
  bool keyBeforeTheList(int key);
  QCoro::Task<> runSearch(QString text, quint64 generation);
  // Shows what a search found, or acts on keys typed ahead of it.
  void showAnswer(const std::vector<Suggestion>& found, bool failed);
  void showLines(const std::vector<Suggestion>& suggestions, const QString& stateLine, bool failed);
  void applyState();
  // Moves the keyboard on from the field its choice has just turned off.
  void handOnAfterChoice();
  // The same from the field that keeps the keys until its choice is taken in.
  void handOnLater();
  void positionChip();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString things_;
  QString hint_;
  char32_t icon_;
  Search search_;
  Chosen chosen_;
  QLineEdit* edit_;
  // The search glyph the line edit draws at its end, which the chip keeps clear of.
  QWidget* searchGlyph_ = nullptr;
  QWidget* chip_;
  ElidingLabel* chipLabel_;
  QToolButton* chipDelete_;
  QTimer* wait_;
  QCompleter* completer_;
  QStandardItemModel* model_;
  std::vector<Suggestion> shown_;
  std::optional<QString> choice_;
  bool searchable_ = true;
  int minimumSearchLength_ = 0;
  quint64 generation_ = 0;
  // The generation of the search on its way, 0 when none is.
  quint64 running_ = 0;
  // Keys typed before the list showed: the row the Downs (0, 1, ...) or Ups
  // (-1 the last, -2, ...) mark, and whether Enter followed.
  std::optional<int> rowAhead_;
  bool chooseAhead_ = false;
  // A choice is being handed to the owner (chooseShown).
  bool choosing_ = false;
  // The keys wait in the field for a turn after a choice (handOnLater).
  bool handingOn_ = false;
  // Shared with running searches, which outlive the field when it closes first.
  std::shared_ptr<bool> alive_;
};

}  // namespace veltrix
