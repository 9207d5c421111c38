/*
 * Runs a search as the user types and shows the answer in a box laid over the window below the
 * field. A text change starts the debounce timer, its timeout starts a coroutine with a new
 * sequence number, and the answer reaches the model and the box only if that number is still the
 * latest. The box holds one panel at a time: the reused suggestion list, a no-results panel or an
 * error panel. While the box is up, an application-wide event filter moves it with the field and
 * closes it on a click elsewhere. Choosing a suggestion hides the box and pushes the page of the
 * result.
 */
#include "navigation/search_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "navigation/search_suggestion_delegate.h"
#include "navigation/search_suggestions_model.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/screen.h"
#include "widgets/section_placeholders.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

// Caps the whole box, its margins included; a longer list scrolls inside it.
constexpr int kBoxMaxHeight = 400;
constexpr int kCloseMargin = 4;
const QString kNoResults = QStringLiteral("Your search returned no results.");
const QString kSearchFailed = QStringLiteral("An error occured while performing your search.\nPlease try again later.");

}  // namespace

int searchBarWidth(int titleWidth) { return centredBoxWidth(titleWidth); }

// The search is closed first, whatever the result. A page is pushed only when the id its kind
// needs is present: lots go by the external id, communities and builders by entityId as a
// qlonglong. A type 2 result with entityId 7 opens /community/detail with 7.
void openSearchResult(const db::SearchResult& result) {
  locator().get<NavigationController>().isSearchOpen.set(false);
  auto& navigation = locator().get<NavigationService>();
  if (result.resultType == 1 && result.entityIdExternal) {
    navigation.push(QStringLiteral("/lots/detail"), *result.entityIdExternal);
  } else if (result.resultType == 2 && result.entityId) {
    navigation.push(QStringLiteral("/community/detail"), QVariant::fromValue<qlonglong>(*result.entityId));
  } else if (result.resultType == 3 && result.entityId) {
    navigation.push(QStringLiteral("/accounts/detail"), QVariant::fromValue<qlonglong>(*result.entityId));
  }
}

SearchTypeAhead::SearchTypeAhead(SearchSource source, QWidget* parent)
    : QWidget(parent), controller_(std::move(source)) {
  setObjectName(QStringLiteral("searchTypeAhead"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("searchField"));
  field_->setPlaceholderText(QStringLiteral("Search"));
  field_->setAccessibleName(QStringLiteral("Search"));
  addGlyphAction(field_, glyphs::search, lookColors::searchIcon, 26, QLineEdit::LeadingPosition)
      ->setText(QStringLiteral("Search"));
  field_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  setPlaceholderColor(field_, lookColors::searchPlaceholder);
  row->addWidget(field_);

  debounce_ = new QTimer(this);
  // Single shot, and started anew by each change of the text, so a query goes out 300 ms after the
  // last one: changes at 0, 100 and 200 ms give one search at 500 ms.
  debounce_->setSingleShot(true);
  debounce_->setInterval(300);
  connect(debounce_, &QTimer::timeout, this, &SearchTypeAhead::search);
  connect(field_, &QLineEdit::textChanged, this, &SearchTypeAhead::textChanged);
  field_->installEventFilter(this);

  model_ = new SearchSuggestionsModel(this);
  // Made without a parent: showBox() puts the list into the box and takes it out again when
  // another panel replaces it.
  list_ = new QListView;
  list_->setObjectName(QStringLiteral("searchSuggestions"));
  list_->setAccessibleName(QStringLiteral("Search suggestions"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every row is as high as the first: the view lays out any number at once.
  list_->setUniformItemSizes(true);
  list_->setItemDelegate(new SearchSuggestionDelegate(list_));
  list_->setModel(model_);
  // A single click on a suggestion opens it, as Enter on the chosen one does.
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
  connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
}

// The box is a child of the window, not of this widget, so it has to be removed here; a list that
// is in it goes with it. A list outside the box has no parent and must be deleted directly.
SearchTypeAhead::~SearchTypeAhead() {
  qApp->removeEventFilter(this);
  if (box_) box_->deleteLater();
  if (!list_->parent()) delete list_;
}

// The panel is recognised by its object name, so the name set in showResults() has to stay the
// same as the one here.
bool SearchTypeAhead::showsNoResults() const {
  return box_ && box_->isVisible() && panel_ && panel_->objectName() == QStringLiteral("searchNoResults");
}

bool SearchTypeAhead::showsError() const {
  return box_ && box_->isVisible() && panel_ && panel_->objectName() == QStringLiteral("typeAheadError");
}

const std::vector<db::SearchResult>& SearchTypeAhead::results() const { return model_->results(); }

// A running timer means the current text has not been asked yet. Otherwise the numbers decide:
// with sequence_ at 3 and answered_ at 2, the third query is still under way.
bool SearchTypeAhead::isAnswered() const { return !debounce_->isActive() && answered_ == sequence_; }

void SearchTypeAhead::textChanged(const QString& text) {
  if (text.isEmpty()) {
    debounce_->stop();
    // Raising the number makes a search still under way out of date, so its answer can't reopen
    // the box over an empty field. Setting answered_ to the same number leaves nothing to wait
    // for.
    answered_ = ++sequence_;
    model_->clear();
    hideBox();
    return;
  }
  debounce_->start();
}

void SearchTypeAhead::search() {
  const QString query = field_->text();
  if (query.isEmpty()) return;
  lastQuery_ = query;
  spawn(runSearch(QPointer<SearchTypeAhead>(this), controller_, query, ++sequence_));
}

// Static, with its arguments held by value in the coroutine, because the widget may be destroyed
// while the search runs. After the wait it is reached only through the QPointer, which is null by
// then if the widget is gone.
QCoro::Task<> SearchTypeAhead::runSearch(QPointer<SearchTypeAhead> self, SearchController controller, QString query,
                                         int sequence) {
  try {
    auto searching = controller.find(query);
    auto results = co_await std::move(searching);
    if (self) self->showResults(sequence, std::move(results));
  } catch (const std::exception& e) {
    logFailure(logUi, "Search failed", std::current_exception());
    if (self) self->showFailure(sequence);
  }
}

void SearchTypeAhead::showResults(int sequence, std::vector<db::SearchResult> results) {
  // An answer to an earlier query than the last one asked is dropped.
  if (sequence != sequence_) return;
  answered_ = sequence;
  // lastQuery_ is the query of this very answer: search() sets it together with the sequence
  // number that was just compared.
  model_->setResults(std::move(results), lastQuery_);
  if (model_->rowCount() == 0) {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("searchNoResults"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->addWidget(glyphLabel(glyphs::magnifier, GlobalTheme::theme().disabledColor, 30, 0, panel), 0,
                      Qt::AlignHCenter);
    column->addSpacing(16);
    auto* text = new QLabel(kNoResults, panel);
    text->setAlignment(Qt::AlignCenter);
    text->setObjectName(QStringLiteral("searchNoResultsText"));
    column->addWidget(text);
    showBox(panel);
    return;
  }
  // The list is reused between answers, so it could still be scrolled from the one before.
  list_->scrollToTop();
  showBox(list_);
}

void SearchTypeAhead::showFailure(int sequence) {
  if (sequence != sequence_) return;
  answered_ = sequence;
  model_->clear();
  showBox(typeAheadError(kSearchFailed));
}

void SearchTypeAhead::showBox(QWidget* panel) {
  // The box is parented to the top-level window so that it can extend below the bar without being
  // clipped by it. It is made on first use, when the widget has its place in a window.
  QWidget* host = window();
  if (!box_) {
    box_ = new QFrame(host);
    box_->setObjectName(QStringLiteral("searchBox"));
    box_->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(box_);
    layout->setContentsMargins(1, 0, 1, 1);
  }
  // Every event of the application passes the filter, so it stays only
  // while the suggestions are shown (a click elsewhere closes them).
  qApp->installEventFilter(this);
  auto* layout = box_->layout();
  if (panel_ != panel) {
    if (panel_) {
      layout->removeWidget(panel_);
      // The list is only detached, since later answers need it again; the other panels are built
      // anew for each answer and can go.
      if (panel_ == list_) {
        list_->setParent(nullptr);
      } else {
        panel_->deleteLater();
      }
    }
    panel_ = panel;
    panel->setParent(box_);
    layout->addWidget(panel);
  }
  // setParent() hides a widget, so the panel has to be shown again after the move, and before its
  // size is used to place the box.
  panel->show();
  placeBox();
  box_->show();
  box_->raise();
}

void SearchTypeAhead::hideBox() {
  qApp->removeEventFilter(this);
  if (box_) box_->hide();
}

void SearchTypeAhead::placeBox() {
  if (!box_) return;
  const QPoint origin = field_->mapTo(window(), QPoint(0, field_->height()));
  int height = 0;
  if (panel_ == list_) {
    // Rows are all as high as the first; the box shows at most kBoxMaxHeight of them.
    const int rows = model_->rowCount();
    // The 2 and the 1 added below are room around the rows. With rows 45 high, 3 rows give 135 + 2
    // + 1 = 138; 10 rows are cut from 450 to 400, and the final limit brings 403 back to 400.
    height = rows > 0 ? std::min(kBoxMaxHeight, rows * list_->sizeHintForRow(0)) + 2 : 0;
  } else if (panel_) {
    height = panel_->sizeHint().height();
  }
  box_->setGeometry(origin.x(), origin.y(), field_->width(), std::min(kBoxMaxHeight, height + 1));
}

void SearchTypeAhead::choose(int index) {
  if (index < 0 || index >= model_->rowCount()) return;
  // Copied, so the choice stays whole even if the model changes while the box closes and the page
  // opens.
  const db::SearchResult result = model_->result(index);
  hideBox();
  openSearchResult(result);
}

// No current row counts as -1, so Down picks row 0 and Up is clamped to row 0 as well; at either
// end the choice stays put. The clamp needs at least one row, which eventFilter() checks before
// calling.
void SearchTypeAhead::moveCurrent(int step) {
  const int current = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
  list_->setCurrentIndex(model_->index(std::clamp(current + step, 0, model_->rowCount() - 1)));
}

// Installed on the field for good and on the application while the box is shown. Returning true
// ends the event's delivery, so a key handled here neither reaches the field nor passes this
// filter a second time.
bool SearchTypeAhead::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      hideBox();
      return true;
    }
    if (box_ && box_->isVisible() && panel_ == list_ && model_->rowCount() > 0) {
      if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
        moveCurrent(key->key() == Qt::Key_Down ? 1 : -1);
        return true;
      }
      // Without a chosen row Enter is left to the field.
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && list_->currentIndex().isValid()) {
        choose(list_->currentIndex().row());
        return true;
      }
    }
  }
  // The suggestions follow the field when the window or the bar moves or
  // changes size.
  if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && box_ && box_->isVisible() &&
      watched->isWidgetType()) {
    // Only the field and the widgets around it can shift the box's place; moves of other widgets,
    // the box among them, are ignored.
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == field_ || widget->isAncestorOf(field_)) placeBox();
  }
  // A click anywhere else closes the suggestions.
  if (event->type() == QEvent::MouseButtonPress && box_ && box_->isVisible()) {
    // The application filter also sees presses sent to objects that are not widgets, such as the
    // native window. The cast gives null for those, so they don't close the box before the widget
    // under the mouse is known.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget != field_ && !box_->isAncestorOf(widget) && widget != box_) hideBox();
  }
  return QWidget::eventFilter(watched, event);
}

SearchBar::SearchBar(SearchSource source, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("searchBar"));
  // The box's width is set from the bar's own (below): a minimum taken from
  // the box would keep the window from ever narrowing past it.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The stretch takes the space left over, which keeps the field at the right end.
  row->addStretch(1);
  typeAhead_ = new SearchTypeAhead(std::move(source), this);
  typeAhead_->field()->setFixedHeight(Screen::isPhone() ? 40 : 36);
  row->addWidget(typeAhead_);
  if (Screen::isPhone()) {
    // The button lies inside the field's right end, and the text stops short of it.
    QLineEdit* field = typeAhead_->field();
    auto* close = new QToolButton(field);
    close->setObjectName(QStringLiteral("searchClose"));
    close->setAutoRaise(true);
    close->setAccessibleName(QStringLiteral("Close search"));
    close->setToolTip(QStringLiteral("Close search"));
    setGlyphIcon(close, glyphs::letterX, lookColors::searchCloseIcon, 12);
    connect(close, &QToolButton::clicked, this, [] {
      auto& controller = locator().get<NavigationController>();
      controller.isSearchOpen.set(!controller.isSearchOpen.get());
    });
    auto* end = new QHBoxLayout(field);
    end->setContentsMargins(0, 0, kCloseMargin, 0);
    end->addStretch(1);
    end->addWidget(close);
    // Keeps typed text clear of the button: one 24 wide reserves 24 + 4 = 28 pixels.
    field->setTextMargins(0, 0, close->sizeHint().width() + kCloseMargin, 0);
  }
}

void SearchBar::resizeEvent(QResizeEvent* event) {
  // The fixed width follows the bar's width on each resize. The Ignored size policy set in the
  // constructor keeps that width from feeding back into the layout as a minimum.
  typeAhead_->setFixedWidth(searchBarWidth(width()));
  QWidget::resizeEvent(event);
}

QWidget* buildSearchBar(QWidget* parent) { return new SearchBar({}, parent); }

}  // namespace veltrix
