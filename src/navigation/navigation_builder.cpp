/*
 * Builds the desktop frame around a page: an app bar with history arrows, search field and user
 * button, and below it the rail column beside the page. State comes in through watch callbacks:
 * the rail remakes its buttons, the frame updates its arrows and the rail column's width, and the
 * status line shows downloads or low disk space. History steps and menu choices go out through
 * services looked up in the locator at the moment of the click. The navigation service may be
 * registered after the frame is constructed, so the rail and the frame each attach to it when
 * shown.
 */
#include "navigation/navigation_builder.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "api/api_config.h"
#include "controllers/attachment_service.h"
#include "controllers/auth_service.h"
#include "controllers/local_state.h"
#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "navigation/search_bar.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

// fromRgba reads 0xAARRGGBB, so the leading FF makes both colours opaque.
const QColor kFrameLine = QColor::fromRgba(0xFF45515F);
const QColor kArrowColor = QColor::fromRgba(0xFFAEB2B8);

// The icon carries its own Normal and Disabled pixmaps, so a disabled arrow appears in the theme's
// disabled colour and not in the grey that Qt would derive. updateArrows therefore only has to
// enable or disable the button.
QToolButton* arrowButton(char32_t glyph, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setIconSize(QSize(26, 26));
  button->setStyleSheet(QStringLiteral("QToolButton:hover { background: %1; border-radius: 4px; }")
                            .arg(cssColor(kFrameLine)));
  QIcon icon;
  icon.addPixmap(glyphPixmap(glyph, kArrowColor, 26), QIcon::Normal);
  icon.addPixmap(glyphPixmap(glyph, GlobalTheme::theme().disabledColor, 26), QIcon::Disabled);
  button->setIcon(icon);
  return button;
}

}  // namespace

QLabel* crawlerBadge(int count, QWidget* parent) {
  auto* badge = new QLabel(QString::number(count), parent);
  badge->setObjectName(QStringLiteral("crawlerBadge"));
  badge->setAlignment(Qt::AlignCenter);
  badge->setStyleSheet(QStringLiteral("QLabel#crawlerBadge { background: #f44336; color: white; font-size: 10px;"
                                      " border-radius: 4px; padding: 0px 4px 1px 4px; }"));
  // Sized last, so that the font and padding from the style sheet count. The rail places the badge
  // with move, and no layout would size it later.
  badge->adjustSize();
  return badge;
}

// Prepares an empty column, subscribes to the controller and fills the column through rebuild, so
// the first build and later ones take the same path. The controller is held by reference and used
// by later rebuilds and clicks, so it must outlive the rail.
NavRail::NavRail(NavigationController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(8, 8, 8, 8);
  column_->setSpacing(4);
  controller_.isExtended.watch(this, [this](const bool&) { rebuild(); });
  controller_.pendingCrawlerCount.watch(this, [this](const int&) { rebuild(); });
  controller_.changes.watch(this, [this](const int&) { rebuild(); });
  rebuild();
}

void NavRail::showEvent(QShowEvent* event) {
  // The route stack builds its first page before it is registered, so the
  // rail finds it only once shown.
  if (!attached_) {
    if (auto* navigation = locator().find<NavigationService>()) {
      // Set only when the service was found: a show that comes too early leaves it false and the
      // next one tries again, while repeated shows after that add no second watch.
      attached_ = true;
      navigation->pagesChanged.watch(this, [this](const bool&) { rebuild(); });
      // Catches up with pages that changed before the watch existed.
      rebuild();
    }
  }
  QWidget::showEvent(event);
}

// Throws all buttons away and makes new ones, reading the extended state, destinations, selection
// and theme afresh. Nothing is kept from the former buttons, so any state a button should show has
// to come from the controller.
void NavRail::rebuild() {
  for (QToolButton* button : buttons_) {
    // Later, not now: the button may be the one whose click got us here.
    button->setObjectName(QString());
    // Until the event loop deletes it, the old button is still a child of the rail. Hiding it
    // keeps it from being drawn beside its replacement, and the emptied name keeps lookups by name
    // from finding it.
    button->hide();
    button->deleteLater();
  }
  // The layout items taken out next do not own the buttons, so deleting them frees only the items.
  // The stretch goes with them; otherwise one more would pile up at each rebuild.
  buttons_.clear();
  while (QLayoutItem* item = column_->takeAt(0)) delete item;

  const bool extended = controller_.isExtended.get();
  const QList<NavItem> destinations = controller_.getDestinations();
  const std::optional<int> selected = controller_.selectedIndex();
  const QColor iconColor = GlobalTheme::theme().iconColor;
  // Only a minimum; updateRailChrome fixes the surrounding column to the same two widths.
  setMinimumWidth(extended ? 220 : 80);
  // The checked and hover rules weigh the same, so the later one wins: a checked button under the
  // mouse shows the hover background.
  setStyleSheet(QStringLiteral("QToolButton { color: %1; padding: 4px 12px; border: none; border-radius: 20px; }"
                               "QToolButton:checked { background: %2; }"
                               "QToolButton:hover { background: %3; }")
                    .arg(cssColor(iconColor), cssColor(withAlpha(iconColor, 40)), cssColor(withAlpha(iconColor, 20))));
  for (int i = 0; i < destinations.size(); ++i) {
    const NavItem& item = destinations[i];
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("rail:") + item.path);
    button->setCheckable(true);
    // selected is an optional: when it is empty the comparison is false for each index and no
    // button is checked.
    button->setChecked(selected == i);
    button->setAutoRaise(true);
    button->setToolButtonStyle(extended ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    button->setText(item.label);
    button->setToolTip(item.label);
    button->setIcon(glyphIcon(item.icon, iconColor, 20));
    button->setIconSize(QSize(25, 20));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(40);
    if (item.path == QStringLiteral("/crawlers") && controller_.pendingCrawlerCount.get() != 0) {
      auto* badge = crawlerBadge(controller_.pendingCrawlerCount.get(), button);
      // Position inside the button, 28 pixels from its left edge and 2 from its top. As a child of
      // the button, the badge goes away with it.
      badge->move(8 + 20, 10 - 10 + 2);
    }
    connect(button, &QToolButton::clicked, this, [this, i] { controller_.navigate(i); });
    column_->addWidget(button);
    buttons_.append(button);
  }
  // Takes up the spare height, so the buttons stay together at the top.
  column_->addStretch(1);
}

// Lays out the app bar and the body, connects the signals, and only then calls the two update
// methods, which need the arrows, menu button, version label, status line and rail column to
// exist. The controller may be absent: there is then no rail, the menu button does nothing and the
// column stays narrow. The page may be null too, and its place is then left out of the row.
BuildDesktop::BuildDesktop(QWidget* page, QWidget* parent) : QWidget(parent), page_(page) {
  auto* controller = locator().find<NavigationController>();
  const ThemeData& theme = GlobalTheme::theme();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* appBar = new QFrame(this);
  appBar->setObjectName(QStringLiteral("desktopAppBar"));
  appBar->setFixedHeight(60);
  appBar->setStyleSheet(QStringLiteral("QFrame#desktopAppBar { background: %1; border-bottom: 1px solid %2; }")
                            .arg(cssColor(theme.appBarBackgroundColor), cssColor(kFrameLine)));
  auto* bar = new QHBoxLayout(appBar);
  bar->setContentsMargins(8, 0, 8, 0);
  bar->setSpacing(0);
  auto* leading = new QWidget(appBar);
  leading->setFixedWidth(100);
  auto* arrows = new QHBoxLayout(leading);
  arrows->setContentsMargins(0, 0, 0, 0);
  back_ = arrowButton(glyphs::back, leading);
  back_->setObjectName(QStringLiteral("backArrow"));
  forward_ = arrowButton(glyphs::forward, leading);
  forward_->setObjectName(QStringLiteral("forwardArrow"));
  arrows->addWidget(back_);
  arrows->addWidget(forward_);
  bar->addWidget(leading);
  titleSlot_ = new QWidget(appBar);
  titleSlot_->setObjectName(QStringLiteral("titleSlot"));
  titleSlot_->setLayout(new QHBoxLayout);
  titleSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  titleSlot_->layout()->addWidget(buildSearchBar(titleSlot_));
  // The only stretch in the bar, so the search field takes the spare width and the actions stay at
  // the right edge.
  bar->addWidget(titleSlot_, 1);
  actionSlot_ = new QWidget(appBar);
  actionSlot_->setObjectName(QStringLiteral("actionSlot"));
  actionSlot_->setLayout(new QHBoxLayout);
  actionSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  // With an override set, its text stands to the left of the user button; otherwise the slot holds
  // the button alone.
  if (const auto override = api::basePathOverride()) {
    auto* address = new QLabel(*override, actionSlot_);
    address->setObjectName(QStringLiteral("basePathOverride"));
    address->setStyleSheet(QStringLiteral("color: %1; padding: 0 12px;").arg(cssColor(kArrowColor)));
    actionSlot_->layout()->addWidget(address);
  }
  actionSlot_->layout()->addWidget(new ActionButtons(actionSlot_));
  bar->addWidget(actionSlot_);
  column->addWidget(appBar);

  auto* body = new QWidget(this);
  // A plain child widget does not paint its own palette background unless this is on, and the
  // rail's colour set below would not show.
  body->setAutoFillBackground(true);
  QPalette palette = body->palette();
  palette.setColor(QPalette::Window, theme.navigationRailBackgroundColor);
  body->setPalette(palette);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  railColumn_ = new QWidget(body);
  auto* railLayout = new QVBoxLayout(railColumn_);
  railLayout->setContentsMargins(0, 0, 0, 8);
  auto* scroll = new QScrollArea(railColumn_);
  scroll->setFrameShape(QFrame::NoFrame);
  // The rail is resized to the viewport and the horizontal bar is off, so a rail taller than the
  // window scrolls up and down only.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Both the scroll area and the rail inside its viewport are cleared, so that the body's colour
  // shows through.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  // Stays null without a controller, so users of rail() have to check it.
  rail_ = controller ? new NavRail(*controller, scroll) : nullptr;
  if (rail_) scroll->setWidget(rail_);
  railLayout->addWidget(scroll, 1);
  status_ = new RailStatusLine(railColumn_);
  auto* statusRow = new QHBoxLayout;
  statusRow->setContentsMargins(28, 0, 24, 8);
  statusRow->addWidget(status_);
  railLayout->addLayout(statusRow);

  version_ = new QLabel(railColumn_);
  version_->setObjectName(QStringLiteral("versionText"));
  // An invalid drawerVersionColor counts as not set, and the theme's hint colour is used.
  // RailStatusLine::refresh makes the same choice, so the two texts match.
  version_->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;")
                              .arg(cssColor(GlobalTheme::drawerVersionColor.isValid() ? GlobalTheme::drawerVersionColor
                                                                                       : theme.hintColor)));
  if (auto* state = locator().find<LocalState>()) version_->setText(QStringLiteral("v") + state->appInfo().version);
  auto* bottom = new QHBoxLayout;
  // The menu button sits centred in a strip as wide as the narrow rail.
  auto* menuStrip = new QWidget(railColumn_);
  menuStrip->setFixedWidth(80);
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
  row->addWidget(railColumn_);

  auto* divider = new QFrame(body);
  divider->setFixedWidth(1);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(theme.isLight() ? kFrameLine : theme.dividerColor)));
  row->addWidget(divider);
  if (page_) row->addWidget(page_, 1);
  column->addWidget(body, 1);

  // The service is looked up at each click, because it may be registered only after this
  // constructor has run. Until then a click does nothing.
  connect(back_, &QToolButton::clicked, this, [] {
    if (auto* navigation = locator().find<NavigationService>()) navigation->back();
  });
  connect(forward_, &QToolButton::clicked, this, [] {
    if (auto* navigation = locator().find<NavigationService>()) navigation->forward();
  });
  if (controller) {
    // The click does not touch the column width or the icon itself; those follow through the
    // isExtended watch below.
    connect(menu_, &QToolButton::clicked, this, [controller] { spawn(controller->menuToggle()); });
    controller->isExtended.watch(this, [this](const bool&) { updateRailChrome(); });
  }
  // Gives the arrows and the rail column their first state, without waiting for a change to be
  // reported.
  updateArrows();
  updateRailChrome();
}

// Attaches to the navigation service once, on the first show that finds it, and refreshes the
// arrows right away, since the history may have grown between construction and this moment.
void BuildDesktop::showEvent(QShowEvent* event) {
  if (!attached_) {
    if (auto* navigation = locator().find<NavigationService>()) {
      attached_ = true;
      navigation->pagesChanged.watch(this, [this](const bool&) { updateArrows(); });
      updateArrows();
    }
  }
  QWidget::showEvent(event);
}

// Back needs an entry before the current one and forward an entry after it: in a history of three,
// index 1 enables both and index 2 only back. Without a service the values are 0 and 0, and since
// neither 0 >= 1 nor 0 < -1 holds, both arrows are off.
void BuildDesktop::updateArrows() {
  auto* navigation = locator().find<NavigationService>();
  const int index = navigation ? navigation->currentIndex() : 0;
  const int length = navigation ? navigation->historyLength() : 0;
  back_->setEnabled(index >= 1);
  forward_->setEnabled(index < length - 1);
}

// Keeps the menu icon, the version label, the status text and the column width in step with the
// extended state. A missing controller counts as not extended. The constructor calls it once, and
// afterwards each reported change of isExtended does.
void BuildDesktop::updateRailChrome() {
  auto* controller = locator().find<NavigationController>();
  const bool extended = controller && controller->isExtended.get();
  const ThemeData& theme = GlobalTheme::theme();
  const QColor color = theme.isLight() ? QColor::fromRgba(0xFFF8F8F8) : theme.colorScheme.onSurface;
  menu_->setIcon(glyphIcon(extended ? glyphs::menuOpen : glyphs::menu, color, 22));
  version_->setVisible(extended);
  status_->setTextShown(extended);
  // Has to match the minimum widths in NavRail::rebuild: a narrower column would cut the buttons
  // off, since the scroll area has no horizontal bar.
  railColumn_->setFixedWidth(extended ? 220 : 80);
}

// An empty name adds nothing: "Ann" and "Lee" give "AL", "Ann" and an empty last name give "A".
// The case is left as it is.
QString userInitials(const QString& firstName, const QString& lastName) {
  return firstName.left(1) + lastName.left(1);
}

// Raises the first character and lowers all the others, so "jSMITH" becomes "Jsmith"; an empty
// name stays empty.
QString menuUserName(const QString& username) { return username.left(1).toUpper() + username.mid(1).toLower(); }

namespace {

// Only the height is fixed; the width comes from the menu's layout.
QFrame* menuDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(withAlpha(GlobalTheme::theme().dividerColor, 100))));
  return line;
}

// Gives an entry its look only; the caller names it and connects its click.
QPushButton* menuEntry(char32_t icon, const QString& text, QWidget* parent) {
  auto* entry = new QPushButton(glyphIcon(icon, GlobalTheme::theme().iconColor, 20), text, parent);
  entry->setFlat(true);
  entry->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 16px; border: none; }"
                                      "QPushButton:hover { background: %1; }")
                           .arg(cssColor(GlobalTheme::theme().hoverColor)));
  return entry;
}

}  // namespace

// Draws the avatar once and opens the menu on a click. The theme's colours are read here and not
// watched, so another theme reaches the button only when it is built again.
ActionButtons::ActionButtons(QWidget* parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("userButton"));
  setAutoRaise(true);
  const ThemeData& theme = GlobalTheme::theme();
  const QColor glyph = theme.isLight() ? theme.primaryColor : theme.dialogBackgroundColor;
  // A round white avatar with the user glyph.
  QPixmap avatar(28, 28);
  // A new pixmap has undefined contents, so without this the corners around the circle could show
  // anything.
  avatar.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap is copied into the icon, because a pixmap
    // must not be copied while it is being painted on.
    QPainter painter(&avatar);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(0, 0, 28, 28);
    // A 16 pixel glyph in a 28 pixel circle leaves 12, so an offset of 6 on both axes centres it.
    painter.drawPixmap(6, 6, glyphPixmap(glyphs::user, glyph, 16));
  }
  setIcon(QIcon(avatar));
  setIconSize(QSize(28, 28));
  if (theme.isLight()) {
    setStyleSheet(QStringLiteral("QToolButton:hover { background: %1; border-radius: 14px; }").arg(cssColor(kFrameLine)));
  }
  connect(this, &QToolButton::clicked, this, [this] { openMenu(); });
}

// Builds the menu anew at each opening from the user and light mode of that moment, so an open
// menu watches nothing. The returned popup belongs to this button and deletes itself when closed,
// so a caller must not delete it or hold on to it beyond that.
QWidget* ActionButtons::openMenu() {
  if (menu_) menu_->close();
  const ThemeData& theme = GlobalTheme::theme();
  // A popup closes by itself on a click outside it, and together with the attribute below that
  // also frees it.
  auto* menu = new QFrame(this, Qt::Popup);
  menu->setObjectName(QStringLiteral("userMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The rule is tied to the object name because labels and dividers are QFrames as well and would
  // otherwise get the same background and border.
  menu->setStyleSheet(QStringLiteral("QFrame#userMenu { background: %1; border: 1px solid %2; }")
                          .arg(cssColor(theme.cardColor), cssColor(theme.dividerColor)));
  auto* shadow = new QGraphicsDropShadowEffect(menu);
  shadow->setColor(QColor(0, 0, 0, 100));
  shadow->setOffset(-2, 8);
  shadow->setBlurRadius(10);
  menu->setGraphicsEffect(shadow);
  menu->setFixedWidth(300);
  auto* list = new QVBoxLayout(menu);
  list->setContentsMargins(0, 8, 0, 8);
  list->setSpacing(0);

  const auto* auth = locator().find<AuthService>();
  // Without a service or a signed-in user the three labels stay empty, but the menu still opens
  // and its entries work as usual.
  const std::optional<User> user = auth ? auth->user.get() : std::nullopt;
  auto* userLine = new QWidget(menu);
  auto* userRow = new QHBoxLayout(userLine);
  userRow->setContentsMargins(16, 8, 16, 8);
  auto* initials = new QLabel(user ? userInitials(user->firstName(), user->lastName()) : QString(), userLine);
  initials->setObjectName(QStringLiteral("userInitials"));
  initials->setAlignment(Qt::AlignCenter);
  initials->setFixedSize(40, 40);
  // The radius is half of the fixed 40 pixels, which makes the label a circle.
  initials->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px;")
                              .arg(cssColor(theme.primaryColor), cssColor(theme.colorScheme.onPrimary)));
  userRow->addWidget(initials);
  auto* names = new QVBoxLayout;
  auto* name = new QLabel(user ? menuUserName(user->username()) : QString(), userLine);
  name->setObjectName(QStringLiteral("userName"));
  name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
  auto* email = new QLabel(user ? user->email() : QString(), userLine);
  email->setObjectName(QStringLiteral("userEmail"));
  email->setStyleSheet(QStringLiteral("font-size: 14px;"));
  names->addWidget(name);
  names->addWidget(email);
  userRow->addLayout(names, 1);
  list->addWidget(userLine);
  list->addWidget(menuDivider(menu));

  auto* lightRow = new QWidget(menu);
  auto* light = new QHBoxLayout(lightRow);
  light->setContentsMargins(16, 6, 16, 6);
  light->addWidget(glyphLabel(glyphs::lightMode, theme.iconColor, 20, 0, lightRow));
  light->addWidget(new QLabel(QStringLiteral("Light Mode"), lightRow), 1);
  auto* lightSwitch = new QCheckBox(lightRow);
  lightSwitch->setObjectName(QStringLiteral("lightModeSwitch"));
  auto* state = locator().find<LocalState>();
  // Set before the connection below is made; otherwise showing the present state would count as a
  // toggle and close the menu.
  lightSwitch->setChecked(state && state->isLightMode.get());
  // Switched after the click has been handled: the switch rebuilds the page
  // this menu belongs to.
  connect(lightSwitch, &QCheckBox::toggled, menu, [menu](bool on) {
    menu->close();
    // The context is qApp and not the menu: the menu is deleted after closing, and a timer bound
    // to it would be cancelled with it. For the same reason the lambda captures only the new
    // value.
    QTimer::singleShot(0, qApp, [on] {
      if (auto* state = locator().find<LocalState>()) state->toggleLightMode(on);
    });
  });
  light->addWidget(lightSwitch);
  list->addWidget(lightRow);
  list->addWidget(menuDivider(menu));

  auto* settings = menuEntry(glyphs::settings, QStringLiteral("Settings"), menu);
  settings->setObjectName(QStringLiteral("settingsEntry"));
  connect(settings, &QPushButton::clicked, menu, [menu] {
    // Closing merely schedules the deletion of the menu, so the handler can go on and push the
    // page.
    menu->close();
    if (auto* navigation = locator().find<NavigationService>()) navigation->push(QStringLiteral("/settings"));
  });
  list->addWidget(settings);
  list->addWidget(menuDivider(menu));

  auto* signOut = menuEntry(glyphs::signOut, QStringLiteral("Sign out"), menu);
  signOut->setObjectName(QStringLiteral("signOutEntry"));
  connect(signOut, &QPushButton::clicked, menu, [menu] {
    if (auto* auth = locator().find<AuthService>()) spawn(auth->logout());
    menu->close();
  });
  list->addWidget(signOut);

  // The position below depends on the menu's width, so its size has to be settled first.
  menu->adjustSize();
  // Lines up the right edges and hangs the menu from the button's lower edge: for a button 40 wide
  // and a menu of 300, x is -260 in the button's coordinates.
  menu->move(mapToGlobal(QPoint(width() - menu->width(), height())));
  menu->show();
  menu_ = menu;
  return menu;
}

// Puts the spinner, icon and label in one row, of which refresh shows either the spinner or the
// icon. All watches lead to that one method, which reads every value again, so the order of the
// changes does not matter. Without the service nothing is watched, and the closing refresh hides
// the line.
RailStatusLine::RailStatusLine(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("railStatusLine"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  spinner_ = new ProgressSpinner(20, 2, this);
  spinner_->setColor(GlobalTheme::theme().disabledColor);
  row->addWidget(spinner_);
  icon_ = new QLabel(this);
  icon_->setFixedSize(22, 22);
  row->addWidget(icon_);
  label_ = new QLabel(this);
  label_->setStyleSheet(QStringLiteral("font-size: 13px;"));
  row->addWidget(label_, 1);
  if (auto* attachments = locator().find<AttachmentService>()) {
    attachments->downloadPhase.watch(this, [this](const QString&) { refresh(); });
    attachments->downloadTotal.watch(this, [this](const int&) { refresh(); });
    attachments->downloadDone.watch(this, [this](const int&) { refresh(); });
    attachments->hasEnoughDiskSpace.watch(this, [this](const bool&) { refresh(); });
    attachments->aboveCriticalDiskSpace.watch(this, [this](const bool&) { refresh(); });
  }
  refresh();
}

// Hides the label alone, so the narrow rail still shows the spinner or the warning icon. refresh
// changes the label's text and style but not its visibility, so this setting lasts.
void RailStatusLine::setTextShown(bool shown) { label_->setVisible(shown); }

QString RailStatusLine::text() const { return label_->text(); }

// An empty result means the spinner runs without a known share. While a disk warning is up, the
// value is the one set before it.
std::optional<double> RailStatusLine::progress() const { return spinner_->value(); }

// Picks one of three states in order of weight: a disk warning first, then download progress, and
// with nothing to download a hidden line.
void RailStatusLine::refresh() {
  const auto* attachments = locator().find<AttachmentService>();
  const bool enoughSpace = !attachments || attachments->hasEnoughDiskSpace.get();
  warning_ = !enoughSpace;
  if (warning_) {
    // warning_ can be true only if the service was found, because a missing one counts as enough
    // space; the pointer is used unchecked on that ground.
    warningColor_ = attachments->aboveCriticalDiskSpace.get() ? QColor::fromRgba(0xFFF8A939)
                                                              : QColor::fromRgba(0xFFF9534E);
    icon_->setPixmap(glyphPixmap(glyphs::warning, warningColor_, 22));
    label_->setText(QStringLiteral("Low disk space"));
    label_->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(cssColor(withOpacity(warningColor_, 0.6))));
    spinner_->hide();
    icon_->show();
    // The warning shows even when no download is running, and the return keeps the progress part
    // from replacing it.
    setVisible(true);
    return;
  }
  const int total = attachments ? attachments->downloadTotal.get() : 0;
  const int done = attachments ? attachments->downloadDone.get() : 0;
  // Totals of 1 to 4 run the spinner without a share; from 5 on it shows one, so 2 of 8 gives
  // 0.25. The cast is needed because dividing the integers would give 0 until the last item is
  // done.
  if (total == 0) {
    spinner_->setValue(0.0);
  } else if (total < 5) {
    spinner_->setValue(std::nullopt);
  } else {
    spinner_->setValue(static_cast<double>(done) / total);
  }
  // With no phase the text would end in a space; trimming leaves just "Loading".
  label_->setText((QStringLiteral("Loading ") + (attachments ? attachments->downloadPhase.get() : QString())).trimmed());
  const QColor versionColor =
      GlobalTheme::drawerVersionColor.isValid() ? GlobalTheme::drawerVersionColor : GlobalTheme::theme().hintColor;
  // Set at each refresh, because an earlier warning may have left its own colour on the label.
  label_->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(cssColor(versionColor)));
  icon_->hide();
  spinner_->show();
  // Brings the line back when a download starts and removes it once the total returns to 0, also
  // after a warning has ended.
  setVisible(total != 0);
}

}  // namespace veltrix
