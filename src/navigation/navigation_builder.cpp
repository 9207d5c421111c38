#include "navigation/navigation_builder.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "controllers/local_state.h"
#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

const QColor kFrameLine = QColor::fromRgba(0xFF45515F);
const QColor kArrowColor = QColor::fromRgba(0xFFAEB2B8);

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
  badge->adjustSize();
  return badge;
}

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
      attached_ = true;
      navigation->pagesChanged.watch(this, [this](const bool&) { rebuild(); });
      rebuild();
    }
  }
  QWidget::showEvent(event);
}

void NavRail::rebuild() {
  for (QToolButton* button : buttons_) {
    // Later, not now: the button may be the one whose click got us here.
    button->setObjectName(QString());
    button->hide();
    button->deleteLater();
  }
  buttons_.clear();
  while (QLayoutItem* item = column_->takeAt(0)) delete item;

  const bool extended = controller_.isExtended.get();
  const QList<NavItem> destinations = controller_.getDestinations();
  const std::optional<int> selected = controller_.selectedIndex();
  const QColor iconColor = GlobalTheme::theme().iconColor;
  setMinimumWidth(extended ? 220 : 80);
  setStyleSheet(QStringLiteral("QToolButton { color: %1; padding: 4px 12px; border: none; border-radius: 20px; }"
                               "QToolButton:checked { background: %2; }"
                               "QToolButton:hover { background: %3; }")
                    .arg(cssColor(iconColor), cssColor(withAlpha(iconColor, 40)), cssColor(withAlpha(iconColor, 20))));
  for (int i = 0; i < destinations.size(); ++i) {
    const NavItem& item = destinations[i];
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("rail:") + item.path);
    button->setCheckable(true);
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
      badge->move(8 + 20, 10 - 10 + 2);
    }
    connect(button, &QToolButton::clicked, this, [this, i] { controller_.navigate(i); });
    column_->addWidget(button);
    buttons_.append(button);
  }
  column_->addStretch(1);
}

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
  bar->addWidget(titleSlot_, 1);
  actionSlot_ = new QWidget(appBar);
  actionSlot_->setObjectName(QStringLiteral("actionSlot"));
  actionSlot_->setLayout(new QHBoxLayout);
  actionSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(actionSlot_);
  column->addWidget(appBar);

  auto* body = new QWidget(this);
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
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  rail_ = controller ? new NavRail(*controller, scroll) : nullptr;
  if (rail_) scroll->setWidget(rail_);
  railLayout->addWidget(scroll, 1);

  version_ = new QLabel(railColumn_);
  version_->setObjectName(QStringLiteral("versionText"));
  version_->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;")
                              .arg(cssColor(GlobalTheme::drawerVersionColor.isValid() ? GlobalTheme::drawerVersionColor
                                                                                       : theme.hintColor)));
  if (auto* state = locator().find<LocalState>()) version_->setText(QStringLiteral("v") + state->appInfo().version);
  auto* bottom = new QHBoxLayout;
  menu_ = new QToolButton(railColumn_);
  menu_->setObjectName(QStringLiteral("railMenu"));
  menu_->setAutoRaise(true);
  bottom->addWidget(menu_);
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

  connect(back_, &QToolButton::clicked, this, [] {
    if (auto* navigation = locator().find<NavigationService>()) navigation->back();
  });
  connect(forward_, &QToolButton::clicked, this, [] {
    if (auto* navigation = locator().find<NavigationService>()) navigation->forward();
  });
  if (controller) {
    connect(menu_, &QToolButton::clicked, this, [controller] { spawn(controller->menuToggle()); });
    controller->isExtended.watch(this, [this](const bool&) { updateRailChrome(); });
  }
  updateArrows();
  updateRailChrome();
}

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

void BuildDesktop::updateArrows() {
  auto* navigation = locator().find<NavigationService>();
  const int index = navigation ? navigation->currentIndex() : 0;
  const int length = navigation ? navigation->historyLength() : 0;
  back_->setEnabled(index >= 1);
  forward_->setEnabled(index < length - 1);
}

void BuildDesktop::updateRailChrome() {
  auto* controller = locator().find<NavigationController>();
  const bool extended = controller && controller->isExtended.get();
  const ThemeData& theme = GlobalTheme::theme();
  const QColor color = theme.isLight() ? QColor::fromRgba(0xFFF8F8F8) : theme.colorScheme.onSurface;
  menu_->setIcon(glyphIcon(extended ? glyphs::menuOpen : glyphs::menu, color, 22));
  version_->setVisible(extended);
  railColumn_->setFixedWidth(extended ? 220 : 80);
}

}  // namespace veltrix
