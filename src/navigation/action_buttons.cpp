#include "navigation/action_buttons.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "controllers/auth_service.h"
#include "controllers/local_state.h"
#include "controllers/navigation_service.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kAvatarSize = 28;
constexpr int kMenuWidth = 300;

QFrame* menuDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(QStringLiteral("menuDivider"));
  line->setFixedHeight(1);
  return line;
}

QPushButton* menuEntry(char32_t icon, const QString& text, const QString& name, QWidget* parent) {
  auto* entry = new QPushButton(glyphIcon(icon, GlobalTheme::theme().cardIconColor, 20), text, parent);
  entry->setObjectName(name);
  entry->setAccessibleName(text);
  entry->setFlat(true);
  // Return and Enter press an entry as Space does.
  entry->setAutoDefault(true);
  return entry;
}

// A round white avatar with the user glyph.
QIcon avatarIcon() {
  const ThemeData& theme = GlobalTheme::theme();
  const QColor glyph = theme.isLight() ? theme.primaryColor : theme.dialogBackgroundColor;
  QPixmap avatar(kAvatarSize, kAvatarSize);
  avatar.fill(Qt::transparent);
  QPainter painter(&avatar);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(0, 0, kAvatarSize, kAvatarSize);
  painter.drawPixmap(6, 6, glyphPixmap(glyphs::user, glyph, 16));
  painter.end();
  return QIcon(avatar);
}

}  // namespace

QString userInitials(const QString& firstName, const QString& lastName) { return firstName.left(1) + lastName.left(1); }

QString menuUserName(const QString& username) { return username.left(1).toUpper() + username.mid(1).toLower(); }

ActionButtons::ActionButtons(QWidget* parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("userButton"));
  setAccessibleName(QStringLiteral("User menu"));
  setToolTip(QStringLiteral("User menu"));
  setAutoRaise(true);
  setFocusPolicy(Qt::StrongFocus);
  setIcon(avatarIcon());
  setIconSize(QSize(kAvatarSize, kAvatarSize));
  connect(this, &QToolButton::clicked, this, [this] { openMenu(); });
}

namespace {

// The menu lies inside the window, over a clear layer that closes it on a
// click outside: a popup window of its own would be missing from the
// window's accessibility tree. Esc, or the keyboard leaving the menu,
// closes it too; the layer goes with the menu.
class MenuLayer : public QWidget {
 public:
  MenuLayer(QWidget* window, QPointer<QWidget> opener) : QWidget(window), opener_(std::move(opener)) {
    setGeometry(window->rect());
    window->installEventFilter(this);
    // Closed a turn later: the page's focus rule first finds the entry the
    // keys left still there, and leaves them where they went.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (menu_ && now && !menu_->isAncestorOf(now)) {
        QTimer::singleShot(0, menu_, [menu = menu_] {
          if (menu) menu->close();
        });
      }
    });
  }
  void hold(QFrame* menu) {
    menu_ = menu;
    menu->installEventFilter(this);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override { closeToOpener(); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == menu_ && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Escape) {
        closeToOpener();
        return true;
      }
      // Return presses the focused entry as Space does, the switch too.
      auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focused && menu_->isAncestorOf(focused)) {
        focused->click();
        return true;
      }
    }
    if (watched == menu_ && event->type() == QEvent::Hide) {
      // Back to the button, unless the keyboard has gone elsewhere: the
      // program's own place, which the page's focus rule leaves, not a move
      // off the page to be mended with the control nearest the menu's entry.
      QWidget* focus = QApplication::focusWidget();
      if (opener_ && (!focus || isAncestorOf(focus))) placeFocus(opener_);
      hide();
      deleteLater();
    }
    if (watched == parentWidget() && event->type() == QEvent::Resize && menu_) menu_->close();
    return QWidget::eventFilter(watched, event);
  }
  // The keyboard goes back to the button, and the menu follows it out:
  // hidden with the keys inside, it would hand them to the page instead.
  void closeToOpener() {
    QWidget* focus = QApplication::focusWidget();
    if (opener_ && focus && isAncestorOf(focus)) {
      placeFocus(opener_);
      return;
    }
    if (menu_) menu_->close();
  }
  // Tab and the arrows go round the menu's entries; the keyboard never
  // leaves the open menu for the page behind it.
  bool focusNextPrevChild(bool next) override {
    if (!menu_) return QWidget::focusNextPrevChild(next);
    focusNextStopWithin(menu_, next);
    return true;
  }

 private:
  QPointer<QWidget> opener_;
  QPointer<QFrame> menu_;
};

}  // namespace

QWidget* ActionButtons::openMenu() {
  if (menu_) menu_->close();
  auto* layer = new MenuLayer(window(), this);
  auto* menu = new QFrame(layer);
  layer->hold(menu);
  menu->setObjectName(QStringLiteral("userMenu"));
  menu->setAccessibleName(QStringLiteral("User menu"));
  auto* shadow = new QGraphicsDropShadowEffect(menu);
  shadow->setColor(QColor(0, 0, 0, 100));
  shadow->setOffset(-2, 8);
  shadow->setBlurRadius(10);
  menu->setGraphicsEffect(shadow);
  menu->setFixedWidth(kMenuWidth);
  auto* list = new QVBoxLayout(menu);
  list->setContentsMargins(0, 8, 0, 8);
  list->setSpacing(0);
  buildUserLine(menu, list);
  list->addWidget(menuDivider(menu));
  buildLightModeRow(menu, list);
  list->addWidget(menuDivider(menu));
  buildEntries(menu, list);

  menu->adjustSize();
  menu->move(mapTo(window(), QPoint(width() - menu->width(), height())));
  layer->show();
  layer->raise();
  // The menu takes the keyboard: the first control has the focus, Esc closes it.
  if (auto* first = menu->findChild<QCheckBox*>()) first->setFocus(Qt::PopupFocusReason);
  menu_ = menu;
  return menu;
}

void ActionButtons::buildUserLine(QFrame* menu, QVBoxLayout* list) {
  // `find`: tests of the frame open the menu without a session, and without
  // its service, on purpose: the line is then left out, not read as blanks.
  const auto* auth = locator().find<AuthService>();
  const std::optional<User> user = auth ? auth->user.get() : std::nullopt;
  if (!user) return;
  auto* userLine = new QWidget(menu);
  auto* userRow = new QHBoxLayout(userLine);
  userRow->setContentsMargins(16, 8, 16, 8);
  auto* initials = new QLabel(userInitials(user->firstName(), user->lastName()), userLine);
  initials->setObjectName(QStringLiteral("userInitials"));
  initials->setAlignment(Qt::AlignCenter);
  initials->setFixedSize(40, 40);
  userRow->addWidget(initials);
  auto* names = new QVBoxLayout;
  // The menu keeps its width: a long name or address is cut with "…".
  auto* name = new ElidingLabel(menuUserName(user->username()), userLine);
  name->setObjectName(QStringLiteral("userName"));
  auto* email = new ElidingLabel(user->email(), userLine);
  email->setObjectName(QStringLiteral("userEmail"));
  names->addWidget(name);
  names->addWidget(email);
  userRow->addLayout(names, 1);
  list->addWidget(userLine);
}

void ActionButtons::buildLightModeRow(QFrame* menu, QVBoxLayout* list) {
  auto* lightRow = new QWidget(menu);
  auto* light = new QHBoxLayout(lightRow);
  light->setContentsMargins(16, 6, 16, 6);
  light->addWidget(glyphLabel(glyphs::lightMode, GlobalTheme::theme().cardIconColor, 20, 0, lightRow));
  auto* label = new QLabel(QStringLiteral("Light Mode"), lightRow);
  light->addWidget(label, 1);
  auto* lightSwitch = new QCheckBox(lightRow);
  lightSwitch->setObjectName(QStringLiteral("lightModeSwitch"));
  lightSwitch->setAccessibleName(QStringLiteral("Light Mode"));
  label->setBuddy(lightSwitch);
  // `find`: off in tests of the frame, which leave the application's state out.
  auto* state = locator().find<LocalState>();
  lightSwitch->setChecked(state && state->isLightMode.get());
  // Switched after the click has been handled: the switch rebuilds the page
  // this menu belongs to.
  connect(lightSwitch, &QCheckBox::toggled, menu, [menu](bool on) {
    menu->close();
    QTimer::singleShot(0, qApp, [on] {
      // `find`: as above; and the state may have been taken down meanwhile.
      if (auto* state = locator().find<LocalState>()) state->toggleLightMode(on);
    });
  });
  light->addWidget(lightSwitch);
  list->addWidget(lightRow);
}

void ActionButtons::buildEntries(QFrame* menu, QVBoxLayout* list) {
  auto* settings = menuEntry(glyphs::settings, QStringLiteral("Settings"), QStringLiteral("settingsEntry"), menu);
  connect(settings, &QPushButton::clicked, menu, [menu] {
    menu->close();
    locator().get<NavigationService>().push(QStringLiteral("/settings"));
  });
  list->addWidget(settings);
  list->addWidget(menuDivider(menu));

  auto* signOut = menuEntry(glyphs::signOut, QStringLiteral("Sign out"), QStringLiteral("signOutEntry"), menu);
  connect(signOut, &QPushButton::clicked, menu, [menu] {
    spawn(locator().get<AuthService>().logout());
    menu->close();
  });
  list->addWidget(signOut);
}

}  // namespace veltrix
