/*
 * Puts together the lot page: a header with the query filter and the show-completed switch, a
 * stack that shows either a loading, empty or error section or the grid, and a notes drawer. User
 * actions change the controller's state, whose watchers call rebuildData; that returns the page to
 * loading and starts the stream. Each groupsChanged then brings showResult, which picks the
 * section, refills the model and restores the scroll offset and the current cell. Edits travel
 * from the table's actions through submit to the controller, and failures come back as a line in
 * the header. The drawn_ flag links the two halves: rebuildData clears it and the first grid drawn
 * sets it.
 */
#include "modules/lotgrid/lot_grid_view.h"

#include "core/disk_full.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "controllers/glyph_codes.h"
#include "controllers/local_state.h"
#include "core/async.h"
#include "modules/community/lot_create_dialog.h"
#include "modules/lotgrid/lot_grid_controller.h"
#include "modules/lotgrid/lot_grid_drawer.h"
#include "modules/lotgrid/lot_grid_table.h"
#include "modules/lotgrid/status_editor.h"
#include "widgets/colors.h"
#include "widgets/content_frame.h"
#include "widgets/deferred_delete.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/loading_more_sign.h"
#include "widgets/popover.h"
#include "widgets/screen.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kHeaderHeight = 56;
constexpr int kHeaderTextPixels = 18;
constexpr int kCommunityMenuWidth = 176;
constexpr int kMenuEntryHeight = 40;
constexpr int kNameMaxWidth = 185;
constexpr int kQueryBoxHeight = 32;
constexpr int kClearGlyphSize = 12;
constexpr int kPhoneFilterWidth = 280;
constexpr int kPhoneFilterHeight = 74;
// The community menu's entries, in order.
constexpr const char* kCommunityMenuEntries[] = {"New lot", "New lots from range", "Community detail"};
// Positions in kCommunityMenuEntries, compared with the clicked row; reordering the texts means
// changing these too. Row 0 has no constant because openCommunityMenu treats it as what is left
// over.
constexpr int kRangeEntry = 1;
constexpr int kCommunityDetailEntry = 2;

QLabel* headerText(const QString& text, QWidget* parent) { return textLabel(text, kHeaderTextPixels, parent); }

}  // namespace

// controller_ is a reference into what keep_ owns, so keep_ has to be declared before it in the
// class. bindController comes last because it starts the first load, which touches the header, the
// stack and the table.
LotGridView::LotGridView(std::shared_ptr<LotGridController> controller, QWidget* parent)
    : QWidget(parent), keep_(std::move(controller)), controller_(*keep_), model_(this) {
  setObjectName(QStringLiteral("lotGridView"));
  controller_.fitIdentifierWidth(Screen::isPhone());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  header_ = buildHeader();
  auto* frame = new ContentFrame(header_, nullptr, {buildDataArea()}, this);
  column->addWidget(frame);
  buildDrawer();
  bindController();
}

LotGridView::~LotGridView() {
  // The children go after the controller; their last signals must not reach it.
  table_->disconnect(this);
  // The scroll bar is a sender of its own, so disconnecting the table does not cut its
  // valueChanged handler, which writes to the controller.
  table_->verticalScrollBar()->disconnect(this);
}

QWidget* LotGridView::buildHeader() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("lotGridHeader"));
  bar->setFixedHeight(kHeaderHeight);
  bar->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 12, 0);
  row->addWidget(iconBuilder(glyphIcon(glyphs::lots, GlobalTheme::theme().iconColor, 18), bar));
  row->addSpacing(16);
  headerLabel_ = headerText(QString(), bar);
  headerLabel_->setObjectName(QStringLiteral("lotGridHeaderLabel"));
  row->addWidget(headerLabel_);
  row->addSpacing(8);
  // A lasting holder with its own layout: refreshHeader swaps the content inside it, so the filter
  // keeps its place in the header row.
  filter_ = new QWidget(bar);
  new QHBoxLayout(filter_);
  filter_->layout()->setContentsMargins(0, 0, 0, 0);
  row->addWidget(filter_);
  message_ = new QLabel(bar);
  message_->setObjectName(QStringLiteral("lotGridMessage"));
  message_->hide();
  row->addWidget(message_, 1, Qt::AlignCenter);
  loadingMore_ = buildLoadingMoreSign(QStringLiteral("Loading more lots..."), bar);
  row->addWidget(loadingMore_);
  hideCompleted_ = new QPushButton(QStringLiteral("Hide Completed"), bar);
  hideCompleted_->setObjectName(QStringLiteral("hideCompletedChip"));
  hideCompleted_->setAccessibleName(QStringLiteral("Hide Completed"));
  hideCompleted_->setCheckable(true);
  restyleOnToggle(hideCompleted_);
  row->addWidget(hideCompleted_);
  // The button says "hide" while the state says "show", so the value is inverted here and again in
  // refreshHeader: checked means showCompleted is false.
  connect(hideCompleted_, &QPushButton::toggled, this,
          [this](bool hide) { controller_.state().showCompleted.set(!hide); });
  // On a phone-sized window the switch sits in a popover behind a filter button.
  phoneFilter_ = new QToolButton(bar);
  phoneFilter_->setObjectName(QStringLiteral("phoneFilterButton"));
  phoneFilter_->setToolTip(QStringLiteral("Filters"));
  phoneFilter_->setAccessibleName(QStringLiteral("Filters"));
  row->addWidget(phoneFilter_);
  connect(phoneFilter_, &QToolButton::clicked, this, &LotGridView::openPhoneFilter);
  return bar;
}

// Builds the filter for the current query: a name box with a clear button for an account or
// community, a drop-down for a user query, otherwise a plain text. It is called anew on each
// refreshHeader, and the caller puts the returned box into the layout.
QWidget* LotGridView::buildFilter() {
  // The previous drop-down is on its way to deletion; with the pointer cleared, fillUserFilter
  // cannot reach it when the new filter has none.
  userFilter_ = nullptr;
  auto* box = new QWidget(filter_);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  const LotGridQuery query = controller_.state().lotGridQuery.get();
  QString name;
  if (const auto* account = std::get_if<AccountLotGridQuery>(&query)) name = account->accountName;
  if (const auto* community = std::get_if<CommunityLotGridQuery>(&query)) name = community->communityName;
  // An account or community query whose name is empty skips this box and, not being a user query,
  // ends at the text at the bottom.
  if (!name.isEmpty()) {
    // The name and its × stand together right after the header's label, on
    // a 2 px underline of their own.
    auto* underlined = new QWidget(box);
    underlined->setObjectName(QStringLiteral("lotQueryBox"));
    underlined->setAttribute(Qt::WA_StyledBackground);
    underlined->setFixedHeight(kQueryBoxHeight);
    auto* inner = new QHBoxLayout(underlined);
    inner->setContentsMargins(0, 2, 0, 2);
    inner->setSpacing(2);
    // A builder's or community's name as long as the service allows is cut, never widening the page.
    auto* label = new ElidingLabel(name, underlined);
    QFont font = label->font();
    font.setPixelSize(kHeaderTextPixels);
    label->setFont(font);
    label->setObjectName(QStringLiteral("lotQueryName"));
    if (Screen::isPhone()) label->setMaximumWidth(kNameMaxWidth);
    auto* clear = new QToolButton(underlined);
    clear->setObjectName(QStringLiteral("clearLotQuery"));
    // Drawn as the header's text is: the look's icon colour is for the dark bars.
    setGlyphIcon(clear, glyphs::letterX, lookColors::bodyText, kClearGlyphSize);
    clear->setFixedSize(30, 30);
    clear->setAutoRaise(true);
    clear->setToolTip(QStringLiteral("Remove %1: show my lots").arg(name));
    clear->setAccessibleName(QStringLiteral("Remove %1").arg(name));
    clear->setAccessibleDescription(QStringLiteral("Show my lots"));
    connect(clear, &QToolButton::clicked, this, [this] { controller_.state().resetLotGridQuery(); });
    inner->addWidget(label);
    inner->addWidget(clear);
    row->addWidget(underlined, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return box;
  }
  if (std::holds_alternative<UserLotGridQuery>(query)) {
    auto* users = new ElidingComboBox(box);
    users->setObjectName(QStringLiteral("lotUserFilter"));
    users->setAccessibleName(QStringLiteral("Lots assigned to"));
    // Its popup list is what a screen reader meets once it opens.
    users->view()->setAccessibleName(QStringLiteral("Users"));
    QFont font = users->font();
    font.setPixelSize(kHeaderTextPixels);
    users->setFont(font);
    userFilter_ = users;
    // The drop-down pointer must be set before this call, which returns at once without it.
    fillUserFilter();
    // activated is sent only for a choice made by the user, so clearing and refilling the list in
    // fillUserFilter never changes the query.
    connect(users, &QComboBox::activated, this,
            [this, users](int index) { controller_.state().setUserQuery(users->itemData(index).toLongLong()); });
    row->addWidget(users);
    return box;
  }
  row->addWidget(headerText(QStringLiteral("Unknown filter state"), box));
  return box;
}

// Builds the stack and hands the table its callbacks, so that the table itself needs no
// controller. Only the loading section and the grid are made here; the empty and error sections
// are built by showSection when first needed.
QWidget* LotGridView::buildDataArea() {
  stack_ = new QStackedWidget(this);
  stack_->setObjectName(QStringLiteral("lotGridData"));
  stack_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  loading_ = buildSectionLoading(stack_);
  LotGridActions actions;
  actions.openEditor = [this](const QModelIndex& index, QRect cell) { openEditor(index, cell); };
  actions.submit = [this](const QModelIndex& index, ColumnValue value) { submit(index, value); };
  actions.openLot = [this](const QString& lotId) { controller_.openLot(lotId); };
  actions.openNotes = [this](std::uint32_t lot) {
    // The number is an index into the model's current rows, valid for the result the grid is
    // showing, so the row is looked up at the moment of the click.
    const auto& row = (*model_.groups().rows)[lot];
    drawer_->open(row.jobSiteIdExternal, row.identifier);
  };
  actions.showCommunity = [this](std::int64_t id, const QString& name) {
    controller_.state().setCommunityQuery(id, name);
  };
  actions.communityMenu = [this](std::int64_t id, QPoint pos) { openCommunityMenu(id, pos); };
  actions.createLot = [this](std::int64_t communityId) { spawn(createLots(communityId, false)); };
  gridBox_ = new QWidget(stack_);
  auto* layout = new QVBoxLayout(gridBox_);
  layout->setContentsMargins(16, 0, 0, 0);
  table_ = new LotGridTable(model_, actions, gridBox_);
  layout->addWidget(table_);
  stack_->addWidget(loading_);
  stack_->addWidget(gridBox_);
  return stack_;
}

void LotGridView::buildDrawer() { drawer_ = new LotGridDrawer(controller_.notesDrawer(), this); }

// Connects controller, model and table, then starts the first load. The opening offset is read
// before the scroll bar is connected, because that handler overwrites lastVerticalOffset as soon
// as the bar moves.
void LotGridView::bindController() {
  // The first draw opens where the page was left: on the last visit, or in
  // the view this one replaces (the look switch builds the page again).
  openingOffset_ = controller_.lastVerticalOffset;
  connect(&controller_, &LotGridController::groupsChanged, this, &LotGridView::showResult);
  connect(&model_, &LotGridModel::becameWhole, this, &LotGridView::showLoadingMore);
  connect(&controller_, &LotGridController::lotChanged, this, [this](std::uint32_t lot) { model_.lotChanged(lot); });
  // The list fills the drop-down in place: one the user is in stays theirs.
  connect(&controller_, &LotGridController::userListChanged, this, &LotGridView::fillUserFilter);
  connect(&controller_, &LotGridController::scrollRequested, this, &LotGridView::scrollToJobSite);
  connect(&controller_, &LotGridController::editFailed, this, [this](const QString& text) {
    // The line stays until the next submit or rebuildData hides it, or, for the disk-full text,
    // until the disk has room again.
    message_->setText(text);
    message_->show();
  });
  // The disk-full line lasts as long as the disk counts as full, as the rail's does.
  connect(&DiskFullNotices::instance(), &DiskFullNotices::fullChanged, this, [this](bool full) {
    // The text is compared so that another edit's failure message is not hidden along with the
    // disk-full one.
    if (!full && message_->text() == QString::fromUtf8(kDiskFullMessage)) message_->hide();
  });
  controller_.identifierWidth.watch(this, [this](const double& width) { table_->setIdentifierWidth(width); });
  connect(table_, &LotGridTable::identifierDragged, this, [this](double dx) {
    const IdentifierDrag next =
        dragIdentifierColumn(controller_.identifierWidth.get(), table_->horizontalScrollBar()->value(), dx);
    // The table is not resized directly here: setting the width reaches it through the watch
    // above, the same way as a change from elsewhere.
    controller_.identifierWidth.set(next.width);
    // The drag yields a width and a horizontal offset together. The bar takes whole pixels, so an
    // offset of 37.8 becomes 37, and setValue holds it within the bar's range.
    table_->horizontalScrollBar()->setValue(int(next.offset));
  });
  connect(table_->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
    // A replaced page, hidden until it is deleted, still gets results; its offset is not the page's.
    if (isVisible()) controller_.lastVerticalOffset = value;
  });
  auto& state = controller_.state();
  state.lotGridQuery.watch(this, [this](const LotGridQuery&) { rebuildData(); });
  state.showCompleted.watch(this, [this](const bool&) { rebuildData(); });
  // Runs after the connections above, so that whatever the stream reports finds showResult
  // listening.
  rebuildData();
  table_->setFocus();
}

// Starts over after a change of query or of showCompleted. With drawn_ cleared, showResult takes
// the next result as a first draw and uses openingOffset_ instead of the table's present offset.
void LotGridView::rebuildData() {
  refreshHeader();
  message_->hide();
  stack_->setCurrentWidget(loading_);
  loadingMore_->hide();
  drawn_ = false;
  // Stays last: a result arriving during this call would otherwise have its section and drawn_
  // overwritten by the lines above.
  controller_.startLotStream();
}

// Brings the header in line with the state: label, switch, filter icon, and a newly built filter
// in place of the old one.
void LotGridView::refreshHeader() {
  const LotGridQuery query = controller_.state().lotGridQuery.get();
  headerLabel_->setText(headerLabel(query));
  // Without the blocker, setChecked could emit toggled, and its handler would write showCompleted
  // back to the state from within the refresh.
  const QSignalBlocker blocker(hideCompleted_);
  hideCompleted_->setChecked(!controller_.state().showCompleted.get());
  const bool phone = Screen::isPhone();
  hideCompleted_->setVisible(!phone);
  phoneFilter_->setVisible(phone);
  phoneFilter_->setIcon(glyphIcon(glyphs::filter,
                                  controller_.state().isAnyFilterEnabled() ? GlobalTheme::filterEnabledButtonColor
                                                                           : GlobalTheme::filterDisabledButtonColor,
                                  18));
  // The user's choice in the filter got us here: the old one goes once its signal has returned.
  const bool focused = holdsFocus(filter_);
  clearLayoutLater(filter_->layout());
  QWidget* filter = buildFilter();
  filter_->layout()->addWidget(filter);
  // A child added to a parent that is already visible stays hidden until shown, and the focus may
  // be given to it just below.
  filter->show();
  // Built after the grid (and again on each query): Tab follows the header
  // from left to right, then goes to the grid.
  chainTabStops({filter_, hideCompleted_, phoneFilter_, stack_});
  // Whether the filter held the focus was noted before the old one was cleared out. Someone
  // choosing by keyboard thus goes on in the new filter, while focus elsewhere is left alone.
  if (focused) focusFirstControl(filter);
}

// Also called by userListChanged at times when the page has no drop-down or the query is not a
// user's; it then does nothing.
void LotGridView::fillUserFilter() {
  const auto* user = std::get_if<UserLotGridQuery>(&controller_.state().lotGridQuery.get());
  if (!userFilter_ || !user) return;
  userFilter_->clear();
  int selected = -1;
  for (const auto& entry : controller_.userList()) {
    // count() before addItem is the index this entry is about to get: with two entries already in,
    // the match is the third and selected becomes 2.
    if (entry.userId == user->userId) selected = userFilter_->count();
    userFilter_->addItem(entry.fullName, QVariant::fromValue(qint64(entry.userId)));
  }
  // If the query's user is not in the list, selected is still -1 and the drop-down shows no
  // choice.
  userFilter_->setCurrentIndex(selected);
}

// Builds a section once and stores it through the reference in the caller's member, which must
// start as null; later calls just bring the same widget to the front.
void LotGridView::showSection(QWidget*& section, const std::function<QWidget*()>& build) {
  if (!section) {
    section = build();
    stack_->addWidget(section);
  }
  stack_->setCurrentWidget(section);
}

// The sign stays up while the controller still expects lots or the model has not yet taken in its
// lines. Either can finish first, so both groupsChanged and becameWhole lead here.
void LotGridView::showLoadingMore() {
  loadingMore_->setVisible(controller_.status() == LotGridStatus::data &&
                           (!controller_.isComplete() || !model_.isWhole()));
}

// Shows what the controller now holds. It can run several times for one query, first with part of
// the lots and later with more, so it must keep the user's place each time.
void LotGridView::showResult() {
  showLoadingMore();
  if (controller_.status() == LotGridStatus::error) {
    showSection(error_,
                [this] { return buildSectionEmpty(stack_, glyphs::warning, QStringLiteral("Error fetching data.")); });
    return;
  }
  if (controller_.status() == LotGridStatus::loading) return;
  const LotGridGroups& groups = controller_.groups();
  if (groups.isEmpty) {
    // The model takes the empty groups too, so that the hidden grid does not go on holding the
    // earlier result's rows.
    model_.reset(controller_.sharedGroups(), {});
    showSection(empty_, [this] { return buildSectionNoData(stack_); });
    return;
  }
  // A new result keeps the grid where it was; the first one opens where the page was left.
  const double offset = drawn_ ? table_->scrollOffset() : openingOffset_;
  // The first lots alone may end above where the page opens: it waits for all of them.
  if (!controller_.isComplete() && !drawn_ && offset > 0 &&
      offset + table_->viewport()->height() > groups.totalHeight) {
    // The loading section stays up meanwhile. Opening at 3000 with a viewport 800 high needs 3800:
    // a partial result 2500 high waits, one 4000 high is drawn. A complete result is drawn
    // whatever its height, and an offset of 0 never waits.
    return;
  }
  // The current cell is remembered by its lot's external id, as row numbers and lot indexes may
  // differ in the new result. The column is kept as a number.
  const QModelIndex current = table_->currentIndex();
  const int currentColumn = current.isValid() ? current.column() : -1;
  const QString currentLot =
      current.isValid() && model_.lotAt(current.row()) ? model_.lotAt(current.row())->jobSiteIdExternal : QString();
  // The lines down to the bottom of where the grid opens are there at once.
  const int needed = linesAbove(groups.lines, offset + table_->viewport()->height());
  model_.reset(controller_.sharedGroups(), controller_.getDataColumns(), needed);
  // Asked a second time because the reset may have changed whether the model is whole.
  showLoadingMore();
  // Row heights have to be set before scrolling, since they decide how far the scroll bar can go;
  // a large offset set earlier would be cut to the old range.
  table_->applyGeometry(controller_.identifierWidth.get());
  stack_->setCurrentWidget(gridBox_);
  table_->scrollToOffset(offset);
  if (!currentLot.isEmpty()) {
    for (std::uint32_t i = 0; i < groups.rows->size(); ++i) {
      if ((*groups.rows)[i].jobSiteIdExternal != currentLot) continue;
      // A negative row means the lot is in the result but has no line in the grid; no cell is made
      // current then.
      const int row = model_.rowOfLot(i);
      if (row >= 0)
        table_->selectionModel()->setCurrentIndex(model_.index(row, currentColumn),
                                                  QItemSelectionModel::ClearAndSelect);
      break;
    }
    // Making a cell current can scroll the view to it, so the offset is put back.
    table_->scrollToOffset(offset);
  }
  controller_.initialVerticalOffset = 0;
  drawn_ = true;
  // A scroll asked for before the grid was drawn is carried out now that the rows have their
  // places.
  if (controller_.scrollToJobSiteId) scrollToJobSite();
}

// Waits briefly, then glides to the target. The target is worked out when the timer fires, not
// when the scroll is requested, and the timer is dropped if the view is destroyed first.
void LotGridView::scrollToJobSite() {
  QTimer::singleShot(kScrollDelayMs, this, [this] {
    if (const auto target = controller_.scrollTargetOffset()) {
      // No start value is set, so the movement begins at the bar's position at that moment.
      auto* animation = new QPropertyAnimation(table_->verticalScrollBar(), "value", this);
      animation->setDuration(kScrollAnimationMs);
      animation->setEasingCurve(QEasingCurve::OutCubic);
      animation->setEndValue(int(*target));
      animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Runs with or without a target, so a request for a lot that cannot be found does not linger.
    controller_.clearScrollRequestLater();
  });
}

// Finds an open popover among the direct children, or returns null. It relies on each popover here
// being created with the view as its parent.
Popover* LotGridView::popover() const { return findChild<Popover*>(QString(), Qt::FindDirectChildrenOnly); }

void LotGridView::openEditor(const QModelIndex& index, QRect cell) {
  const db::LotGridRow* row = model_.lotAt(index.row());
  // Lines without a lot, such as group headers, have no status to edit.
  if (!row) return;
  const ColumnDefinition& column = model_.column(index.column());
  // The cell comes in the coordinates of the table's viewport, while the popover is placed in
  // those of this view.
  const QRect anchor(table_->viewport()->mapTo(this, cell.topLeft()), cell.size());
  // The grid may change while the editor is open. A persistent index follows its row or turns
  // invalid, and a plain one could end up pointing at another lot.
  const QPersistentModelIndex target(index);
  // The editor marks the stored status; a choice is compared with the shown one.
  auto* editor = new StatusEditor(column.styles, column.field->stored(*row), [this, target](int code) {
    if (target.isValid()) submit(target, code);
    // The popover is looked up at the time of the choice because it does not exist yet when this
    // callback is made.
    if (auto* open = popover()) open->close();
  });
  new Popover(this, editor, anchor, QSize(int(column.popoverWidth), int(column.popoverHeight)));
}

// The one way from the grid to the controller's edit, for the status editor as well as for toggled
// cells. A new attempt removes the message left by an earlier failure.
void LotGridView::submit(const QModelIndex& index, const ColumnValue& value) {
  const GridLine& line = model_.line(index.row());
  if (line.kind != GridLine::Kind::lot) return;
  message_->hide();
  controller_.submitEdit(line.lot, model_.column(index.column()), value);
}

void LotGridView::openPhoneFilter() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 12, 12, 12);
  auto* text = new QLabel(QStringLiteral("Show all completed jobs"), box);
  QFont bold = text->font();
  bold.setBold(true);
  text->setFont(bold);
  auto* check = new QCheckBox(box);
  check->setObjectName(QStringLiteral("showCompletedCheck"));
  check->setAccessibleName(QStringLiteral("Show all completed jobs"));
  check->setChecked(controller_.state().showCompleted.get());
  controller_.state().showCompleted.watch(check, [check](const bool& on) {
    // Keeps a change coming from the state from being sent back to it through the toggled handler
    // below.
    const QSignalBlocker blocker(check);
    check->setChecked(on);
  });
  connect(check, &QCheckBox::toggled, this, [this](bool on) { controller_.state().showCompleted.set(on); });
  row->addWidget(text, 1);
  row->addWidget(check);
  const QRect anchor(phoneFilter_->mapTo(this, QPoint(0, 0)), phoneFilter_->size());
  new Popover(this, box, anchor, QSize(kPhoneFilterWidth, kPhoneFilterHeight));
  // Comes after the popover is made, since until then the box has no parent and stands in no
  // window.
  check->setFocus();
}

void LotGridView::openCommunityMenu(std::int64_t communityId, QPoint globalPos) {
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("communityMenu"));
  list->setAccessibleName(QStringLiteral("Community actions"));
  list->setFrameShape(QFrame::NoFrame);
  for (const char* entry : kCommunityMenuEntries) {
    auto* item = new QListWidgetItem(QString::fromUtf8(entry), list);
    item->setSizeHint(QSize(0, kMenuEntryHeight));
  }
  // With the first entry current, the arrow keys and Enter have a starting point.
  list->setCurrentRow(0);
  auto choose = [this, list, communityId](QListWidgetItem* item) {
    // The row is read before the popover closes, because the list belongs to it and may go with
    // it.
    const int entry = list->row(item);
    if (auto* open = popover()) open->close();
    if (entry == kCommunityDetailEntry) {
      controller_.openCommunity(communityId);
      return;
    }
    // "New lot" is row 0 and passes false; "New lots from range" is row 1 and passes true.
    spawn(createLots(communityId, entry == kRangeEntry));
  };
  connect(list, &QListWidget::itemClicked, this, choose);
  connect(list, &QListWidget::itemActivated, this, choose);
  const QPoint local = mapFromGlobal(globalPos);
  // The anchor is a single pixel at the given position. Three entries of 40 plus 2 make a height
  // of 122, and the height follows the list if entries are added.
  new Popover(this, list, QRect(local, QSize(1, 1)),
              QSize(kCommunityMenuWidth, kMenuEntryHeight * int(std::size(kCommunityMenuEntries)) + 2));
}

// Opens the create dialog and, once it is answered, asks for a scroll to the result. The arguments
// are taken by value, so they live in the coroutine across its waits.
QCoro::Task<> LotGridView::createLots(std::int64_t communityId, bool rangeMode) {
  // The page may close while the dialog is open; the controller stays for the answer.
  const std::shared_ptr<LotGridController> controller = keep_;
  auto making = controller->lotCreateDialog(communityId, rangeMode);
  auto dialog = co_await std::move(making);
  auto creating = openCreateLotDialog(std::move(dialog), false);
  const QString created = co_await std::move(creating);
  // Goes through the local pointer, not controller_, because the view may no longer exist after
  // the waits; nothing of the view is used past the first line.
  controller->requestScrollTo(created);
}

}  // namespace veltrix
