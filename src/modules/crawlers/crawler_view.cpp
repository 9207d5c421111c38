/*
 * Shows the crawler page as a stack of three pages: a spinner while the lists load, a failure
 * message, and the two panes, with the list beside the detail of the chosen finding. The view
 * holds little state of its own. Clicks and typing are passed to the controller, and the
 * controller's watched values call back into the methods that redraw the list, the detail and the
 * footer. The redraw methods write to widgets the build methods make, so the body is built before
 * the controller is bound, and the first load is started last. Redrawing must not be taken for
 * user input, so the code blocks signals or listens to signals that a redraw does not send.
 */
#include "modules/crawlers/crawler_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "core/async.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "modules/crawlers/crawler_controller.h"
#include "modules/crawlers/crawler_row_delegate.h"
#include "widgets/card_section.h"
#include "widgets/content_frame.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/scroll_behavior.h"
#include "widgets/search_choose_field.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

// Holds a finding's id in its list item. The number stays clear of the delegate's own roles, which
// run from Qt::UserRole + 10 to + 13; an overlap would overwrite a row's texts.
constexpr int kIdRole = Qt::UserRole + 1;
// The most characters the new community's name field accepts.
constexpr int kNameLimit = 100;

// A label that breaks a text too long for the card into lines rather than cutting it.
QLabel* wrapping(QLabel* label) {
  label->setWordWrap(true);
  return label;
}

// The parent may be null: the bodies of the ignore and delete options are made without one and
// adopted by buildChoicePanel.
QLabel* hint(const QString& text, QWidget* parent) {
  auto* label = wrapping(new QLabel(text, parent));
  label->setObjectName(QStringLiteral("secondaryText"));
  return label;
}

// These are positions in the tab bar, so they must follow the order of the addTab calls in
// buildListCard; fillList and showCount rely on them.
constexpr int kPendingTab = 0;
constexpr int kIgnoredTab = 1;
constexpr int kMarketChoiceWidth = 200;
constexpr int kExpandIconSize = 18;

// A zero count leaves the bare name: 0 gives "Pending", 12 gives "Pending  (12)".
QString tabTitle(const QString& name, int count) {
  return count == 0 ? name : QStringLiteral("%1  (%2)").arg(name).arg(count);
}

// An index other than the ignored tab's, even the -1 of a bar without a current tab, gives the
// pending name.
QString listName(int tab) { return tab == kIgnoredTab ? QStringLiteral("Ignored") : QStringLiteral("Pending"); }

// The option's sentence, the finding's name in bold.
QString choiceTitle(CrawlerChoice choice, const CrawlerCommunityConfig& config) {
  // The title is drawn as rich text, so the name is escaped first; otherwise a name holding "<" or
  // "&" would be read as markup and part of it could vanish.
  const QString found = config.crawlerCommunity.communityName().toHtmlEscaped();
  switch (choice) {
    case CrawlerChoice::alias:
      return QStringLiteral("Add <b>%1</b> as an alias to an existing community.").arg(found);
    case CrawlerChoice::create:
      return newCommunityTitle(config);
    case CrawlerChoice::ignore:
      return QStringLiteral("Ignore the community named <b>%1</b>.").arg(found);
    case CrawlerChoice::remove:
      return QStringLiteral("Delete the pending crawler community <b>%1</b>.").arg(found);
    // No panel is built for this value, so it falls through to the empty title.
    case CrawlerChoice::none:
      break;
  }
  return {};
}

QString plainText(QString html) { return html.remove(QRegularExpression(QStringLiteral("<[^>]*>"))); }

// The expand control's chevron, in the disabled colour while its option waits for a market.
QIcon expandIcon(char32_t glyph) {
  const ThemeData& theme = GlobalTheme::theme();
  QIcon icon = glyphIcon(glyph, theme.bodyTextColor, kExpandIconSize);
  // Without a pixmap of its own for the disabled state, Qt would derive one from the normal icon
  // and miss the theme's colour. Colours are read when the icon is made, and showChoices makes a
  // new one at each redraw.
  icon.addPixmap(glyphPixmap(glyph, theme.disabledColor, kExpandIconSize), QIcon::Disabled);
  return icon;
}

// The header of a decision: a press and release of the left button on it
// (its title, or between its parts) is a click.
class ChoiceHeader : public QWidget {
 public:
  using QWidget::QWidget;
  // Keeps one callback: a second call replaces the first. Until it is set, a click does nothing.
  void onClick(std::function<void()> clicked) { clicked_ = std::move(clicked); }

 protected:
  // Accepting the left press is what brings the matching release to this widget; a press of
  // another button is ignored and goes on to the parent.
  void mousePressEvent(QMouseEvent* event) override { event->setAccepted(event->button() == Qt::LeftButton); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release outside the header does not count, so a user can press, drag away and let go to
    // back out.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked_) clicked_();
  }

 private:
  std::function<void()> clicked_;
};

// The body of an option that asks for something: its caption, then the field
// the caller adds to the column.
struct CaptionedBody {
  // Has no parent yet and owns the column; buildChoicePanel gives it its parent.
  QWidget* body;
  QVBoxLayout* column;
};

CaptionedBody captionedBody(const QString& caption) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->addWidget(wrapping(new QLabel(caption, body)));
  return {body, column};
}

}  // namespace

// The controller is stored before the body is built because building the list card already fills
// the list from it. Binding comes afterwards, as it calls methods that use the finished widgets.
CrawlerView::CrawlerView(std::shared_ptr<CrawlerController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("crawlerView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* header = new ContentHeader(glyphIcon(glyphs::crawlers, GlobalTheme::theme().iconColor, 22),
                                   QStringLiteral("Crawler Configuration"));
  column->addWidget(new ContentFrame(header, nullptr, {buildBody()}, this));
  bindController();
}

CrawlerView::~CrawlerView() = default;

bool CrawlerView::showsFailure() const { return stack_->currentWidget() == failure_; }
bool CrawlerView::showsPanes() const { return stack_->currentWidget() == panes_; }

QWidget* CrawlerView::buildBody() {
  stack_ = new QStackedWidget;
  stack_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  loading_ = new QWidget(stack_);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(32, 3, loading_), 0, Qt::AlignCenter);
  // One fixed sentence stands for every failed load; bindController turns to it when the list
  // state is failed.
  failure_ = new QLabel(QStringLiteral("There was a problem fetching communities. Try again later."), stack_);
  static_cast<QLabel*>(failure_)->setAlignment(Qt::AlignCenter);
  panes_ = new QWidget(stack_);
  auto* row = new QHBoxLayout(panes_);
  row->setContentsMargins(8, 8, 8, 8);
  // A third of the width for the list, the rest for the detail, whatever the window's size.
  auto* listCard = buildListCard();
  auto* detailCard = buildDetailCard();
  for (CardSection* card : {listCard, detailCard}) {
    // With the cards' own width hints ignored, the stretch factors 1 and 2 below divide the row:
    // 900 pixels, spacing aside, give 300 to the list and 600 to the detail. If the hints counted,
    // a long name could shift that split.
    card->keepSizePolicy(QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding));
  }
  row->addWidget(listCard, 1);
  row->addWidget(detailCard, 2);
  stack_->addWidget(loading_);
  stack_->addWidget(failure_);
  stack_->addWidget(panes_);
  return stack_;
}

CardSection* CrawlerView::buildListCard() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabs_ = new QTabBar(body);
  tabs_->setObjectName(QStringLiteral("crawlerTabs"));
  tabs_->setAccessibleName(QStringLiteral("Crawler lists"));
  tabs_->setExpanding(false);
  tabs_->addTab(listName(kPendingTab));
  tabs_->addTab(listName(kIgnoredTab));
  keepTabFocusWithBar(tabs_);
  // One list for both tabs: a list hidden behind the other tab would still
  // tell a screen reader that its findings are showing.
  list_ = new QListView(body);
  // A view does not take ownership of its model or its delegate, so both get the list as parent
  // and are deleted with it.
  model_ = new QStandardItemModel(list_);
  list_->setModel(model_);
  // Standard items are editable by default; without this a double click would open an editor over
  // the finding's text.
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The finding under review is drawn selected, whatever the list's own selection.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Rows wrap what does not fit and are laid out again at each new width.
  list_->setResizeMode(QListView::Adjust);
  list_->setWordWrap(true);
  list_->setItemDelegate(new CrawlerRowDelegate(list_));
  keepItemFocusWithView(list_);
  // The row carries just the id, so the finding itself is looked up in the controller's two lists,
  // pending first. An id found in neither does nothing. The return leaves both loops right after
  // the controller has acted, so the lists are not walked further should that call have changed
  // them.
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
    const qlonglong id = index.data(kIdRole).toLongLong();
    for (const auto* entries : {&controller_->lists().pending, &controller_->lists().ignored}) {
      for (const auto& entry : *entries) {
        if (entry.crawlerCommunityId() == id) {
          controller_->fromCrawlerCommunity(entry);
          return;
        }
      }
    }
  });
  // Activation, such as Enter on the current row, is sent down the same path as a click, so the
  // lookup above is written once.
  connect(list_, &QListView::activated, list_, [this](const QModelIndex& index) { Q_EMIT list_->clicked(index); });
  // Connected after the tabs are added and the model exists: the first addTab already changes the
  // current index, and showTab would then run without a list to fill. The direct call below makes
  // up for that unheard signal.
  connect(tabs_, &QTabBar::currentChanged, this, &CrawlerView::showTab);
  showTab(kPendingTab);
  column->addWidget(tabs_);
  column->addWidget(list_, 1);
  auto* card = new CardSection(body, QStringLiteral("Communities"));
  card->setObjectName(QStringLiteral("crawlerListCard"));
  return card;
}

// Renames the shared list for the tab now showing, then refills it. The rows are chosen by the tab
// bar's current index, not by this argument, so the bar must already have switched, as it has when
// it reports the change.
void CrawlerView::showTab(int index) {
  list_->setObjectName(listName(index));
  list_->setAccessibleName(listName(index));
  fillList();
}

CardSection* CrawlerView::buildDetailCard() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  detailStack_ = new QStackedWidget(body);
  noSelection_ = buildSectionEmpty(detailStack_, glyphs::crawlers, QStringLiteral("No community is selected."));
  detailStack_->addWidget(noSelection_);
  detail_ = new QWidget(detailStack_);
  detail_->setObjectName(QStringLiteral("crawlerDetail"));
  auto* detailColumn = new QVBoxLayout(detail_);
  buildFacts(detailColumn);
  buildChoices(detailColumn);
  detailColumn->addStretch(1);
  // Long names wrapped into many lines scroll rather than squeeze the detail in a small window.
  detailScroll_ = new QScrollArea(detailStack_);
  setUpContentScroll(detailScroll_);
  detailScroll_->setProperty("transparent", true);
  detailScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The detail's layout is complete by now, which QScrollArea needs to show the widget properly.
  // The scroll area also takes the detail over from the stack, its first parent.
  detailScroll_->setWidget(detail_);
  detailStack_->addWidget(detailScroll_);
  column->addWidget(detailStack_, 1);
  // The footer sits outside the scroll area, so the message and Submit stay in sight while a long
  // detail scrolls.
  column->addWidget(buildFooter());
  auto* card = new CardSection(body, QStringLiteral("Community Details"));
  card->setObjectName(QStringLiteral("crawlerDetailCard"));
  return card;
}

void CrawlerView::buildFacts(QVBoxLayout* column) {
  auto* facts = new QGridLayout;
  builderName_ = wrapping(new QLabel(detail_));
  communityName_ = wrapping(new QLabel(detail_));
  onlyMarket_ = wrapping(new QLabel(detail_));
  markets_ = new ElidingComboBox(detail_);
  markets_->setObjectName(QStringLiteral("marketChoice"));
  markets_->setAccessibleName(QStringLiteral("Market"));
  markets_->setFixedWidth(kMarketChoiceWidth);
  markets_->setPlaceholderText(QStringLiteral("Select a market"));
  // This signal also comes when code changes the box, not just the user, which is why showFacts
  // blocks the box's signals while it fills or sets it.
  connect(markets_, &QComboBox::currentTextChanged, this,
          [this](const QString& market) { controller_->setSelectedMarket(market); });
  facts->addWidget(new QLabel(QStringLiteral("Builder Name"), detail_), 0, 0);
  facts->addWidget(builderName_, 0, 1);
  facts->addWidget(new QLabel(QStringLiteral("Community Name"), detail_), 1, 0);
  facts->addWidget(communityName_, 1, 1);
  facts->addWidget(new QLabel(QStringLiteral("Market"), detail_), 2, 0);
  facts->addWidget(onlyMarket_, 2, 1);
  // Shares its grid cell with the plain label above; showFacts shows the label for exactly one
  // market and the box otherwise, never both.
  facts->addWidget(markets_, 2, 1, Qt::AlignLeft);
  facts->setColumnStretch(1, 1);
  column->addLayout(facts);
}

void CrawlerView::buildChoices(QVBoxLayout* column) {
  // A braced list is evaluated from left to right, and buildChoicePanel adds to the column as it
  // runs, so this order is also the order on screen.
  choices_ = {buildChoicePanel(CrawlerChoice::alias, QStringLiteral("aliasOption"), buildAliasBody(), column),
              buildChoicePanel(CrawlerChoice::create, QStringLiteral("createOption"), buildCreateBody(), column),
              buildChoicePanel(CrawlerChoice::ignore, QStringLiteral("ignoreOption"),
                               hint(QStringLiteral("Ignore the current community."), nullptr), column),
              buildChoicePanel(CrawlerChoice::remove, QStringLiteral("deleteOption"),
                               hint(QStringLiteral("Delete the current pending crawler community."), nullptr), column)};
}

// Puts one option together: a box holding the clickable header with the option's body beneath,
// added to the column. The returned panel is a set of plain pointers to widgets the box owns;
// showChoices uses them to redraw the option in place.
CrawlerView::ChoicePanel CrawlerView::buildChoicePanel(CrawlerChoice choice, const QString& name, QWidget* body,
                                                       QVBoxLayout* column) {
  auto* box = new QWidget(detail_);
  box->setObjectName(name);
  auto* boxColumn = new QVBoxLayout(box);
  ChoicePanel panel{choice, nullptr, nullptr, nullptr, body};
  // A click anywhere on the header chooses the option, as its check box does,
  // and leaves the keys on that box; an option waiting for a market takes none.
  auto* header = new ChoiceHeader(box);
  header->setObjectName(QStringLiteral("crawlerChoiceHeader"));
  panel.check = new QCheckBox(header);
  // Derived from the box's name: "aliasOption" gives "aliasOptionCheck".
  panel.check->setObjectName(name + QStringLiteral("Check"));
  panel.title = new QLabel(header);
  panel.title->setTextFormat(Qt::RichText);
  panel.title->setWordWrap(true);
  panel.title->setObjectName(QStringLiteral("crawlerChoiceTitle"));
  panel.title->setTextInteractionFlags(Qt::NoTextInteraction);
  // The label lets mouse events through to the header, so a press on the title reaches
  // ChoiceHeader and counts as a click there.
  panel.title->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The check box is the option's one stop for the keys; the expand control is the mouse's.
  panel.expand = new QToolButton(header);
  panel.expand->setObjectName(QStringLiteral("crawlerChoiceExpand"));
  panel.expand->setAutoRaise(true);
  panel.expand->setFocusPolicy(Qt::NoFocus);
  // The lambda outlives this function, so it copies the pointer to the check box; a reference to
  // the local panel would dangle.
  QCheckBox* check = panel.check;
  const auto choose = [this, check, choice] {
    // Disabling the check box does not disable the header around it, so a click on the header has
    // to be refused here.
    if (!check->isEnabled()) return;
    check->setFocus(Qt::MouseFocusReason);
    controller_->setChoice(choice);
  };
  header->onClick(choose);
  connect(panel.expand, &QToolButton::clicked, this, choose);
  // Uses clicked rather than toggled because setChecked does not send it; the redraw in
  // showChoices therefore does not come back as a new choice.
  connect(panel.check, &QCheckBox::clicked, this, [this, choice] { controller_->setChoice(choice); });
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->addWidget(panel.check);
  headerRow->addWidget(panel.title, 1);
  headerRow->addWidget(panel.expand, 0, Qt::AlignTop);
  boxColumn->addWidget(header);
  // Made before its panel, the body joins the focus chain after the check box, as it is drawn.
  body->setParent(box);
  boxColumn->addWidget(body);
  column->addWidget(box);
  return panel;
}

QWidget* CrawlerView::buildAliasBody() {
  const auto [body, column] = captionedBody(QStringLiteral("Select Community"));
  // The field's two callbacks hold the controller weakly, so they do not keep it alive by
  // themselves; each one locks it and gives up when it is gone.
  std::weak_ptr<CrawlerController> weak = controller_;
  existing_ = new SearchChooseField(
      QStringLiteral("communities"), QStringLiteral("Search for community"), glyphs::communities,
      [weak](QString text) -> QCoro::Task<std::vector<Suggestion>> {
        std::vector<Suggestion> found;
        // Taken before the wait below: this pointer lives in the coroutine's frame and keeps the
        // controller alive until the search is done.
        auto c = weak.lock();
        if (!c || !c->selectedCrawlerConfig.get()) co_return found;
        // A copy, so the search keeps to this market even if the selection changes while it waits.
        // With no market chosen the result is empty and nothing is read.
        const QString market = c->selectedCrawlerConfig.get()->selectedMarket;
        if (market.isEmpty()) co_return found;
        auto reading = c->communitiesMatching(likePattern(text), market);
        for (const auto& row : co_await std::move(reading)) {
          // The id travels as a qlonglong in the suggestion's value and is read back with
          // toLongLong when the suggestion is picked.
          found.push_back({row.communityName, QVariant::fromValue<qlonglong>(row.communityId)});
        }
        co_return found;
      },
      [weak](std::optional<Suggestion> s) {
        auto c = weak.lock();
        if (!c) return;
        // A suggestion sets the community by id and name; no suggestion means the choice was
        // cleared.
        if (s) c->setExistingCommunity(s->value.toLongLong(), s->name);
        else c->resetExistingCommunity();
      },
      body);
  existing_->setObjectName(QStringLiteral("existingCommunity"));
  column->addWidget(existing_);
  return body;
}

QWidget* CrawlerView::buildCreateBody() {
  const auto [body, column] = captionedBody(QStringLiteral("Community Name"));
  enteredName_ = new QLineEdit(body);
  enteredName_->setObjectName(QStringLiteral("enteredCommunity"));
  enteredName_->setPlaceholderText(QStringLiteral("Enter Community Name"));
  enteredName_->setAccessibleName(QStringLiteral("Community Name"));
  enteredName_->setMaxLength(kNameLimit);
  // Accepts an empty text or one that does not begin with white space: a space typed first is
  // refused, while the space in "Oak Hill" passes.
  enteredName_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^(\\S.*)?$")), enteredName_));
  // textEdited comes from the user's typing alone, so the setText in showChoices does not report
  // the controller's own value back to it.
  connect(enteredName_, &QLineEdit::textEdited, this,
          [this](const QString& text) { controller_->setEnteredCommunityName(text); });
  column->addWidget(enteredName_);
  aliasRow_ = wrapping(new QLabel(body));
  aliasRow_->setObjectName(QStringLiteral("aliasRow"));
  column->addWidget(aliasRow_);
  return body;
}

QWidget* CrawlerView::buildFooter() {
  footer_ = new QWidget;
  footer_->setObjectName(QStringLiteral("crawlerFooter"));
  auto* row = new QHBoxLayout(footer_);
  message_ = new QLabel(footer_);
  message_->setObjectName(QStringLiteral("crawlerMessage"));
  message_->setWordWrap(true);
  submit_ = new BusyButton(QStringLiteral("Submit"), {}, 16, footer_);
  submit_->setObjectName(QStringLiteral("crawlerSubmit"));
  submit_->setAccessibleName(QStringLiteral("Submit"));
  submit_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  submit_->setMinimumWidth(120);
  // The decision's confirm: a community chosen in the alias option hands the keys on to it.
  submit_->setDefault(true);
  row->addWidget(message_, 1);
  // Takes up the free width while the message is hidden, and none of it while the message, with
  // its stretch of 1, is showing.
  row->addStretch(0);
  row->addWidget(submit_, 0, Qt::AlignRight);
  connect(submit_, &QPushButton::clicked, this, [c = controller_] {
    // The lambda captures nothing and gets the controller as an argument, which is copied into the
    // coroutine's frame. The submission can thus outlast both this slot and the view without
    // losing the controller.
    auto run = [](std::shared_ptr<CrawlerController> keep) -> QCoro::Task<> {
      auto submitting = keep->submit();
      co_await std::move(submitting);
    };
    spawn(run(c));
  });
  return footer_;
}

void CrawlerView::fillList() {
  // The list is filled again rather than given another model, so a screen
  // reader hears the rows change.
  const bool ignored = tabs_->currentIndex() == kIgnoredTab;
  const auto& entries = ignored ? controller_->lists().ignored : controller_->lists().pending;
  model_->clear();
  if (entries.empty()) {
    auto* item = new QStandardItem(ignored ? QStringLiteral("No communities have been added\nto the ignored list")
                                           : QStringLiteral("There are no pending communities,\ncheck again later"));
    // Enabled but not selectable, and without an id or chip: markSelectedRows passes it over and
    // the delegate draws it as plain text.
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    item->setForeground(GlobalTheme::theme().disabledColor);
    model_->appendRow(item);
  }
  for (const auto& entry : entries) {
    // The three texts are filled in by one arg call, so a name that happens to contain "%2" or
    // "%3" is not itself replaced.
    auto* item = new QStandardItem(
        QStringLiteral("%1, %2, %3").arg(entry.builderName(), entry.communityName(), marketChipText(entry)));
    item->setData(QVariant::fromValue<qlonglong>(entry.crawlerCommunityId()), kIdRole);
    // The row may cut the names with "…": the tooltip has them whole.
    item->setData(entry.builderName() + u'\n' + entry.communityName(), Qt::ToolTipRole);
    item->setData(marketChipText(entry), CrawlerRowDelegate::chipRole);
    item->setData(entry.builderName(), CrawlerRowDelegate::builderRole);
    item->setData(entry.communityName(), CrawlerRowDelegate::communityRole);
    model_->appendRow(item);
  }
  // The rows are new and none carries the selected mark yet, so the finding under review has to be
  // marked again after each refill.
  markSelectedRows();
}

void CrawlerView::showCounts() {
  // The controller may give no counter for a list; that tab then keeps its title as it is.
  if (const auto* pending = controller_->pendingCount()) showCount(kPendingTab, pending->get());
  if (const auto* ignored = controller_->ignoredCount()) showCount(kIgnoredTab, ignored->get());
}

void CrawlerView::showCount(int tab, int count) { tabs_->setTabText(tab, tabTitle(listName(tab), count)); }

void CrawlerView::markSelectedRows() {
  const auto& config = controller_->selectedCrawlerConfig.get();
  // Stands for no selection. The isValid test below still matters, since an item without an id
  // would otherwise read as 0.
  const qlonglong selected = config ? config->crawlerCommunity.crawlerCommunityId() : -1;
  for (int row = 0; row < model_->rowCount(); ++row) {
    QStandardItem* item = model_->item(row);
    const bool shown = item->data(kIdRole).isValid() && item->data(kIdRole).toLongLong() == selected;
    // Writes just the rows whose mark changes: moving from the second finding to the fifth touches
    // two rows, and the others send no change to the view. A row never marked reads as false.
    if (item->data(CrawlerRowDelegate::selectedRole).toBool() != shown) {
      item->setData(shown, CrawlerRowDelegate::selectedRole);
    }
  }
}

void CrawlerView::showDetail() {
  const auto& config = controller_->selectedCrawlerConfig.get();
  // Asked before the page changes and the footer hides, because hiding a widget that has the focus
  // moves the focus elsewhere and the answer would be lost.
  if (!config) {
    // A decision sent from the detail leaves the keys on the list it came from.
    const bool hadKeys = detail_->isAncestorOf(focusWidget()) || footer_->isAncestorOf(focusWidget());
    // Forgetting the finding makes showFacts fill the markets afresh next time, even if the same
    // finding is chosen again.
    shownFinding_.reset();
    detailStack_->setCurrentWidget(noSelection_);
    refreshFooter();
    if (hadKeys) list_->setFocus(Qt::OtherFocusReason);
    return;
  }
  // The detail is filled before its page is brought up, so the previous finding's facts do not
  // show through.
  showFacts(*config);
  showChoices(*config);
  detailStack_->setCurrentWidget(detailScroll_);
  refreshFooter();
}

void CrawlerView::showFacts(const CrawlerCommunityConfig& config) {
  const CrawlerCommunity& entry = config.crawlerCommunity;
  builderName_->setText(entry.builderName());
  communityName_->setText(entry.communityName());
  const bool oneMarket = entry.marketChoices().size() == 1;
  onlyMarket_->setText(oneMarket ? entry.marketChoices()[0] : QString());
  onlyMarket_->setVisible(oneMarket);
  markets_->setVisible(!oneMarket);
  // The markets are refilled just when another finding is shown. Other changes to the selection,
  // such as a typed letter, also lead here and leave the box's items alone.
  if (shownFinding_ != entry.crawlerCommunityId()) {
    shownFinding_ = entry.crawlerCommunityId();
    // Clearing and filling can change the current text, which would otherwise reach the controller
    // as a market the user never picked.
    const QSignalBlocker quiet(markets_);
    markets_->clear();
    for (const QString& market : entry.marketChoices()) markets_->addItem(market);
  }
  if (markets_->currentText() != config.selectedMarket) {
    const QSignalBlocker quiet(markets_);
    // findText gives -1 for a market not in the box, including an empty one, and that leaves no
    // item current, so the placeholder shows.
    markets_->setCurrentIndex(markets_->findText(config.selectedMarket));
  }
}

// Redraws the four options from the configuration. It runs at every change of the selection, so it
// has to be harmless when repeated, even while the user is typing.
void CrawlerView::showChoices(const CrawlerCommunityConfig& config) {
  for (const ChoicePanel& panel : choices_) {
    const bool available = controller_->optionAvailable(panel.choice);
    const bool chosen = config.selectedChoice == panel.choice;
    panel.title->setText(choiceTitle(panel.choice, config));
    setStyleState(panel.title, "available", available);
    const QString title = plainText(panel.title->text());
    panel.check->setAccessibleName(title);
    panel.check->setChecked(chosen);
    panel.check->setEnabled(available);
    // Open, it shows less; closed, more.
    const QString action = chosen ? QStringLiteral("Collapse") : QStringLiteral("Expand");
    panel.expand->setIcon(expandIcon(chosen ? glyphs::chevronUp : glyphs::chevronDown));
    panel.expand->setAccessibleName(QStringLiteral("%1: %2").arg(action, title));
    panel.expand->setToolTip(action);
    panel.expand->setEnabled(available);
    // The configuration holds a single choice, so at most one body is open at a time.
    panel.body->setVisible(chosen);
  }
  existing_->setChoice(config.existingCommunityName);
  // Matches the search callback, which finds nothing until a market is chosen.
  existing_->setSearchable(!config.selectedMarket.isEmpty());
  // Setting the same text again would throw the cursor to the end in the middle of typing, so the
  // field is written just when it differs.
  if (enteredName_->text() != config.enteredCommunity) enteredName_->setText(config.enteredCommunity);
  aliasRow_->setText(QStringLiteral("Alias: ") + config.crawlerCommunity.communityName());
  // Shown once a name is entered that differs from the one found: for "Oak Hill", entering
  // "Oakhill" shows the row, while "Oak Hill" or an empty field hides it. The comparison minds
  // case, so "oak hill" shows it too.
  aliasRow_->setVisible(!config.enteredCommunity.isEmpty() &&
                        config.enteredCommunity != config.crawlerCommunity.communityName());
}

// Reads everything afresh from the controller, so a change of selection, message or submitting
// state can call it in whatever order they come.
void CrawlerView::refreshFooter() {
  const bool selected = controller_->selectedCrawlerConfig.get().has_value();
  footer_->setVisible(selected);
  message_->setText(controller_->message.get());
  message_->setVisible(!controller_->message.get().isEmpty());
  submit_->setBusy(controller_->isSubmitting.get());
  submit_->setEnabled(controller_->canSubmit());
}

void CrawlerView::bindController() {
  CrawlerController* c = controller_.get();
  c->listState.watch(this, [this](const ListState& state) {
    // The list and counts are filled before the panes come up. States other than ready and failed
    // show the spinner, and a reload that ends in ready fills the list again.
    if (state == ListState::ready) {
      fillList();
      showCounts();
    }
    stack_->setCurrentWidget(state == ListState::ready ? panes_ : state == ListState::failed ? failure_ : loading_);
  });
  c->selectedCrawlerConfig.watch(this, [this](const std::optional<CrawlerCommunityConfig>&) {
    markSelectedRows();
    showDetail();
  });
  c->isSubmitting.watch(this, [this](const bool&) { refreshFooter(); });
  c->message.watch(this, [this](const QString&) { refreshFooter(); });
  if (auto* pending = c->pendingCount()) pending->watch(this, [this](const int& n) { showCount(kPendingTab, n); });
  if (auto* ignored = c->ignoredCount()) ignored->watch(this, [this](const int& n) { showCount(kIgnoredTab, n); });
  // Puts the detail side in step with the controller's present selection, rather than waiting for
  // the first change.
  showDetail();
  stack_->setCurrentWidget(loading_);
  // Like the submission, the load holds its own share of the controller, so closing the page
  // during the read does not free it.
  auto load = [](std::shared_ptr<CrawlerController> keep) -> QCoro::Task<> {
    auto reading = keep->getCrawlerCommunities();
    co_await std::move(reading);
  };
  // Started after the watches are set and the spinner is up, so a state change made at the very
  // start of the load is not missed or painted over.
  spawn(load(controller_));
}

}  // namespace veltrix
