#include "navigation/search_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "core/async.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/screen.h"
#include "widgets/section_placeholders.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kBoxMaxHeight = 400;
constexpr int kCloseMargin = 4;
const QString kNoResults = QStringLiteral("Your search returned no results.");
const QString kSearchFailed = QStringLiteral("An error occured while performing your search.\nPlease try again later.");

QLabel* subtitleLabel(const QString& text, const QString& query, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::RichText);
  label->setText(highlightedHtml(text, query, GlobalTheme::theme().hintColor));
  label->setMinimumWidth(0);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

}  // namespace

int searchBarWidth(int titleWidth) { return centredBoxWidth(titleWidth); }

QColor getTypeColor(const db::SearchResult& result) {
  if (result.resultType == 2) return GlobalTheme::searchCommunityMarkColor;
  if (result.resultType == 3) return GlobalTheme::searchBuilderMarkColor;
  return GlobalTheme::theme().primaryColor;
}

QString highlightedHtml(const QString& text, const QString& query, const QColor& plain) {
  QString html;
  for (const HighlightSpan& span : highlightForSearchQuery(text, query)) {
    const QString escaped = span.text.toHtmlEscaped();
    if (span.highlighted) {
      html += QStringLiteral("<span style=\"font-weight:700; color:%1\">%2</span>")
                  .arg(GlobalTheme::searchMatchColor.name(QColor::HexArgb), escaped);
    } else {
      html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(plain.name(QColor::HexArgb), escaped);
    }
  }
  return html;
}

CommonSearchIdentifier::CommonSearchIdentifier(IdentifierMethod method, const QString& title, const QString& query,
                                               const std::optional<QString>& jobAddress, QWidget* parent)
    : QLabel(parent) {
  setTextFormat(Qt::RichText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  switch (method) {
    case IdentifierMethod::manual:
    case IdentifierMethod::address:
      setText(highlightedHtml(title, query, GlobalTheme::searchPrimaryColor));
      break;
    case IdentifierMethod::lotBlock: {
      QString html = highlightedHtml(title, query, GlobalTheme::searchPrimaryColor);
      if (jobAddress) {
        html += QStringLiteral("<span style=\"white-space:pre\">  </span>") +
                highlightedHtml(*jobAddress, query, GlobalTheme::searchSecondary);
      }
      setText(html);
      break;
    }
    default:
      break;
  }
}

namespace {

// The style sheet's name of a result's kind, for the colour of its mark.
QString kindName(const db::SearchResult& result) {
  if (result.resultType == 2) return QStringLiteral("community");
  if (result.resultType == 3) return QStringLiteral("builder");
  return QStringLiteral("lot");
}

}  // namespace

QWidget* buildResults(const db::SearchResult& result, const QString& query, QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setObjectName(QStringLiteral("searchResult"));
  auto* column = new QVBoxLayout(line);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 8, 0);
  auto* mark = new QFrame(line);
  mark->setObjectName(QStringLiteral("searchTypeMark"));
  mark->setProperty("kind", kindName(result));
  mark->setFixedWidth(4);
  row->addWidget(mark);
  row->addSpacing(14);

  auto* main = new QVBoxLayout;
  main->setContentsMargins(0, 6, 0, 6);
  main->addWidget(new CommonSearchIdentifier(result.identifierMethod, result.title, query, result.jobAddress, line));
  main->addWidget(subtitleLabel(result.subtitle1, query, line));
  row->addLayout(main, 1);

  auto* end = new QVBoxLayout;
  end->setContentsMargins(0, 6, 0, 6);
  if (result.subtitle4) {
    auto* buyer = subtitleLabel(*result.subtitle4, query, line);
    buyer->setAlignment(Qt::AlignRight);
    end->addWidget(buyer);
  }
  auto* market = subtitleLabel(result.subtitle3, query, line);
  market->setAlignment(Qt::AlignRight);
  end->addWidget(market);
  row->addLayout(end, 1);
  column->addLayout(row);

  auto* divider = new QFrame(line);
  divider->setObjectName(QStringLiteral("searchDivider"));
  divider->setFixedHeight(1);
  auto* dividerRow = new QHBoxLayout;
  dividerRow->setContentsMargins(22, 0, 0, 0);
  dividerRow->addWidget(divider);
  column->addLayout(dividerRow);
  return line;
}

QString suggestionText(const db::SearchResult& result) {
  QStringList parts{result.title};
  if (result.jobAddress) parts << *result.jobAddress;
  parts << result.subtitle1;
  if (result.subtitle4) parts << *result.subtitle4;
  parts << result.subtitle3;
  parts.removeAll(QString());
  return parts.join(QStringLiteral(", "));
}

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
  debounce_->setSingleShot(true);
  debounce_->setInterval(300);
  connect(debounce_, &QTimer::timeout, this, &SearchTypeAhead::search);
  connect(field_, &QLineEdit::textChanged, this, &SearchTypeAhead::textChanged);
  field_->installEventFilter(this);

  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("searchSuggestions"));
  list_->setAccessibleName(QStringLiteral("Search suggestions"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
}

SearchTypeAhead::~SearchTypeAhead() {
  qApp->removeEventFilter(this);
  if (box_) box_->deleteLater();
  if (!list_->parent()) delete list_;
}

bool SearchTypeAhead::showsNoResults() const {
  return box_ && box_->isVisible() && panel_ && panel_->objectName() == QStringLiteral("searchNoResults");
}

bool SearchTypeAhead::showsError() const {
  return box_ && box_->isVisible() && panel_ && panel_->objectName() == QStringLiteral("typeAheadError");
}

bool SearchTypeAhead::isAnswered() const { return !debounce_->isActive() && answered_ == sequence_; }

void SearchTypeAhead::textChanged(const QString& text) {
  if (text.isEmpty()) {
    debounce_->stop();
    answered_ = ++sequence_;
    results_.clear();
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

QCoro::Task<> SearchTypeAhead::runSearch(QPointer<SearchTypeAhead> self, SearchController controller, QString query,
                                         int sequence) {
  try {
    auto searching = controller.find(query);
    auto results = co_await std::move(searching);
    if (self) self->showResults(sequence, std::move(results));
  } catch (const std::exception& e) {
    qCDebug(logUi).noquote() << "Search failed: " + QString::fromUtf8(e.what());
    if (self) self->showFailure(sequence);
  }
}

void SearchTypeAhead::showResults(int sequence, std::vector<db::SearchResult> results) {
  // An answer to an earlier query than the last one asked is dropped.
  if (sequence != sequence_) return;
  answered_ = sequence;
  results_ = std::move(results);
  if (results_.empty()) {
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
  list_->clear();
  for (const db::SearchResult& result : results_) {
    auto* item = new QListWidgetItem(list_);
    // What a screen reader says for the row; the line widget only paints it.
    item->setData(Qt::AccessibleTextRole, suggestionText(result));
    QWidget* line = buildResults(result, lastQuery_);
    // Clicks go through the line's rich-text labels to the list, so a
    // single click opens the hit.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    item->setSizeHint(QSize(0, line->sizeHint().height()));
    list_->setItemWidget(item, line);
  }
  showBox(list_);
}

void SearchTypeAhead::showFailure(int sequence) {
  if (sequence != sequence_) return;
  answered_ = sequence;
  results_.clear();
  showBox(typeAheadError(kSearchFailed));
}

void SearchTypeAhead::showBox(QWidget* panel) {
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
    for (int i = 0; i < list_->count(); ++i) height += list_->sizeHintForRow(i);
    height += 2;
  } else if (panel_) {
    height = panel_->sizeHint().height();
  }
  box_->setGeometry(origin.x(), origin.y(), field_->width(), std::min(kBoxMaxHeight, height + 1));
}

void SearchTypeAhead::choose(int index) {
  if (index < 0 || index >= static_cast<int>(results_.size())) return;
  const db::SearchResult result = results_[static_cast<std::size_t>(index)];
  hideBox();
  openSearchResult(result);
}

bool SearchTypeAhead::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      hideBox();
      return true;
    }
    if (box_ && box_->isVisible() && panel_ == list_ && list_->count() > 0) {
      if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
        const int step = key->key() == Qt::Key_Down ? 1 : -1;
        list_->setCurrentRow(std::clamp(list_->currentRow() + step, 0, list_->count() - 1));
        return true;
      }
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && list_->currentRow() >= 0) {
        choose(list_->currentRow());
        return true;
      }
    }
  }
  // The suggestions follow the field when the window or the bar moves or
  // changes size.
  if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && box_ && box_->isVisible() &&
      watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == field_ || widget->isAncestorOf(field_)) placeBox();
  }
  // A click anywhere else closes the suggestions.
  if (event->type() == QEvent::MouseButtonPress && box_ && box_->isVisible()) {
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
    field->setTextMargins(0, 0, close->sizeHint().width() + kCloseMargin, 0);
  }
}

void SearchBar::resizeEvent(QResizeEvent* event) {
  typeAhead_->setFixedWidth(searchBarWidth(width()));
  QWidget::resizeEvent(event);
}

QWidget* buildSearchBar(QWidget* parent) { return new SearchBar({}, parent); }

}  // namespace veltrix
