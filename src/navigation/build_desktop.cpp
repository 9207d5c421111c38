/*
 * Frames a page with an app bar on top and, below it, a navigation rail, a thin divider and the
 * page itself. The constructor builds all the widgets first and binds them last, because the
 * bindings and the two update methods use the stored pointers without checking most of them.
 * Clicks go to the navigation service or the rail's controller, and their watched values come back
 * through updateArrows and updateRailChrome. Both services are looked up when needed and may be
 * absent. The history is watched only from the first show that finds its service.
 */
#include "navigation/build_desktop.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "api/api_config.h"
#include "controllers/local_state.h"
#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "navigation/action_buttons.h"
#include "navigation/nav_rail.h"
#include "navigation/rail_status_line.h"
#include "navigation/search_bar.h"
#include "navigation/upload_status_indicator.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/scroll_behavior.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kAppBarHeight = 60;
constexpr int kArrowSize = 26;
constexpr int kExtendedRail = 220;
// Sets both the collapsed column's width and the menu strip's, so the menu button keeps its place
// when the rail opens or closes.
constexpr int kNarrowRail = 80;

// Colours are drawn into the pixmaps from the theme of the moment, so an icon made earlier does
// not follow a later theme change. Qt picks the disabled pixmap when updateArrows disables the
// button.
QIcon arrowIcon(char32_t glyph) {
  const ThemeData& theme = GlobalTheme::theme();
  QIcon icon;
  icon.addPixmap(glyphPixmap(glyph, theme.appBarIconColor, kArrowSize), QIcon::Normal);
  icon.addPixmap(glyphPixmap(glyph, theme.disabledColor, kArrowSize), QIcon::Disabled);
  return icon;
}

QToolButton* arrowButton(char32_t glyph, const QString& name, const QString& text, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAccessibleName(text);
  button->setToolTip(text);
  button->setAutoRaise(true);
  button->setIconSize(QSize(kArrowSize, kArrowSize));
  button->setIcon(arrowIcon(glyph));
  return button;
}

// None while the route stack builds its first page, this frame with it: it
// is registered once built.
NavigationService* navigation() { return locator().find<NavigationService>(); }

// None in tests of one page, which frame it without the rail's controller on
// purpose: the frame then has no rail, and the rail stays extended.
NavigationController* railController() { return locator().find<NavigationController>(); }

}  // namespace

BuildDesktop::BuildDesktop(QWidget* page, QWidget* parent) : QWidget(parent), page_(page) {
  setObjectName(QStringLiteral("desktopFrame"));
  // The starting size class, against which resizeEvent detects a crossing.
  phone_ = Screen::isPhone();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildAppBar());

  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("frameBody"));
  // A plain child widget does not fill itself with its palette's window colour; without this the
  // colour set below would not be painted.
  body->setAutoFillBackground(true);
  QPalette palette = body->palette();
  palette.setColor(QPalette::Window, GlobalTheme::theme().navigationRailBackgroundColor);
  body->setPalette(palette);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(buildRailColumn(body));
  auto* divider = new QFrame(body);
  divider->setObjectName(QStringLiteral("frameDivider"));
  divider->setFixedWidth(1);
  row->addWidget(divider);
  // The layout makes the body the page's parent, so the page is deleted with the frame. Its
  // stretch gives it all the width that the rail column and the divider leave; a null page leaves
  // just those two.
  if (page_) row->addWidget(page_, 1);
  column->addWidget(body, 1);
  bindController();
}

// The order of the calls is the order from left to right: arrows, title slot, actions. The title
// slot alone has a stretch, so it takes the width the other two do not need.
QFrame* BuildDesktop::buildAppBar() {
  auto* appBar = new QFrame(this);
  appBar->setObjectName(QStringLiteral("desktopAppBar"));
  // The page's first input gets the focus, not the search field.
  appBar->setProperty(kFrameChromeProperty, true);
  appBar->setFixedHeight(kAppBarHeight);
  auto* bar = new QHBoxLayout(appBar);
  bar->setContentsMargins(8, 0, 8, 0);
  bar->setSpacing(0);
  buildArrows(bar, appBar);
  titleSlot_ = new QWidget(appBar);
  titleSlot_->setObjectName(QStringLiteral("titleSlot"));
  titleSlot_->setLayout(new QHBoxLayout);
  titleSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  titleSlot_->layout()->addWidget(buildSearchBar(titleSlot_));
  bar->addWidget(titleSlot_, 1);
  buildActions(bar, appBar);
  return appBar;
}

void BuildDesktop::buildArrows(QHBoxLayout* bar, QWidget* appBar) {
  auto* leading = new QWidget(appBar);
  leading->setFixedWidth(100);
  auto* arrows = new QHBoxLayout(leading);
  arrows->setContentsMargins(0, 0, 0, 0);
  back_ = arrowButton(glyphs::back, QStringLiteral("backArrow"), QStringLiteral("Back"), leading);
  forward_ = arrowButton(glyphs::forward, QStringLiteral("forwardArrow"), QStringLiteral("Forward"), leading);
  arrows->addWidget(back_);
  arrows->addWidget(forward_);
  bar->addWidget(leading);
}

void BuildDesktop::buildActions(QHBoxLayout* bar, QWidget* appBar) {
  actionSlot_ = new QWidget(appBar);
  actionSlot_->setObjectName(QStringLiteral("actionSlot"));
  auto* actions = new QHBoxLayout(actionSlot_);
  actions->setContentsMargins(0, 0, 0, 0);
  // Read once, while the frame is built: an override set later does not show until a new frame is
  // made.
  if (const auto override = api::basePathOverride()) {
    auto* address = new QLabel(*override, actionSlot_);
    address->setObjectName(QStringLiteral("basePathOverride"));
    actions->addWidget(address);
  }
  actions->addWidget(new UploadStatusIndicator(actionSlot_));
  actions->addWidget(new ActionButtons(actionSlot_));
  bar->addWidget(actionSlot_);
}

// Stacks the scrolled rail, the status line and the bottom row. Without a controller the scroll
// area stays empty and rail_ is null, but the status line, version label and menu button are still
// made, since updateRailChrome uses them unchecked.
QWidget* BuildDesktop::buildRailColumn(QWidget* body) {
  auto* controller = railController();
  railColumn_ = new QWidget(body);
  // A page's first control is its own, never a rail destination.
  railColumn_->setProperty(kFrameChromeProperty, true);
  auto* railLayout = new QVBoxLayout(railColumn_);
  railLayout->setContentsMargins(0, 0, 0, 8);
  auto* scroll = new QScrollArea(railColumn_);
  scroll->setProperty("transparent", true);
  setUpContentScroll(scroll);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rail_ = controller ? new NavRail(*controller, scroll) : nullptr;
  if (rail_) scroll->setWidget(rail_);
  // The stretch gives spare height to the scroll area, which keeps the status line and the menu
  // button at the bottom.
  railLayout->addWidget(scroll, 1);
  status_ = new RailStatusLine(railColumn_);
  auto* statusRow = new QHBoxLayout;
  statusRow->setContentsMargins(28, 0, 24, 8);
  statusRow->addWidget(status_);
  railLayout->addLayout(statusRow);

  version_ = new QLabel(railColumn_);
  version_->setObjectName(QStringLiteral("versionText"));
  // `find`: blank in tests of one page, which leave the application's state out.
  if (auto* state = locator().find<LocalState>()) version_->setText(QStringLiteral("v") + state->appInfo().version);
  auto* bottom = new QHBoxLayout;
  // The menu button sits centred in a strip as wide as the narrow rail.
  auto* menuStrip = new QWidget(railColumn_);
  menuStrip->setFixedWidth(kNarrowRail);
  auto* stripLayout = new QHBoxLayout(menuStrip);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  menu_ = new QToolButton(menuStrip);
  menu_->setObjectName(QStringLiteral("railMenu"));
  menu_->setAutoRaise(true);
  stripLayout->addWidget(menu_, 0, Qt::AlignCenter);
  bottom->addWidget(menuStrip);
  bottom->addStretch(1);
  bottom->addWidget(version_);
  bottom->addSpacing(24);
  railLayout->addLayout(bottom);
  return railColumn_;
}

// Runs once, after every widget exists. The two updates at the end set the first state themselves
// instead of waiting for a watched value to change.
void BuildDesktop::bindController() {
  // The service is looked up at each click, not captured, so the arrow works even if the service
  // was registered after the frame was built.
  connect(back_, &QToolButton::clicked, this, [] {
    if (auto* history = navigation()) history->back();
  });
  connect(forward_, &QToolButton::clicked, this, [] {
    if (auto* history = navigation()) history->forward();
  });
  if (rail_) {
    // Tab goes along the rail from top to bottom, then to the menu button
    // under it.
    const auto orderTabs = [this] {
      // Tab order links two particular widgets, so the link must be made again whenever a rebuild
      // changes the last button. An empty list has no last element to ask for.
      const auto buttons = rail_->destinationButtons();
      if (!buttons.isEmpty()) setTabOrder(buttons.last(), menu_);
    };
    connect(rail_, &NavRail::rebuilt, this, orderTabs);
    orderTabs();
  }
  if (auto* controller = railController()) {
    // The controller is captured by pointer and must outlive this connection. The click only
    // starts the toggle; the frame changes its look when isExtended reports the new value.
    connect(menu_, &QToolButton::clicked, this, [controller] { spawn(controller->menuToggle()); });
    controller->isExtended.watch(this, [this](const bool&) { updateRailChrome(); });
  }
  updateArrows();
  updateRailChrome();
}

// Until the history service is found, each show tries again; attached_ then prevents a second
// watch. The arrows are refreshed at once, because the update made during construction may have
// found no service and disabled both.
void BuildDesktop::showEvent(QShowEvent* event) {
  if (!attached_) {
    if (auto* history = navigation()) {
      attached_ = true;
      history->pagesChanged.watch(this, [this](const bool&) { updateArrows(); });
      updateArrows();
    }
  }
  QWidget::showEvent(event);
}

void BuildDesktop::resizeEvent(QResizeEvent* event) {
  // The rail's destinations depend on the window's size class: crossing it
  // rebuilds the rail at once.
  const bool phone = Screen::isPhone();
  if (phone != phone_) {
    // Stored before the controller is told, so a resize caused by the rebuild finds the class
    // already current and does not start another. Adding one gives the watched counter a value
    // different from its last.
    phone_ = phone;
    if (auto* controller = railController()) controller->changes.set(controller->changes.get() + 1);
  }
  QWidget::resizeEvent(event);
}

// Index counts from zero. With three entries and index 1 both arrows work; at index 2 forward is
// off, since 2 < 2 fails. Without a service both values are 0, and 0 >= 1 and 0 < -1 both fail, so
// both arrows are off.
void BuildDesktop::updateArrows() {
  auto* history = navigation();
  const int index = history ? history->currentIndex() : 0;
  const int length = history ? history->historyLength() : 0;
  back_->setEnabled(index >= 1);
  forward_->setEnabled(index < length - 1);
}

void BuildDesktop::updateRailChrome() {
  auto* controller = railController();
  // No controller counts as collapsed: a column of 80, no version and no status text.
  const bool extended = controller && controller->isExtended.get();
  const ThemeData& theme = GlobalTheme::theme();
  const QColor color = theme.isLight() ? QColor::fromRgba(0xFFF8F8F8) : theme.colorScheme.onSurface;
  // The text names what a click will do, not the present state, and serves as both tooltip and
  // accessible name.
  const QString text = extended ? QStringLiteral("Collapse navigation") : QStringLiteral("Expand navigation");
  menu_->setIcon(glyphIcon(extended ? glyphs::menuOpen : glyphs::menu, color, 22));
  menu_->setAccessibleName(text);
  menu_->setToolTip(text);
  // Blank in tests of one page: no blank line for screen readers.
  version_->setVisible(extended && !version_->text().isEmpty());
  status_->setTextShown(extended);
  // Between 220 and 80 the column gives up 140 pixels, which go to the page through its stretch.
  railColumn_->setFixedWidth(extended ? kExtendedRail : kNarrowRail);
}

}  // namespace veltrix
