/*
 * Draws one lot's page from its controller: a header, a body that shows a busy bar, the cards or a
 * "not found" text, an edit footer and a notes drawer. The constructor builds the fixed parts,
 * then bindController subscribes to the controller's observables. showState turns the page state
 * into the right body and refreshes the header and footer after it, since the refreshes reach
 * widgets that the body step may just have made. User actions go back to the controller as spawned
 * coroutines that hold a shared pointer to it. The delete buttons instead open a dialog with its
 * own controller, given the lot's id.
 */
#include "modules/lot_detail/lot_detail_view.h"

#include "core/disk_full.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

#include "core/async.h"
#include "modules/common/page_controls.h"
#include "modules/lot_detail/info_section.h"
#include "modules/lot_detail/lot_delete_controller.h"
#include "modules/lot_detail/lot_detail_controller.h"
#include "modules/lot_detail/status_section.h"
#include "modules/lotgrid/lot_grid_drawer.h"
#include "widgets/colors.h"
#include "widgets/content_frame.h"
#include "widgets/detail_body.h"
#include "widgets/dialog_flow.h"
#include "widgets/edit_footer.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/not_sent_bar.h"
#include "widgets/screen.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kHeaderIconSize = 18;
constexpr int kInfoShare = 4;
constexpr int kStatusShare = 2;
constexpr int kNotSentMargin = 16;
const QString kNotFound = QStringLiteral("Lot not found or it may have been removed.");
const QString kDeleteText =
    QStringLiteral("Are you sure you want to delete this lot and any related tasks? This action is permanent.");
const QString kDeleteUnsentText = QStringLiteral(
    "This lot was never sent. Are you sure you want to delete it with its notes and photos? This action is "
    "permanent.");

// A lot counts as deletable when it is present and has no notes: noteCount 0 gives true, noteCount
// 1 or no lot gives false. refreshHeader uses this for both delete buttons; the not-sent bar's
// delete does not ask it.
bool deletable(const std::optional<db::JobSiteGridData>& lot) { return lot && lot->noteCount == 0; }

// The id and flag are passed as coroutine parameters, not captured, so they live in the
// coroutine's own frame. The lambda object is gone once this function returns, while the dialog
// may stay open much longer.
void startDeleteDialog(const QString& id, bool unsent = false) {
  auto open = [](QString lotId, bool neverSent) -> QCoro::Task<> {
    auto opening = openDeleteLotDialog(lotId, neverSent);
    co_await std::move(opening);
  };
  spawn(open(id, unsent));
}

}  // namespace

// The builders are arguments of one call, so C++ does not fix which runs first; none of them may
// rely on a widget another one makes. bindController has to come last, because its closing
// showState uses the header, footer, body holder and bars.
LotDetailView::LotDetailView(std::shared_ptr<LotDetailController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("lotDetailView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new ContentFrame(buildHeader(), buildFooter(), {buildBody()}, this));
  buildDrawer();
  bindController();
}

QWidget* LotDetailView::buildHeader() {
  const ThemeData& theme = GlobalTheme::theme();
  auto* trash = new QToolButton;
  trash->setObjectName(QStringLiteral("deleteLotButton"));
  // The popover's icon colour wins when one is set; an invalid QColor falls back to the theme's.
  const QColor iconColor =
      GlobalTheme::communityPopoverIconColor.isValid() ? GlobalTheme::communityPopoverIconColor : theme.iconColor;
  trash->setIcon(glyphIcon(glyphs::trash, iconColor, kHeaderIconSize));
  trash->setToolTip(QStringLiteral("Delete Lot"));
  trash->setAccessibleName(QStringLiteral("Delete Lot"));
  trash->setAutoRaise(true);
  markDestructive(trash);
  const QString id = controller_->jobSiteIdExternal;
  connect(trash, &QToolButton::clicked, this, [id] { startDeleteDialog(id); });
  // Hidden until refreshHeader finds a deletable lot on a wide screen.
  trash->hide();
  delete_ = trash;
  header_ = new ContentDetailHeader(glyphIcon(glyphs::lots, theme.iconColor, kHeaderIconSize),
                                    QStringLiteral("Lot not found"), trash);
  return header_;
}

QWidget* LotDetailView::buildFooter() {
  edit_ = buildEditFooter({.status = controller_->displayDateUpdated(), .errorLine = true});
  // The reason a save failed reads as an error here, not as a warning.
  edit_.error->setObjectName(QStringLiteral("lotSaveError"));
  // The click handlers hold the controller weakly, so the buttons alone do not keep it alive. A
  // save that has started takes a shared pointer as its coroutine parameter, which keeps the
  // controller until the save has ended, even if the page is closed meanwhile.
  std::weak_ptr<LotDetailController> weak = controller_;
  connect(edit_.cancel, &QPushButton::clicked, this, [weak] {
    if (auto c = weak.lock()) c->endEditing();
  });
  connect(edit_.save, &QPushButton::clicked, this, [weak] {
    auto run = [](std::shared_ptr<LotDetailController> c) -> QCoro::Task<> {
      auto saving = c->saveJobSite();
      co_await std::move(saving);
    };
    if (auto c = weak.lock()) spawn(run(c));
  });
  edit_.footer->setObjectName(QStringLiteral("lotDetailFooter"));
  return edit_.footer;
}

QWidget* LotDetailView::cancelButton() const { return edit_.cancel; }

QWidget* LotDetailView::saveButton() const { return edit_.save; }

QWidget* LotDetailView::buildBody() {
  bodyHolder_ = new QWidget;
  bodyHolder_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* column = new QVBoxLayout(bodyHolder_);
  column->setContentsMargins(0, 0, 0, 0);
  // The two bars go into the column first. The placeholders and the cards are appended later, so
  // they end up below the bars.
  column->addWidget(buildNotSent());
  column->addWidget(buildEditsNotSent());
  return bodyHolder_;
}

// Above the cards of a lot with edits the service refused.
QWidget* LotDetailView::buildEditsNotSent() {
  editsNotSent_ = new NotSentBar(QStringLiteral("change"), nullptr, QStringLiteral("Discard"));
  editsNotSent_->setObjectName(QStringLiteral("lotEditsNotSent"));
  editsNotSent_->layout()->setContentsMargins(kNotSentMargin, kNotSentMargin, kNotSentMargin, 0);
  std::weak_ptr<LotDetailController> weak = controller_;
  // Retry and discard differ just in the member function called, so both signals share this
  // runner. The inner coroutine takes the controller and the step as parameters, since its
  // captures would not outlive the call.
  auto run = [weak](QCoro::Task<> (LotDetailController::*step)()) {
    auto running = [](std::shared_ptr<LotDetailController> c,
                      QCoro::Task<> (LotDetailController::*step)()) -> QCoro::Task<> {
      auto stepping = (c.get()->*step)();
      co_await std::move(stepping);
    };
    if (auto c = weak.lock()) spawn(running(c, step));
  };
  connect(editsNotSent_, &NotSentBar::retryRequested, this, [run] { run(&LotDetailController::retryEdits); });
  connect(editsNotSent_, &NotSentBar::deleteRequested, this, [run] { run(&LotDetailController::discardEdits); });
  editsNotSent_->hide();
  return editsNotSent_;
}

// Above the cards of a lot whose sending was given up.
QWidget* LotDetailView::buildNotSent() {
  notSent_ = new NotSentBar(QStringLiteral("lot"));
  notSent_->setObjectName(QStringLiteral("lotNotSent"));
  notSent_->layout()->setContentsMargins(kNotSentMargin, kNotSentMargin, kNotSentMargin, 0);
  std::weak_ptr<LotDetailController> weak = controller_;
  connect(notSent_, &NotSentBar::retryRequested, this, [weak] {
    auto run = [](std::shared_ptr<LotDetailController> c) -> QCoro::Task<> {
      auto retrying = c->retryCreate();
      co_await std::move(retrying);
    };
    if (auto c = weak.lock()) spawn(run(c));
  });
  const QString id = controller_->jobSiteIdExternal;
  // Passing true selects the text for a lot that was never sent, which also warns about its notes
  // and photos.
  connect(notSent_, &NotSentBar::deleteRequested, this, [id] { startDeleteDialog(id, true); });
  notSent_->hide();
  return notSent_;
}

// The drawer is a child of the page itself and is not put in the column, so it can lie over the
// frame. Being created after the frame, it is stacked above it.
void LotDetailView::buildDrawer() { drawer_ = new LotGridDrawer(controller_->notesDrawer(), this); }

void LotDetailView::openNotes() {
  const auto& lot = controller_->jobSite.get();
  if (lot) drawer_->open(lot->jobSiteIdExternal, lot->identifier);
}

bool LotDetailView::bodyShown() const { return lotBody_ && lotBody_->isVisible(); }

DetailBody* LotDetailView::detailBody() const { return lotBody_; }

namespace {

// Takes the pointer by reference and clears it at once, although deleteLater removes the widget
// only when control is back in the event loop. Callers can thus test the pointer for "no
// placeholder" straight away.
void dropPlaceholder(QPointer<QWidget>& placeholder) {
  if (placeholder) placeholder->deleteLater();
  placeholder = nullptr;
}

}  // namespace

void LotDetailView::showLoading() {
  // Repeated state changes while loading keep the one placeholder instead of adding another.
  if (loading_) return;
  loading_ = buildSectionLoading(bodyHolder_);
  loading_->setObjectName(QStringLiteral("lotLoading"));
  static_cast<QVBoxLayout*>(bodyHolder_->layout())->addWidget(loading_);
  if (lotBody_) lotBody_->hide();
}

void LotDetailView::showNotFound() {
  dropPlaceholder(loading_);
  // The placeholder is rebuilt on each call because its text includes the error message, which can
  // arrive or change after the lot was found missing.
  if (notFound_) notFound_->deleteLater();
  auto* column = static_cast<QVBoxLayout*>(bodyHolder_->layout());
  notFound_ = buildSectionEmpty(bodyHolder_, glyphs::circleQuestion,
                                kNotFound + QLatin1Char('\n') + controller_->errorMessage.get());
  notFound_->setObjectName(QStringLiteral("lotNotFound"));
  column->addWidget(notFound_);
  // The cards are hidden, not deleted, so showLot can bring the same ones back if the lot appears
  // again.
  if (lotBody_) lotBody_->hide();
}

// The cards are built on the first call; later calls just show them again. Until then info_,
// status_ and phoneDelete_ are unset, which is why other methods test them before use.
void LotDetailView::showLot() {
  dropPlaceholder(loading_);
  dropPlaceholder(notFound_);
  if (lotBody_) {
    lotBody_->show();
    return;
  }
  auto* body = new DetailBody(bodyHolder_);
  info_ = new InfoSection(controller_, [this] { openNotes(); });
  status_ = new StatusSection(controller_);
  phoneDelete_ = buildPhoneDelete();
  // Desktop: the cards take the page's height and scroll their own bodies.
  body->setCards({{{info_}, kInfoShare}, {{status_}, kStatusShare}}, {info_, status_, phoneDelete_});
  static_cast<QVBoxLayout*>(bodyHolder_->layout())->addWidget(body);
  lotBody_ = body;
  // A section that rebuilds its controls has new widgets outside the tab chain, so the whole chain
  // is laid again.
  connect(info_, &InfoSection::controlsRebuilt, this, &LotDetailView::orderTabStops);
  connect(status_, &StatusSection::controlsRebuilt, this, &LotDetailView::orderTabStops);
  orderTabStops();
}

void LotDetailView::orderTabStops() {
  chainTabStops({header_, notSent_, editsNotSent_, info_, status_, phoneDelete_, edit_.footer});
}

// The phone's delete control, at the end of the narrow list.
QWidget* LotDetailView::buildPhoneDelete() {
  auto* button = new QPushButton(glyphIcon(glyphs::warning, Qt::white, 16), QStringLiteral("Delete Lot"));
  button->setObjectName(QStringLiteral("deleteLotWideButton"));
  button->setAccessibleName(QStringLiteral("Delete Lot"));
  markDestructive(button);
  const QString id = controller_->jobSiteIdExternal;
  connect(button, &QPushButton::clicked, this, [id] { startDeleteDialog(id); });
  return button;
}

void LotDetailView::refreshHeader() {
  const auto& lot = controller_->jobSite.get();
  notSent_->setVisible(controller_->isNotSent());
  notSent_->setReason(controller_->notSentReason());
  editsNotSent_->setVisible(controller_->hasNotSentEdits());
  editsNotSent_->setReason(controller_->notSentEditsReason());
  // The title is the lot's identifier, "Lot not found" once the lot is known to be missing, and
  // empty while loading, so a slow read does not announce a missing lot.
  if (lot) header_->setTitle(lot->identifier);
  else
    header_->setTitle(controller_->pageState() == LotPageState::missing ? QStringLiteral("Lot not found") : QString());
  // A deletable lot shows one of the two delete buttons, by screen kind: the header's on a wide
  // screen, the one in the list on a phone. With noteCount 2 both are hidden.
  delete_->setVisible(deletable(lot) && !Screen::isPhone());
  if (phoneDelete_) phoneDelete_->setVisible(deletable(lot) && Screen::isPhone());
}

void LotDetailView::refreshFooter() {
  const bool editing = controller_->isEditing.get();
  // editing_ still holds the value from the last refresh, so this catches the step from editing to
  // viewing. It must run before Cancel is hidden below: hiding a focused button moves the focus,
  // and keysBackToEdit looks at where the focus is.
  if (editing_ && !editing) keysBackToEdit();
  editing_ = editing;
  const bool phone = Screen::isPhone();
  // A phone's footer is the two buttons at its ends, with no room for the
  // time of the last update.
  edit_.footer->setStatus(phone ? QString() : controller_->displayDateUpdated());
  edit_.arrange(phone);
  edit_.cancel->setVisible(editing);
  edit_.cancel->setEnabled(editing);
  // Save stays visible whenever a lot is shown, and canSave decides whether it can be pressed.
  edit_.save->setVisible(controller_->jobSite.get().has_value());
  edit_.save->setEnabled(controller_->canSave.get());
  edit_.footer->setVisible(!phone || editing);
}

// Leaves the focus alone when it is outside this page, such as in another window. The timer has
// info_ as its context, so it does not fire if the card is destroyed first.
void LotDetailView::keysBackToEdit() {
  QWidget* focus = QApplication::focusWidget();
  if (!info_ || !focus || !isAncestorOf(focus)) return;
  // Once the card has been built again for viewing.
  QTimer::singleShot(0, info_, [this] {
    if (info_->editIcon()->isVisible()) placeFocus(info_->editIcon());
  });
}

void LotDetailView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Crossing the phone width changes which delete button shows and how the footer is arranged, so
  // both are worked out again on resize.
  refreshHeader();
  refreshFooter();
}

void LotDetailView::bindController() {
  LotDetailController& c = *controller_;
  c.jobSite.watch(this, [this](const std::optional<db::JobSiteGridData>&) { showState(); });
  c.isLoaded.watch(this, [this](const bool&) { showState(); });
  c.errorMessage.watch(this, [this](const QString&) {
    // In the other states the message has no place in the body; showNotFound reads it when the lot
    // turns out to be missing.
    if (controller_->pageState() == LotPageState::missing) showNotFound();
  });
  const auto footer = [this](const bool&) { refreshFooter(); };
  c.isEditing.watch(this, footer);
  c.canSave.watch(this, footer);
  c.saveError.watch(this, [this](const QString& text) { edit_.setError(text); });
  // The disk-full line lasts as long as the disk counts as full, as the rail's does.
  connect(&DiskFullNotices::instance(), &DiskFullNotices::fullChanged, this, [this](bool full) {
    // Clears the line just when it still shows the disk-full text, so another save error stays.
    if (!full && controller_->saveError.get() == QString::fromUtf8(kDiskFullMessage))
      controller_->saveError.set(QString());
  });
  showState();
}

void LotDetailView::showState() {
  // The cards wait for the first read to be mapped into the fields.
  switch (controller_->pageState()) {
    case LotPageState::loading:
      showLoading();
      break;
    case LotPageState::shown:
      showLot();
      break;
    case LotPageState::missing:
      showNotFound();
      break;
  }
  refreshHeader();
  refreshFooter();
}

// The parameters are taken by value because the coroutine outlives the caller's statement. The
// delete controller is held here too, so it is still there after the dialog's scope has closed and
// the last step asks it whether to leave the page.
QCoro::Task<> openDeleteLotDialog(QString jobSiteIdExternal, bool neverSent) {
  auto controller = LotDeleteDialogController::withRegisteredServices(jobSiteIdExternal);
  {
    DialogControllerScope<LotDeleteDialogController> scope(controller);
    auto* body = new QLabel(neverSent ? kDeleteUnsentText : kDeleteText);
    body->setObjectName(QStringLiteral("lotDeleteText"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    body->setContentsMargins(0, 0, 0, 24);
    // The deletion keeps its controller even when "Cancel" closed the dialog
    // meanwhile; a late close finds its own dialog gone and closes nothing.
    StandardDialog dialog =
        removalDialog(QStringLiteral("Confirm Lot Delete"), body, [controller]() { return controller->deleteLot(); });
    dialog.confirmLabel = QStringLiteral("Yes, delete");
    dialog.style = ConfirmStyle::destructive;
    dialog.actionsAtBothEnds = true;
    auto showing = showStandardDialog(std::move(dialog), controller->state);
    co_await std::move(showing);
  }
  controller->stepBackIfDeleted();
}

}  // namespace veltrix
