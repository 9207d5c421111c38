/*
 * Runs the page of one community. The constructor frames a loading placeholder, attaches the
 * watches and starts the read; when the read ends, showBody swaps the placeholder for the cards or
 * a no-data notice. Typed text, chip toggles and button presses go to the controller, and its
 * observables come back either as small refreshes of the footer, title and delete buttons or as a
 * new build of the information card. After the first build those rebuilds are queued to the event
 * loop, and each reads the controller's state when it runs, so several queued in a row end in the
 * same card.
 */
#include "modules/community/community_detail_view.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "core/async.h"
#include "core/failure_log.h"
#include "database/enum_converters.h"
#include "helpers/helpers.h"
#include "model/product_type.h"
#include "modules/common/admin_parts.h"
#include "modules/common/app_state.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "modules/community/account_section.h"
#include "modules/community/alias_section.h"
#include "modules/community/assignment_section.h"
#include "modules/community/community_detail_controller.h"
#include "modules/community/delete_community_dialog.h"
#include "modules/community/lot_create_dialog.h"
#include "widgets/card_section.h"
#include "widgets/colors.h"
#include "widgets/content_frame.h"
#include "widgets/detail_body.h"
#include "widgets/detail_row.h"
#include "widgets/editable_text_field.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
#include "widgets/watched_list_card.h"

namespace veltrix {

namespace {

// Narrowest information card, in pixels, that keeps both counters and both new-lot buttons on one
// row; the test is inclusive, so 500 fits and 499 does not.
constexpr int kCounterRowWidth = 500;

}  // namespace

// The share is declared before the reference and so is initialised first, which lets the reference
// bind to what it holds. The frame must exist before bindController, which uses the header and
// footer.
CommunityDetailView::CommunityDetailView(std::shared_ptr<CommunityDetailController> controller, QWidget* parent)
    : DetailPage(QStringLiteral("communityDetailView"), parent),
      controllerShare_(std::move(controller)),
      controller_(*controllerShare_) {
  setFrame(buildHeader(), buildBody(), buildFooter());
  bindController();
}

QWidget* CommunityDetailView::buildHeader() {
  auto* trash = new QToolButton;
  trash->setObjectName(QStringLiteral("deleteCommunityButton"));
  setGlyphIcon(trash, glyphs::trash, lookColors::icon, 20);
  trash->setToolTip(QStringLiteral("Delete Community"));
  trash->setAccessibleName(QStringLiteral("Delete Community"));
  trash->setAutoRaise(true);
  markDestructive(trash);
  connect(trash, &QToolButton::clicked, this, [this] { spawn(openDeleteCommunityDialog(controller_.deleteDialog())); });
  // Hidden until refreshDeleteControls has a community to judge by.
  trash->hide();
  delete_ = trash;
  return buildDetailHeader(glyphs::communities, controller_.headerName.get(), trash);
}

QWidget* CommunityDetailView::buildFooter() {
  return buildEditFooter(
      {.status = controller_.displayDateUpdated(), .gap = -1}, [this] { controller_.endEditing(); },
      [this] {
        // The save runs on the controller passed to the callback and touches nothing of the view,
        // so it does not depend on the page staying open.
        spawnKept(keptController(controller_, communityTag(controller_.communityId)),
                  [](CommunityDetailController& c) { return c.saveCommunity(); });
      });
}

QWidget* CommunityDetailView::buildBody() { return buildBodyPlace(buildSectionLoading()); }

// Called once the read ends. Without a community, body_, infoHolder_ and smallDelete_ stay null
// and bodyShown_ stays false, which is what the guards in the other methods test before they touch
// the cards.
void CommunityDetailView::showBody(bool found) {
  bodyShown_ = found;
  if (!found) {
    showInBody(buildSectionNoData(nullptr));
    return;
  }
  auto* body = new DetailBody(bodyPlace());
  body->setObjectName(QStringLiteral("communityDetailBody"));
  body_ = body;

  infoHolder_ = new QWidget;
  auto* infoColumn = new QVBoxLayout(infoHolder_);
  infoColumn->setContentsMargins(0, 0, 0, 0);
  auto* editIcon = new EditIcon([this] { controller_.toggleEditing(); });
  editIcon->setToolTip(QStringLiteral("Edit"));
  editIcon->setAccessibleName(QStringLiteral("Edit community information"));
  editIcon_ = editIcon;
  auto* infoBody = new QWidget;
  // Gives the card body its layout now, because buildInfo adds each new content widget through
  // container->layout().
  new QVBoxLayout(infoBody);
  infoBody_ = infoBody;
  auto* card = new CardSection(infoBody, QStringLiteral("Community Information"), editIcon, nullptr, infoHolder_);
  card->setObjectName(QStringLiteral("infoCard"));
  infoColumn->addWidget(card);

  QList<QWidget*> sideCards{buildAccountSection(controller_, nullptr)};
  // External users get no assignments card; the list then holds only the accounts and aliases
  // cards, and the reading order follows it.
  if (!userIsExternal()) sideCards.append(buildAssignmentSection(controller_, nullptr));
  sideCards.append(buildAliasSection(controller_, nullptr));
  auto* smallDelete = new QPushButton(glyphIcon(glyphs::warning, Qt::white, 16), QStringLiteral("Delete Community"));
  smallDelete->setObjectName(QStringLiteral("deleteCommunityWideButton"));
  markDestructive(smallDelete);
  connect(smallDelete, &QPushButton::clicked, this,
          [this] { spawn(openDeleteCommunityDialog(controller_.deleteDialog())); });
  smallDelete->hide();
  smallDelete_ = smallDelete;
  // Narrow windows list the same cards in reading order, then the delete button of small screens.
  readingOrder_ = QList<QWidget*>{infoHolder_} + sideCards + QList<QWidget*>{smallDelete};
  // The delete button is only in the reading order, not in the two columns. countersFitOneRow
  // halves the page width to match these two columns, so a change of their shares must be made
  // there too.
  body->setCards({{{infoHolder_}, 1}, {sideCards, 1}}, readingOrder_);
  // Connected before the body is put in place, so an arrangement announced during that step is not
  // missed. Switching between wide and narrow changes the card's width, even when the page's own
  // width barely moves.
  connect(body, &DetailBody::arranged, this, [this](ResponsiveLayout) {
    applyWidth();
    orderTabStops();
  });
  showInBody(body);

  // Cleared so that buildInfo treats this as a first build and has no earlier content to retire.
  infoContent_ = nullptr;
  buildInfo();
  refreshDeleteControls();
}

// Replaces the whole content of the information card. Fields start from the controller's edited
// values, not the stored ones, so a rebuild in the middle of an edit, such as one caused by a
// resize, keeps what was typed and its change marks.
void CommunityDetailView::buildInfo() {
  if (!infoHolder_) return;
  editIcon_->setVisible(clientIsOnline());
  QWidget* container = infoBody_;
  if (!container) return;
  // The old content lives on until the event loop deletes it. Hiding it frees its place in the
  // layout and clearing its name leaves "infoContent" to the new widget alone.
  if (infoContent_) {
    infoContent_->hide();
    infoContent_->setObjectName(QString());
    infoContent_->deleteLater();
  }
  auto* content = new QWidget(container);
  content->setObjectName(QStringLiteral("infoContent"));
  container->layout()->addWidget(content);
  infoContent_ = content;
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(8, 8, 8, 8);
  const bool editing = controller_.isEditing.get();
  CommunityDetailController* c = &controller_;

  // Captures by reference because it is only called within this build. The callbacks it hands to
  // the field outlive the build, so they copy the controller pointer and the member pointer
  // instead.
  const auto textRow = [&](const QString& label, const std::optional<QString>& value, Observable<bool>& dirty,
                           void (CommunityDetailController::*changed)(const QString&), bool always) {
    if (!always && !controller_.editingOrNotEmpty(value)) return;
    auto* field = new EditableTextField(
        value.value_or(QString()), label, 0, editing, [c, changed](const QString& text) { (c->*changed)(text); },
        [c](const QString&) {
          // The submitted text is ignored: saveCommunity takes none and works from what the change
          // callback has already reported.
          spawnKept(keptController(*c, communityTag(c->communityId)),
                    [](CommunityDetailController& kept) { return kept.saveCommunity(); });
        });
    field->lineEdit()->setAccessibleName(label);
    auto* item = new DetailItem(label, field, dirty.get());
    item->setObjectName(label);
    // Updates the mark in place, so typing does not rebuild the card and lose the cursor. The row
    // itself is passed as the watcher, since the callback uses it.
    dirty.watch(item, [item](const bool& d) { item->setDirty(d); });
    rows->addWidget(item);
  };
  textRow(QStringLiteral("Community Name"), controller_.editedName, controller_.nameDirty,
          &CommunityDetailController::communityNameChanged, true);
  const auto& data = controller_.communityData();
  // A plain label in both modes, with no change mark: the market is not edited here.
  rows->addWidget(
      new DetailItem(QStringLiteral("Market"), new ElidingLabel(data ? data->market.marketName : QString())));
  rows->addWidget(cardDivider(content));
  rows->addWidget(buildCounters(content));
  rows->addWidget(cardDivider(content));
  textRow(QStringLiteral("Street 1"), controller_.editedStreet1, controller_.street1Dirty,
          &CommunityDetailController::communityStreet1Changed, false);
  textRow(QStringLiteral("Street 2"), controller_.editedStreet2, controller_.street2Dirty,
          &CommunityDetailController::communityStreet2Changed, false);
  textRow(QStringLiteral("City"), controller_.editedCity, controller_.cityDirty,
          &CommunityDetailController::communityCityChanged, false);
  textRow(QStringLiteral("State"), controller_.editedState, controller_.stateDirty,
          &CommunityDetailController::communityStateChanged, false);
  textRow(QStringLiteral("Zip"), controller_.editedZip, controller_.zipDirty,
          &CommunityDetailController::communityZipChanged, false);
  if (editing) rows->addWidget(cardDivider(content));
  auto* types =
      new DetailItem(QStringLiteral("Product Types"), buildChips(content), controller_.productTypesDirty.get());
  types->setObjectName(QStringLiteral("Product Types"));
  controller_.productTypesDirty.watch(types, [types](const bool& d) { types->setDirty(d); });
  rows->addWidget(types);
  rows->addStretch(1);
  // Shown now rather than on the layout's next turn, so the focus can go in.
  content->show();
  orderTabStops();
  placeFocusAfterBuild();
}

// Taking the request also resets it, so a later rebuild with another cause, such as a resize,
// leaves the focus alone. An invisible target is skipped, as when the edit button is hidden while
// offline.
void CommunityDetailView::placeFocusAfterBuild() {
  const FocusAfterBuild where = std::exchange(focusAfterBuild_, FocusAfterBuild::none);
  QWidget* target = nullptr;
  if (where == FocusAfterBuild::firstField) target = firstInput(infoContent_);
  if (where == FocusAfterBuild::editButton) target = editIcon_;
  if (target && target->isVisible()) placeFocus(target);
}

void CommunityDetailView::orderTabStops() {
  // The information is rebuilt after the cards beside it, which Tab would
  // otherwise reach first; the body itself is made after the footer.
  if (!body_) return;
  chainTabStops(QList<QWidget*>{header(), body_} + readingOrder_ + QList<QWidget*>{footer()});
}

QWidget* CommunityDetailView::buildCounters(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("countersRow"));
  const auto& data = controller_.communityData();
  const qint64 active = data ? data->lotCountActive : 0;
  const qint64 total = data ? data->lotCountTotal : 0;
  CommunityDetailController* c = &controller_;
  auto* activeButton = new CounterButton(
      QStringLiteral("Active Lots"), QString::number(active), [c] { c->navigateLotGridForCommunity(false); }, box);
  activeButton->setObjectName(QStringLiteral("activeLotsButton"));
  activeButton->setAccessibleName(QStringLiteral("Active Lots"));
  auto* totalButton = new CounterButton(
      QStringLiteral("Total Lots"), QString::number(total), [c] { c->navigateLotGridForCommunity(true); }, box);
  totalButton->setObjectName(QStringLiteral("totalLotsButton"));
  totalButton->setAccessibleName(QStringLiteral("Total Lots"));
  auto* lot = addButton(QStringLiteral("Lot"), box);
  lot->setObjectName(QStringLiteral("newLotButton"));
  auto* range = addButton(QStringLiteral("Range"), box);
  range->setObjectName(QStringLiteral("newRangeButton"));
  // Captures nothing on purpose: a coroutine lambda reads its captures from the lambda object,
  // which may be gone after the first suspension if a rebuild deletes the buttons. The task is a
  // by-value parameter and so lives in the coroutine's own frame.
  const auto open = [](QCoro::Task<std::shared_ptr<LotCreateDialogController>> making) -> QCoro::Task<> {
    auto dialog = co_await std::move(making);
    auto opening = openCreateLotDialog(std::move(dialog), true);
    co_await std::move(opening);
  };
  connect(lot, &QPushButton::clicked, box, [this, open] { spawn(open(controller_.lotCreateDialog(false))); });
  connect(range, &QPushButton::clicked, box, [this, open] { spawn(open(controller_.lotCreateDialog(true))); });
  // The counters share the free width; narrow cards put the buttons on a second row.
  activeButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  totalButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // Records the arrangement being built, which applyWidth later compares with the current width.
  counterRow_ = countersFitOneRow();
  const bool oneRow = counterRow_;
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(8);
  grid->addWidget(activeButton, 0, 0);
  grid->addWidget(totalButton, 0, 1);
  // On one row the buttons take columns 2 and 3 beside the counters; on two rows they take columns
  // 0 and 1 beneath them.
  grid->addWidget(lot, oneRow ? 0 : 1, oneRow ? 2 : 0);
  grid->addWidget(range, oneRow ? 0 : 1, oneRow ? 3 : 1);
  return box;
}

// Editing offers every product type as a checkable chip; reading shows only the selected ones, or
// a sentence when there are none.
QWidget* CommunityDetailView::buildChips(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("productTypeChips"));
  // As many chips a line as the card has room for, so it never scrolls sideways.
  constexpr int kChipGap = 6;
  const auto& selected = controller_.selectedProductTypes.get();
  if (!controller_.isEditing.get() && selected.empty()) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel* none = secondaryLabel(QStringLiteral("No product types are selected for this community."), box);
    none->setWordWrap(true);
    column->addWidget(none);
    return box;
  }
  auto* flow = new FlowLayout(box, kChipGap);
  const auto place = [flow](QWidget* chip) { flow->addWidget(chip); };
  const auto isSelected = [&selected](ProductType t) {
    return std::find(selected.begin(), selected.end(), t) != selected.end();
  };
  if (controller_.isEditing.get()) {
    CommunityDetailController* c = &controller_;
    for (ProductType type : allProductTypes()) {
      auto* chip = new QPushButton(db::ProductTypeConverter::toLabel(type), box);
      chip->setCheckable(true);
      // Set before the toggled signal is connected, otherwise filling in the current selection
      // would be reported to the controller as a user's change.
      chip->setChecked(isSelected(type));
      chip->setAccessibleName(db::ProductTypeConverter::toLabel(type));
      chip->setObjectName(QStringLiteral("productTypeChip"));
      connect(chip, &QPushButton::toggled, box, [c, type](bool on) { c->productTypeChanged(type, on); });
      place(chip);
    }
  } else {
    // Walks the full list rather than the selection, so chips keep the same order in both modes,
    // whatever order they were selected in.
    for (ProductType type : allProductTypes()) {
      if (!isSelected(type)) continue;
      auto* chip = new QLabel(db::ProductTypeConverter::toLabel(type), box);
      chip->setObjectName(QStringLiteral("productTypeChip"));
      place(chip);
    }
  }
  return box;
}

void CommunityDetailView::refreshFooter() {
  footer()->setStatus(controller_.displayDateUpdated());
  showEditState({.editing = controller_.isEditing.get(),
                 .saving = controller_.isSaving.get(),
                 .canSave = controller_.canSave.get()});
}

// Deletion is offered only for a community that has been read, has zero lots in total and is
// viewed by an administrator. At most one of the two buttons shows: the header's on larger
// screens, the body's on phones.
void CommunityDetailView::refreshDeleteControls() {
  const auto& data = controller_.communityData();
  const bool deletable = data && data->lotCountTotal == 0 && userIsAnyAdmin();
  delete_->setVisible(deletable && !Screen::isPhone());
  // The body shows it only in its narrow arrangement.
  if (smallDelete_) smallDelete_->setVisible(deletable && Screen::isPhone());
}

bool CommunityDetailView::countersFitOneRow() const {
  // The information card takes half a wide body, all of a narrow one.
  const int infoWidth = body_ && body_->isWide() ? width() / 2 : width();
  // A width of 0 means the page has not been laid out yet and counts as fitting. In a wide body, a
  // page of 1000 gives the card 500 and one row; 999 gives 499 by integer division and two rows.
  return width() == 0 || infoWidth >= kCounterRowWidth;
}

// Acts only when the answer differs from the arrangement last recorded. Flipping counterRow_ at
// once keeps further resize events on the same side of the limit from queueing more rebuilds; the
// queued build measures again itself.
void CommunityDetailView::applyWidth() {
  if (!bodyShown_ || countersFitOneRow() == counterRow_) return;
  counterRow_ = !counterRow_;
  QTimer::singleShot(0, this, [this] { buildInfo(); });
}

void CommunityDetailView::resizeEvent(QResizeEvent* event) {
  DetailPage::resizeEvent(event);
  applyWidth();
  // Small screens delete from the list.
  refreshDeleteControls();
}

void CommunityDetailView::bindController() {
  CommunityDetailController* c = &controller_;
  c->headerName.watch(header(), [this](const QString& name) { header()->setTitle(name); });
  const auto footer = [this](const bool&) { refreshFooter(); };
  c->isEditing.watch(this, footer);
  c->isSaving.watch(this, footer);
  c->canSave.watch(this, footer);
  // Queued because the change may come from a signal of a widget inside the card, which should
  // finish before its content is replaced. With the view as the timer's context, the call is
  // dropped if the view is destroyed first.
  const auto rebuild = [this] {
    if (bodyShown_) QTimer::singleShot(0, this, [this] { buildInfo(); });
  };
  c->isEditing.watch(this, [this, rebuild](const bool& editing) {
    // The keyboard follows the edit: into the form it opens, and back to the
    // edit button when a save or cancel closes it; never where the user
    // had gone elsewhere.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused == this || isAncestorOf(focused)) {
      focusAfterBuild_ = editing ? FocusAfterBuild::firstField : FocusAfterBuild::editButton;
    }
    rebuild();
  });
  c->fieldsKey.watch(this, [rebuild](const int&) { rebuild(); });
  c->selectedProductTypes.watch(this, [this](const std::vector<ProductType>&) {
    // Selecting a chip keeps the card; only the read-only chips follow the set.
    if (bodyShown_ && !controller_.isEditing.get()) QTimer::singleShot(0, this, [this] { buildInfo(); });
  });
  c->dataRevision.watch(this, [this](const int&) {
    refreshFooter();
    refreshDeleteControls();
  });
  onlineFlag().watch(this, [this](const bool& isOnline) {
    if (editIcon_) editIcon_->setVisible(isOnline);
  });
  refreshFooter();
  // The page may close while the read is under way, so the view is passed as a QPointer and tested
  // after the wait, while the shared pointer keeps the controller alive until the read ends. A
  // logged failure leaves found false and shows the same notice as a missing community.
  auto load = [](QPointer<CommunityDetailView> self, std::shared_ptr<CommunityDetailController> c) -> QCoro::Task<> {
    bool found = false;
    try {
      auto reading = c->getCommunityData();
      found = (co_await std::move(reading)).has_value();
    } catch (const std::exception& e) {
      logFailure(logCommunityPages, "Community could not be read", std::current_exception());
    }
    if (self) self->showBody(found);
  };
  // Started last, so the watches above are already in place for whatever the read changes.
  spawn(load(QPointer<CommunityDetailView>(this), keptController(controller_, communityTag(controller_.communityId))));
}

}  // namespace veltrix
