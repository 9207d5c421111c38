/*
 * Builds the builder's page from the controller's state and renews parts of it as that state
 * changes. The constructor sets up header, loading sign and footer, binds the observables and
 * starts the read, whose end calls showBody to put in the cards or the no-data sign. buildInfo
 * then replaces the whole content of the information card when the edit mode, the name field key
 * or the counters' direction changes, while the divisions card is built once. Edits live in the
 * controller, so they outlast these rebuilds.
 */
#include "modules/builder/account_detail_view.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include "core/async.h"
#include "core/failure_log.h"
#include "modules/builder/account_detail_controller.h"
#include "modules/builder/account_division_dialogs.h"
#include "modules/common/admin_parts.h"
#include "modules/common/community_common.h"
#include "modules/common/email_text_field.h"
#include "modules/common/org_common.h"
#include "modules/common/page_controls.h"
#include "modules/community/new_community_dialog.h"
#include "widgets/card_section.h"
#include "widgets/colors.h"
#include "widgets/content_frame.h"
#include "widgets/detail_body.h"
#include "widgets/detail_row.h"
#include "widgets/editable_text_field.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/sticky_header.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"
#include "widgets/watched_list_card.h"

namespace veltrix {

namespace {

// Narrowest information card, in pixels, that still sets the three counters side by side.
constexpr int kCounterRowWidth = 575;
// One fixed width for both counts keeps them in columns from row to row.
constexpr int kCountWidth = 100;

// Reads "Builders / N/A" until the record has been read, and stays so if none is found.
QString headerTitle(const AccountDetailController& c) {
  return QStringLiteral("Builders / ") + (c.account() ? c.account()->accountName : QStringLiteral("N/A"));
}

// A right-aligned count in one of the sheet's text tones ("disabled", "amber", "body").
QLabel* colouredText(const QString& text, const QString& tone, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setStyleState(label, "tone", tone);
  return label;
}

// The lot counts at the right of a community row.
QList<QWidget*> lotCounts(const db::GetCommunitiesForAccountResult& row) {
  const QString disabled = QStringLiteral("disabled");
  // A community without lots gets one label instead of two columns. With 12 lots and none active,
  // the row shows a disabled "0 Active" beside "12 Total".
  if (row.lotCountTotal == 0) return {colouredText(QStringLiteral("0 Lots"), disabled, nullptr)};
  auto* active = colouredText(QString::number(row.lotCountActive) + QStringLiteral(" Active"),
                              row.lotCountActive > 0 ? QStringLiteral("amber") : disabled, nullptr);
  auto* total =
      colouredText(QString::number(row.lotCountTotal) + QStringLiteral(" Total"), QStringLiteral("body"), nullptr);
  active->setFixedWidth(kCountWidth);
  total->setFixedWidth(kCountWidth);
  return {active, total};
}

}  // namespace

AccountDetailView::AccountDetailView(std::shared_ptr<AccountDetailController> controller, QWidget* parent)
    : DetailPage(QStringLiteral("accountDetailView"), parent), controller_(std::move(controller)) {
  // The frame comes first: bindController ends in refreshFooter, which already needs the footer.
  setFrame(buildHeader(), buildBody(), buildFooter());
  bindController();
}

QWidget* AccountDetailView::buildHeader() { return buildDetailHeader(glyphs::builders, headerTitle(*controller_)); }

QWidget* AccountDetailView::buildFooter() {
  AccountDetailController* c = controller_.get();
  // Cancel goes to endEditing, which puts the stored values back. Save starts a coroutine that
  // checks for itself whether saving is allowed.
  return buildEditFooter(
      {.status = controller_->displayDateUpdated(), .onlineOnly = true, .errorLine = true, .gap = -1},
      [c] { c->endEditing(); }, [c] { spawn(c->saveAccount()); });
}

QWidget* AccountDetailView::buildBody() {
  // The loading sign until the builder has been read: the keys a dialog's
  // save sent here wait for the page meanwhile.
  return buildBodyPlace(buildSectionLoading());
}

void AccountDetailView::showBody(bool found) {
  bodyShown_ = found;
  // A missing row and a failed read both end here, as load passes an empty result for either.
  if (!found) {
    showInBody(buildSectionNoData(nullptr));
    return;
  }
  body_ = new DetailBody(bodyPlace());
  body_->setObjectName(QStringLiteral("builderDetailBody"));
  infoHolder_ = new QWidget;
  auto* infoColumn = new QVBoxLayout(infoHolder_);
  infoColumn->setContentsMargins(0, 0, 0, 0);
  AccountDetailController* c = controller_.get();
  editIcon_ = new EditIcon([c] { c->toggleEditing(); });
  editIcon_->setToolTip(QStringLiteral("Edit"));
  editIcon_->setAccessibleName(QStringLiteral("Edit builder information"));
  // A lasting holder: buildInfo swaps the content inside it, so the card, its edit icon and its
  // place in the body stay the same.
  infoBody_ = new QWidget;
  // Constructing the layout with the widget installs it, which is why layout() can be used on the
  // next line.
  new QVBoxLayout(infoBody_);
  infoBody_->layout()->setContentsMargins(0, 0, 0, 0);
  auto* card = new CardSection(infoBody_, QStringLiteral("Builder Information"), editIcon_, nullptr, infoHolder_);
  card->setObjectName(QStringLiteral("builderInfoCard"));
  infoColumn->addWidget(card);
  divisions_ = buildDivisions(nullptr);
  // The shares of 3 and 2 belong with the 3/5 of the page width used below and in applyWidth;
  // change them together.
  body_->setCards({{{infoHolder_}, 3}, {{divisions_}, 2}}, {infoHolder_, divisions_});
  connect(body_, &DetailBody::arranged, this, [this](ResponsiveLayout) {
    // Cards moved to their new column reach Tab's chain anew.
    orderTabStops();
    applyWidth();
  });
  showInBody(body_);
  // Settled before buildInfo, whose counters read it. A width of 0, a page not yet laid out,
  // counts as wide enough.
  counterRow_ = width() == 0 || (body_->isWide() ? width() * 3 / 5 : width()) >= kCounterRowWidth;
  buildInfo();
  applyWidth();
}

// Makes the card's content anew from the controller's present state. It does nothing before
// showBody has made the holder, and can be called any number of times after that.
void AccountDetailView::buildInfo() {
  if (!infoBody_) return;
  editIcon_->setVisible(clientIsOnline());
  if (infoContent_) {
    // The old content is deleted later, as one of its own widgets may still be handling an event.
    // Hidden, it takes no room in the layout, and without its name a lookup finds the new content.
    infoContent_->hide();
    infoContent_->setObjectName(QString());
    infoContent_->deleteLater();
  }
  auto* content = new QWidget(infoBody_);
  content->setObjectName(QStringLiteral("builderInfoContent"));
  infoBody_->layout()->addWidget(content);
  infoContent_ = content;
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(8, 8, 8, 8);
  AccountDetailController* c = controller_.get();
  // Read once for the whole build; a later change of mode brings a new build through
  // bindController.
  const bool editing = c->editing.get();

  const QString nameLabel = QStringLiteral("Builder Name");
  // Starts from the edited name, not the stored one, so a rebuild during editing, such as one
  // after a resize, keeps what was typed. The second callback can call saveAccount freely, since
  // that returns at once unless saving is enabled.
  auto* name = new EditableTextField(
      c->editedName, QString(), 0, editing, [c](const QString& text) { c->onAccountNameChanged(text); },
      [c](const QString&) { spawn(c->saveAccount()); });
  name->setObjectName(QStringLiteral("builderNameField"));
  name->lineEdit()->setAccessibleName(nameLabel);
  auto* nameItem = new DetailItem(nameLabel, name, c->nameChanged.get());
  nameItem->setObjectName(nameLabel);
  // The item is made with the mark's present value, and the watch carries later changes to it
  // without a rebuild.
  c->nameChanged.watch(nameItem, [nameItem](const bool& d) { nameItem->setDirty(d); });
  rows->addWidget(nameItem);
  rows->addSpacing(16);
  rows->addWidget(cardDivider(content));
  rows->addSpacing(16);

  // In view mode the row appears just for a builder with a master; in edit mode it is there even
  // when empty, so that one can be chosen.
  if (c->editingOrNotEmpty(c->selectedAccountMaster.get())) {
    const QString label = QStringLiteral("National Builder");
    auto* item = new DetailItem(label, buildNationalBuilder(content), c->accountMasterChanged.get());
    item->setObjectName(label);
    c->accountMasterChanged.watch(item, [item](const bool& d) { item->setDirty(d); });
    rows->addWidget(item);
  }
  const auto& record = c->account();
  auto* market = new ElidingLabel(record ? record->marketName : QStringLiteral("N/A"), content);
  market->setObjectName(QStringLiteral("marketValue"));
  rows->addWidget(new DetailItem(QStringLiteral("Market"), market));
  rows->addSpacing(16);

  // External users do not get this row. Others see it in edit mode or when there are recipients,
  // and a user who may not change them gets the field read-only even while editing.
  if (!userIsExternal() && (editing || !c->emailList.get().isEmpty())) {
    const QString label = QStringLiteral("Note Email Recipients");
    auto* field = new EmailTextField(c->emailController, &validateEmailAddress,
                                     editing && AccountDetailController::canEditEmails(), content);
    auto* item = new DetailItem(label, field, c->emailsChanged.get());
    item->setObjectName(label);
    c->emailsChanged.watch(item, [item](const bool& d) { item->setDirty(d); });
    rows->addWidget(item);
  }
  rows->addWidget(cardDivider(content));
  rows->addSpacing(32);
  rows->addWidget(buildCounters(content));
  rows->addSpacing(16);
  rows->addWidget(buildCommunities(content));
  rows->addStretch(1);
  // Shown now rather than on the layout's next turn: the page's first
  // control is here, and the keys go in as the page opens.
  content->show();
  // Made after the divisions beside it: Tab would reach them first.
  orderTabStops();
}

// View mode gives a chip with the name, edit mode a search field.
QWidget* AccountDetailView::buildNationalBuilder(QWidget* parent) {
  AccountDetailController* c = controller_.get();
  if (!c->editing.get()) {
    const auto master = c->selectedAccountMaster.get();
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch after the chip keeps it at the left at its own size.
    if (master) row->addWidget(compactChip(master->name, box));
    row->addStretch(1);
    return box;
  }
  // A choice takes a round trip: it goes to onSelectedAccountMasterChanged, which sets
  // selectedAccountMaster, and the watch below then shows it in the field.
  auto* field = idNameChooser<AccountDetailController>(
      QStringLiteral("builders"), QStringLiteral("Search for a national builder..."), glyphs::builders, controller_,
      &AccountDetailController::searchAccountMasters,
      [](AccountDetailController& kept, std::optional<IdName> chosen) { kept.onSelectedAccountMasterChanged(chosen); },
      parent);
  field->setObjectName(QStringLiteral("nationalBuilderField"));
  field->lineEdit()->setAccessibleName(QStringLiteral("National Builder"));
  const auto show = [field](const std::optional<IdName>& chosen) {
    field->setChoice(chosen ? std::optional<QString>(chosen->name) : std::nullopt);
  };
  // Called once by hand for the present choice, then left to the watch for later ones.
  show(c->selectedAccountMaster.get());
  c->selectedAccountMaster.watch(field, show);
  return field;
}

QWidget* AccountDetailView::buildCounters(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("countersRow"));
  AccountDetailController* c = controller_.get();
  const auto& record = c->account();
  // The outer lambda may capture by reference because it is used within this function. The click
  // handler outlives it and so copies the pointer and the flag.
  const auto counter = [&](const QString& title, const QString& count, bool showCompleted, const char* name) {
    auto* button = new CounterButton(
        title, count, [c, showCompleted] { c->navigateToLotGridForAccount(showCompleted); }, box);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(title);
    // With the width hint ignored and equal stretch below, the three buttons share a row evenly
    // however long their titles are.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
  };
  // Without a record the communities show "-", while the lot counts show 0.
  auto* communities =
      counter(QStringLiteral("Communities"), record ? QString::number(record->communityCount) : QStringLiteral("-"),
              false, "communitiesButton");
  auto* active = counter(QStringLiteral("Active Lots"), QString::number(record ? record->lotCountActive : 0), false,
                         "activeLotsButton");
  // The one counter that passes true, so the lot grid opens with completed lots shown.
  auto* total = counter(QStringLiteral("Total Lots"), QString::number(record ? record->lotCountTotal : 0), true,
                        "totalLotsButton");
  // The direction is fixed for the life of this content; applyWidth asks for a rebuild when it has
  // to change.
  auto* layout = new QBoxLayout(counterRow_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(counterRow_ ? 24 : 16);
  for (QWidget* w : {static_cast<QWidget*>(communities), static_cast<QWidget*>(active), static_cast<QWidget*>(total)}) {
    layout->addWidget(w, 1);
  }
  return box;
}

QWidget* AccountDetailView::buildCommunities(QWidget* parent) {
  auto* create = addButton(QStringLiteral("New Community"));
  create->setObjectName(QStringLiteral("newCommunityButton"));
  auto* card = new WatchedListCard(QStringLiteral("Communities"), create, glyphs::warning,
                                   QStringLiteral("No related communities found for this builder."), parent);
  card->setObjectName(QStringLiteral("builderCommunitiesCard"));
  // A long list keeps its header, with its New Community button, in view.
  keepHeaderInView(card->card()->header());
  AccountDetailController* c = controller_.get();
  connect(create, &QPushButton::clicked, card, [c] { spawn(openNewCommunityDialog(c->newCommunityDialog())); });
  // Shared by the list callback, which refills it, and the click handler, which looks up the row's
  // community in it. Both outlive this function, so a local vector would not do.
  auto rows = std::make_shared<std::vector<db::GetCommunitiesForAccountResult>>();
  card->watch<db::GetCommunitiesForAccountResult>(
      c->watchCommunitiesForAccount(), [card, rows](const std::vector<db::GetCommunitiesForAccountResult>& list) {
        *rows = list;
        // Each delivery replaces all the rows, which keeps row numbers equal to positions in the
        // shared list.
        card->clearRows();
        for (const auto& community : list) {
          card->addRow(listRow(glyphs::communities, community.communityName, lotCounts(community)),
                       community.communityName);
        }
      });
  card->list()->setCursor(Qt::PointingHandCursor);
  connect(card, &WatchedListCard::rowActivated, card, [rows](int index) {
    // An index outside the latest list is ignored rather than used for a read past its end.
    if (index < 0 || index >= static_cast<int>(rows->size())) return;
    pushRoute(QStringLiteral("/community/detail"),
              QVariant::fromValue<qlonglong>((*rows)[static_cast<std::size_t>(index)].communityId));
  });
  return card;
}

// Called once from showBody, so this list and its watch carry on through rebuilds of the
// information card.
QWidget* AccountDetailView::buildDivisions(QWidget* parent) {
  auto* add = addButton(QStringLiteral("Add Division"));
  add->setObjectName(QStringLiteral("addDivisionButton"));
  auto* card = new WatchedListCard(QStringLiteral("Divisions"), add, glyphs::divisions,
                                   QStringLiteral("There are no divisions associated with this builder."), parent);
  card->setObjectName(QStringLiteral("builderDivisionsCard"));
  AccountDetailController* c = controller_.get();
  connect(add, &QPushButton::clicked, card, [c] {
    // The record is looked up at the click, so the dialog gets the builder as last read or saved,
    // not as it was when the card was built.
    if (const auto& record = c->account()) spawn(openAddDivisionDialog(c->addDivisionDialog(*record)));
  });
  card->watch<db::DivisionAccountConfigExpanded>(
      c->getDivisionsForAccountStream(), [card, c](const std::vector<db::DivisionAccountConfigExpanded>& links) {
        card->clearRows();
        for (const auto& link : links) {
          auto* remove = removeRowButton(QStringLiteral("Remove division %1").arg(link.divisionName));
          // The link is captured by value: the list it comes from belongs to the callback's
          // caller, and the click comes later.
          QObject::connect(remove, &QToolButton::clicked, card,
                           [c, link] { spawn(openDeleteAssignmentDialog(c->removeDivisionDialog(link))); });
          card->addRow(listRow(glyphs::divisions, link.divisionName, {remove}), link.divisionName);
        }
      });
  // The row number is unused; each row opens the same divisions page.
  connect(card, &WatchedListCard::rowActivated, card, [](int) { pushRoute(QStringLiteral("/division")); });
  return card;
}

// Sends the whole edit state each time, whichever part changed, so the observables' watches can
// share it.
void AccountDetailView::refreshFooter() {
  AccountDetailController* c = controller_.get();
  footer()->setStatus(c->displayDateUpdated());
  showEditState({.editing = c->editing.get(),
                 .saving = c->saving.get(),
                 .canSave = c->saveEnabled.get(),
                 .error = c->errorText.get()});
}

// Null until showBody has made the icon.
QWidget* AccountDetailView::editHome() const { return editIcon_; }

void AccountDetailView::applyWidth() {
  if (!body_) return;
  // Integer arithmetic on a wide body: a page of 959 gives 575 and a row, one of 958 gives 574 and
  // a column.
  const int infoWidth = body_->isWide() ? width() * 3 / 5 : width();
  const bool row = infoWidth >= kCounterRowWidth;
  if (row != counterRow_) {
    // Stored at once, so further resizes on the same side of the limit queue no more rebuilds. The
    // rebuild itself waits for the event loop, because this runs inside a resize event or the
    // body's own signal.
    counterRow_ = row;
    QTimer::singleShot(0, this, [this] { buildInfo(); });
  }
}

void AccountDetailView::resizeEvent(QResizeEvent* event) {
  DetailPage::resizeEvent(event);
  applyWidth();
}

void AccountDetailView::bindController() {
  AccountDetailController* c = controller_.get();
  // Takes any value type, as the observables below hold both bools and a string.
  const auto footer = [this](const auto&) { refreshFooter(); };
  c->editing.watch(this, footer);
  c->saving.watch(this, footer);
  c->saveEnabled.watch(this, footer);
  c->errorText.watch(this, footer);
  const auto rebuild = [this] {
    // The change often comes from a widget inside the content to be replaced, so the rebuild waits
    // until its handler has returned. With this as the timer's context, a page closed meanwhile
    // gets no call.
    if (bodyShown_) QTimer::singleShot(0, this, [this] { buildInfo(); });
  };
  c->editing.watch(this, [rebuild](const bool&) { rebuild(); });
  c->nameFieldKey.watch(this, [rebuild](const int&) { rebuild(); });
  // The cards need no rebuild here: after a first read showBody builds them, and after a save
  // endEditing changes the name field key.
  c->dataRevision.watch(this, [this](const int&) {
    header()->setTitle(headerTitle(*controller_));
    refreshFooter();
  });
  // The recipient row comes and goes with an empty list in view mode.
  c->emailList.watch(this, [this, rebuild](const QStringList&) {
    // In edit mode a rebuild would replace the very field the user is typing in.
    if (!controller_->editing.get()) rebuild();
  });
  onlineFlag().watch(this, [this](const bool& isOnline) {
    // The connection can change before the cards, and with them the icon, exist.
    if (editIcon_) editIcon_->setVisible(isOnline);
  });
  refreshFooter();
  // The record is read each time the page is built.
  const auto load = [](std::shared_ptr<AccountDetailController> kept,
                       QPointer<AccountDetailView> view) -> QCoro::Task<> {
    // The lambda captures nothing, because the lambda object ends with bindController while the
    // coroutine may still be waiting. Its parameters are kept in the coroutine's own frame.
    std::optional<db::AccountExpanded> found;
    try {
      auto reading = kept->getAccountData();
      found = co_await std::move(reading);
    } catch (const std::exception& e) {
      // A failed read is logged and leaves found empty, so the page leaves its loading sign for
      // the no-data one.
      logFailure(logOrgPages, "Builder could not be read", std::current_exception());
    }
    // The page may have closed during the read; the QPointer is null then.
    if (view) view->showBody(found.has_value());
  };
  spawn(load(controller_, QPointer<AccountDetailView>(this)));
}

}  // namespace veltrix
