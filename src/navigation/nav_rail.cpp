/*
 * Shows the destinations of the navigation controller as a column of checkable buttons and adds
 * arrow and Enter handling to them. Observed changes all lead to rebuild, which drops the buttons
 * and makes new ones from the controller's present state, so no button is updated in place. A
 * click notes on the controller whether the keyboard was on the button and then navigates by path;
 * a rail shown before it is attached reads that note and takes the focus.
 */
#include "navigation/nav_rail.h"

#include <QKeyEvent>
#include <QLabel>

#include <QVBoxLayout>
#include <algorithm>

#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "widgets/deferred_delete.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
constexpr int kExtendedWidth = 220;
constexpr int kNarrowWidth = 80;
constexpr int kIconSize = 20;

QIcon destinationIcon(const NavItem& item) { return glyphIcon(item.icon, GlobalTheme::theme().iconColor, kIconSize); }
}  // namespace

QLabel* crawlerBadge(int count, QWidget* parent) {
  auto* badge = new QLabel(QString::number(count), parent);
  badge->setObjectName(QStringLiteral("crawlerBadge"));
  badge->setAlignment(Qt::AlignCenter);
  // The rail places the badge with move and no layout sizes it, so it takes its size from its text
  // here.
  badge->adjustSize();
  return badge;
}

NavRail::NavRail(NavigationController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("navRail"));
  setAccessibleName(QStringLiteral("Navigation"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(8, 8, 8, 8);
  column_->setSpacing(4);
  // The callbacks ignore the value they are given; rebuild reads everything from the controller
  // again.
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
      // Set only once the service is found: until then each show tries again, and afterwards no
      // second watch is added.
      attached_ = true;
      navigation->pagesChanged.watch(this, [this](const bool&) { rebuild(); });
      rebuild();
    }
    if (controller_.railKeepsFocus) {
      // Cleared as it is read, so one click moves the focus to a new rail only once.
      controller_.railKeepsFocus = false;
      const std::optional<int> selected = controller_.selectedIndex();
      if (selected && *selected < buttons_.size()) buttons_[*selected]->setFocus(Qt::OtherFocusReason);
    }
  }
  QWidget::showEvent(event);
}

void NavRail::rebuild() {
  // The window's focus widget is asked instead of hasFocus, so this also holds while the window is
  // inactive. It has to run before the list is emptied.
  const bool hadFocus =
      std::any_of(buttons_.begin(), buttons_.end(), [](QToolButton* b) { return b->window()->focusWidget() == b; });
  for (QToolButton* button : buttons_) {
    // Later, not now: the button may be the one whose click got us here.
    deleteWhenIdle(button);
  }
  // The old buttons may live on for a while, but the event filter ignores any button that is not
  // in this list.
  buttons_.clear();
  while (QLayoutItem* item = column_->takeAt(0)) delete item;

  const bool extended = controller_.isExtended.get();
  const std::optional<int> selected = controller_.selectedIndex();
  setMinimumWidth(extended ? kExtendedWidth : kNarrowWidth);
  const QList<NavItem> destinations = controller_.getDestinations();
  for (int i = 0; i < destinations.size(); ++i) {
    // An empty selection equals no index, so then no button is checked.
    QToolButton* button = destinationButton(destinations[i], extended, selected == i);
    column_->addWidget(button);
    buttons_.append(button);
  }
  column_->addStretch(1);
  for (int i = 1; i < buttons_.size(); ++i) setTabOrder(buttons_[i - 1], buttons_[i]);
  // Sent after the list and its Tab order are complete, so a listener that calls
  // destinationButtons gets the new ones.
  Q_EMIT rebuilt();
  // The keyboard user stays on the rail, on the current destination.
  if (hadFocus && isVisible() && !buttons_.isEmpty()) buttons_[selected.value_or(0)]->setFocus(Qt::OtherFocusReason);
}

QToolButton* NavRail::destinationButton(const NavItem& item, bool extended, bool selected) {
  auto* button = new QToolButton(this);
  button->setObjectName(QStringLiteral("rail:") + item.path);
  button->setCheckable(true);
  button->setChecked(selected);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setToolButtonStyle(extended ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
  button->setText(item.label);
  button->setToolTip(item.label);
  // A screen reader hears which destination is the current one.
  button->setAccessibleName(item.label);
  button->setAccessibleDescription(selected ? QStringLiteral("Current page") : QString());
  button->setIcon(destinationIcon(item));
  button->setIconSize(QSize(25, kIconSize));
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMinimumHeight(40);
  if (item.path == QStringLiteral("/crawlers") && controller_.pendingCrawlerCount.get() != 0) {
    auto* badge = crawlerBadge(controller_.pendingCrawlerCount.get(), button);
    badge->move(8 + kIconSize, 2);
  }
  // Key presses go to the focused button, not to the rail, so the rail has to filter them.
  button->installEventFilter(this);
  // The click goes to the destination the button shows, whatever the list is by then.
  connect(button, &QToolButton::clicked, this, [this, button, path = item.path] {
    // Stored before navigating, because navigation can rebuild the rail and replace this button.
    controller_.railKeepsFocus = button->window()->focusWidget() == button;
    controller_.navigateTo(path);
  });
  return button;
}

}  // namespace veltrix

namespace veltrix {

bool NavRail::eventFilter(QObject* watched, QEvent* event) {
  // Up and Down move along the rail, Enter opens the focused destination
  // (Space does too, as on every button).
  auto* button = qobject_cast<QToolButton*>(watched);
  if (event->type() != QEvent::KeyPress || !button || !buttons_.contains(button)) {
    return QWidget::eventFilter(watched, event);
  }
  const int key = static_cast<QKeyEvent*>(event)->key();
  const int index = static_cast<int>(buttons_.indexOf(button));
  if (key == Qt::Key_Down || key == Qt::Key_Up) {
    // The ends hold instead of wrapping: with five buttons, Down on index 4 stays at 4 and Up on 0
    // stays at 0. The key is consumed there too.
    const int next = std::clamp(index + (key == Qt::Key_Down ? 1 : -1), 0, static_cast<int>(buttons_.size()) - 1);
    buttons_[next]->setFocus(Qt::TabFocusReason);
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Runs the same handler as a mouse click, which may rebuild the rail, so the button is not
    // used after this.
    button->click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace veltrix
