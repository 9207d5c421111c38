#include "modules/crawlers/crawler_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/async.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "modules/crawlers/crawler_controller.h"
#include "modules/crawlers/crawler_row_delegate.h"
#include "widgets/card_section.h"
#include "widgets/content_frame.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/search_choose_field.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kNameLimit = 100;

QLabel* hint(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setObjectName(QStringLiteral("secondaryText"));
  return label;
}

QString tabTitle(const QString& name, int count) {
  return count == 0 ? name : QStringLiteral("%1  (%2)").arg(name).arg(count);
}

}  // namespace

CrawlerView::CrawlerView(QWidget* parent) : QWidget(parent), controller_(std::make_shared<CrawlerController>()) {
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
  failure_ = new QLabel(QStringLiteral("There was a problem fetching communities. Try again later."), stack_);
  static_cast<QLabel*>(failure_)->setAlignment(Qt::AlignCenter);
  panes_ = new QWidget(stack_);
  auto* row = new QHBoxLayout(panes_);
  row->setContentsMargins(8, 8, 8, 8);
  row->addWidget(buildListCard(), 1);
  row->addWidget(buildDetailCard(), 2);
  stack_->addWidget(loading_);
  stack_->addWidget(failure_);
  stack_->addWidget(panes_);
  return stack_;
}

QWidget* CrawlerView::buildListCard() {
  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("crawlerTabs"));
  const auto makeList = [this](const QString& name, QStandardItemModel*& model) {
    auto* list = new QListView(tabs_);
    list->setObjectName(name);
    list->setAccessibleName(name);
    model = new QStandardItemModel(list);
    list->setModel(model);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The finding under review is drawn selected, whatever the list's own selection.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setItemDelegate(new CrawlerRowDelegate(list));
    keepItemFocusWithView(list);
    connect(list, &QListView::clicked, this, [this](const QModelIndex& index) {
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
    connect(list, &QListView::activated, list, [list](const QModelIndex& index) { Q_EMIT list->clicked(index); });
    return list;
  };
  pendingList_ = makeList(QStringLiteral("Pending"), pendingModel_);
  ignoredList_ = makeList(QStringLiteral("Ignored"), ignoredModel_);
  tabs_->addTab(pendingList_, QStringLiteral("Pending"));
  tabs_->addTab(ignoredList_, QStringLiteral("Ignored"));
  keepTabFocusWithBar(tabs_->tabBar());
  auto* card = new CardSection(tabs_, QStringLiteral("Communities"));
  card->setObjectName(QStringLiteral("crawlerListCard"));
  return card;
}

QWidget* CrawlerView::buildDetailCard() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  detailHolder_ = new QWidget(body);
  new QVBoxLayout(detailHolder_);
  column->addWidget(detailHolder_, 1);
  footer_ = new QWidget(body);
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
  row->addWidget(message_, 1);
  row->addStretch(0);
  row->addWidget(submit_, 0, Qt::AlignRight);
  connect(submit_, &QPushButton::clicked, this, [c = controller_] {
    auto run = [](std::shared_ptr<CrawlerController> keep) -> QCoro::Task<> {
      auto submitting = keep->submit();
      co_await std::move(submitting);
    };
    spawn(run(c));
  });
  column->addWidget(footer_);
  auto* card = new CardSection(body, QStringLiteral("Community Details"));
  card->setObjectName(QStringLiteral("crawlerDetailCard"));
  return card;
}

void CrawlerView::fillLists() {
  const auto fill = [](QStandardItemModel* model, const std::vector<CrawlerCommunity>& entries, bool ignored) {
    model->clear();
    if (entries.empty()) {
      auto* item = new QStandardItem(ignored ? QStringLiteral("No communities have been added\nto the ignored list")
                                             : QStringLiteral("There are no pending communities,\ncheck again later"));
      item->setFlags(Qt::ItemIsEnabled);
      item->setTextAlignment(Qt::AlignCenter);
      item->setForeground(GlobalTheme::theme().disabledColor);
      model->appendRow(item);
      return;
    }
    for (const auto& entry : entries) {
      auto* item = new QStandardItem(
          QStringLiteral("%1, %2, %3").arg(entry.builderName(), entry.communityName(), marketChipText(entry)));
      item->setData(QVariant::fromValue<qlonglong>(entry.crawlerCommunityId()), kIdRole);
      item->setData(marketChipText(entry), CrawlerRowDelegate::chipRole);
      item->setData(entry.builderName(), CrawlerRowDelegate::builderRole);
      item->setData(entry.communityName(), CrawlerRowDelegate::communityRole);
      model->appendRow(item);
    }
  };
  fill(pendingModel_, controller_->lists().pending, false);
  fill(ignoredModel_, controller_->lists().ignored, true);
  markSelectedRows();
  if (const auto* pending = controller_->pendingCount()) {
    tabs_->setTabText(0, tabTitle(QStringLiteral("Pending"), pending->get()));
  }
  if (const auto* ignored = controller_->ignoredCount()) {
    tabs_->setTabText(1, tabTitle(QStringLiteral("Ignored"), ignored->get()));
  }
}

void CrawlerView::markSelectedRows() {
  const auto& config = controller_->selectedCrawlerConfig.get();
  const qlonglong selected = config ? config->crawlerCommunity.crawlerCommunityId() : -1;
  for (QStandardItemModel* model : {pendingModel_, ignoredModel_}) {
    for (int row = 0; row < model->rowCount(); ++row) {
      QStandardItem* item = model->item(row);
      const bool shown = item->data(kIdRole).isValid() && item->data(kIdRole).toLongLong() == selected;
      if (item->data(CrawlerRowDelegate::selectedRole).toBool() != shown) {
        item->setData(shown, CrawlerRowDelegate::selectedRole);
      }
    }
  }
}

void CrawlerView::rebuildDetail() {
  const auto& config = controller_->selectedCrawlerConfig.get();
  // Typing a new name keeps the pane; any other change builds it again.
  const QString key = config ? QStringLiteral("%1|%2|%3|%4")
                                   .arg(config->crawlerCommunity.crawlerCommunityId())
                                   .arg(static_cast<int>(config->selectedChoice))
                                   .arg(config->selectedMarket)
                                   .arg(config->existingCommunityId.value_or(-1))
                             : QString();
  if (detail_ && key == detailKey_) {
    if (auto* title = detail_->findChild<QLabel*>(QStringLiteral("createTitle"))) {
      title->setText(config ? newCommunityTitle(*config) : QString());
    }
    if (auto* name = detail_->findChild<QLineEdit*>(QStringLiteral("enteredCommunity"));
        name && config && name->text() != config->enteredCommunity) {
      name->setText(config->enteredCommunity);
    }
    if (auto* alias = detail_->findChild<QWidget*>(QStringLiteral("aliasRow"))) {
      alias->setVisible(config && !config->enteredCommunity.isEmpty() &&
                        config->enteredCommunity != config->crawlerCommunity.communityName());
    }
    refreshFooter();
    return;
  }
  detailKey_ = key;
  // Deleted later: the control that caused the change may still be in its signal.
  if (detail_) {
    detail_->hide();
    detail_->setObjectName(QString());
    detail_->deleteLater();
  }
  auto* pane = new QWidget(detailHolder_);
  pane->setObjectName(QStringLiteral("crawlerDetail"));
  detailHolder_->layout()->addWidget(pane);
  detail_ = pane;
  auto* column = new QVBoxLayout(pane);
  if (!config) {
    column->addWidget(buildSectionEmpty(pane, glyphs::crawlers, QStringLiteral("No community is selected.")));
    refreshFooter();
    return;
  }
  const CrawlerCommunity& entry = config->crawlerCommunity;
  auto* facts = new QGridLayout;
  facts->addWidget(new QLabel(QStringLiteral("Builder Name"), pane), 0, 0);
  facts->addWidget(new QLabel(entry.builderName(), pane), 0, 1);
  facts->addWidget(new QLabel(QStringLiteral("Community Name"), pane), 1, 0);
  facts->addWidget(new QLabel(entry.communityName(), pane), 1, 1);
  facts->addWidget(new QLabel(QStringLiteral("Market"), pane), 2, 0);
  if (entry.marketChoices().size() == 1) {
    facts->addWidget(new QLabel(entry.marketChoices()[0], pane), 2, 1);
  } else {
    auto* markets = new QComboBox(pane);
    markets->setObjectName(QStringLiteral("marketChoice"));
    markets->setAccessibleName(QStringLiteral("Market"));
    markets->setFixedWidth(200);
    markets->setPlaceholderText(QStringLiteral("Select a market"));
    for (const QString& market : entry.marketChoices()) markets->addItem(market);
    markets->setCurrentIndex(markets->findText(config->selectedMarket));
    connect(markets, &QComboBox::currentTextChanged, pane,
            [c = controller_](const QString& market) { c->setSelectedMarket(market); });
    facts->addWidget(markets, 2, 1, Qt::AlignLeft);
  }
  column->addLayout(facts);

  const auto panel = [&](CrawlerChoice choice, const QString& titleHtml, QWidget* body, const QString& name) {
    auto* box = new QWidget(pane);
    box->setObjectName(name);
    auto* boxColumn = new QVBoxLayout(box);
    auto* headerRow = new QHBoxLayout;
    auto* check = new QCheckBox(box);
    check->setObjectName(name + QStringLiteral("Check"));
    check->setChecked(config->selectedChoice == choice);
    const bool available = controller_->optionAvailable(choice);
    check->setEnabled(available);
    auto* title = new QLabel(titleHtml, box);
    title->setTextFormat(Qt::RichText);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("crawlerChoiceTitle"));
    title->setProperty("available", available);
    check->setAccessibleName(title->text().remove(QRegularExpression(QStringLiteral("<[^>]*>"))));
    connect(check, &QCheckBox::clicked, box, [c = controller_, choice] { c->setChoice(choice); });
    headerRow->addWidget(check);
    headerRow->addWidget(title, 1);
    boxColumn->addLayout(headerRow);
    if (body) {
      body->setParent(box);
      body->setVisible(config->selectedChoice == choice);
      boxColumn->addWidget(body);
    }
    column->addWidget(box);
    return title;
  };
  const QString found = entry.communityName().toHtmlEscaped();

  // Alias: the existing community to add the finding to.
  auto* aliasBody = new QWidget;
  auto* aliasColumn = new QVBoxLayout(aliasBody);
  aliasColumn->addWidget(new QLabel(QStringLiteral("Select Community"), aliasBody));
  const QString market = config->selectedMarket;
  std::weak_ptr<CrawlerController> weak = controller_;
  auto* existing = new SearchChooseField(
      QStringLiteral("communities"), QStringLiteral("Search for community"), glyphs::communities,
      [market, weak](QString text) -> QCoro::Task<std::vector<Suggestion>> {
        std::vector<Suggestion> found;
        auto c = weak.lock();
        if (market.isEmpty() || !c) co_return found;
        auto reading = c->communitiesMatching(likePattern(text), market);
        for (const auto& row : co_await std::move(reading)) {
          found.push_back({row.communityName, QVariant::fromValue<qlonglong>(row.communityId)});
        }
        co_return found;
      },
      [weak](std::optional<Suggestion> s) {
        auto c = weak.lock();
        if (!c) return;
        if (s) c->setExistingCommunity(s->value.toLongLong(), s->name);
        else c->resetExistingCommunity();
      },
      aliasBody);
  existing->setObjectName(QStringLiteral("existingCommunity"));
  existing->setChoice(config->existingCommunityName);
  existing->setSearchable(!market.isEmpty());
  aliasColumn->addWidget(existing);
  panel(CrawlerChoice::alias, QStringLiteral("Add <b>%1</b> as an alias to an existing community.").arg(found),
        aliasBody, QStringLiteral("aliasOption"));

  // Create: the new community's name, the finding's name as alias when they differ.
  auto* createBody = new QWidget;
  auto* createColumn = new QVBoxLayout(createBody);
  createColumn->addWidget(new QLabel(QStringLiteral("Community Name"), createBody));
  auto* name = new QLineEdit(config->enteredCommunity, createBody);
  name->setObjectName(QStringLiteral("enteredCommunity"));
  name->setPlaceholderText(QStringLiteral("Enter Community Name"));
  name->setAccessibleName(QStringLiteral("Community Name"));
  name->setMaxLength(kNameLimit);
  name->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^(\\S.*)?$")), name));
  connect(name, &QLineEdit::textEdited, createBody, [weak](const QString& text) {
    if (auto c = weak.lock()) c->setEnteredCommunityName(text);
  });
  createColumn->addWidget(name);
  auto* aliasRow = new QLabel(QStringLiteral("Alias: ") + entry.communityName(), createBody);
  aliasRow->setObjectName(QStringLiteral("aliasRow"));
  aliasRow->setVisible(!config->enteredCommunity.isEmpty() && config->enteredCommunity != entry.communityName());
  createColumn->addWidget(aliasRow);
  auto* createTitle =
      panel(CrawlerChoice::create, newCommunityTitle(*config), createBody, QStringLiteral("createOption"));
  createTitle->setObjectName(QStringLiteral("createTitle"));

  panel(CrawlerChoice::ignore, QStringLiteral("Ignore the community named <b>%1</b>.").arg(found),
        hint(QStringLiteral("Ignore the current community."), nullptr), QStringLiteral("ignoreOption"));
  panel(CrawlerChoice::remove, QStringLiteral("Delete the pending crawler community <b>%1</b>.").arg(found),
        hint(QStringLiteral("Delete the current pending crawler community."), nullptr), QStringLiteral("deleteOption"));
  column->addStretch(1);
  refreshFooter();
}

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
    if (state == ListState::ready) fillLists();
    stack_->setCurrentWidget(state == ListState::ready ? panes_ : state == ListState::failed ? failure_ : loading_);
  });
  c->selectedCrawlerConfig.watch(this, [this](const std::optional<CrawlerCommunityConfig>&) {
    markSelectedRows();
    rebuildDetail();
  });
  c->isSubmitting.watch(this, [this](const bool&) { refreshFooter(); });
  c->message.watch(this, [this](const QString&) { refreshFooter(); });
  if (auto* pending = c->pendingCount()) {
    pending->watch(this, [this](const int& n) { tabs_->setTabText(0, tabTitle(QStringLiteral("Pending"), n)); });
  }
  if (auto* ignored = c->ignoredCount()) {
    ignored->watch(this, [this](const int& n) { tabs_->setTabText(1, tabTitle(QStringLiteral("Ignored"), n)); });
  }
  rebuildDetail();
  stack_->setCurrentWidget(loading_);
  auto load = [](std::shared_ptr<CrawlerController> keep) -> QCoro::Task<> {
    auto reading = keep->getCrawlerCommunities();
    co_await std::move(reading);
  };
  spawn(load(controller_));
}

}  // namespace veltrix
