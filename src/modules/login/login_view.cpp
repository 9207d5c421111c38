/*
 * Builds and paints the sign-in form and ties it to the LoginController. What the user types or
 * presses goes to the controller, and its observables come back through refreshLoginButton,
 * showError and applyPasswordOpacity. The view holds the controller weakly, so input that arrives
 * after the controller has gone is ignored. Widths are not left to the layouts: resizeEvent sizes
 * the column and the widgets collected in narrowed_.
 */
#include "modules/login/login_view.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/logging.h"
#include "modules/common/app_state.h"
#include "modules/login/login_controller.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/screen.h"
#include "widgets/scroll_behavior.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {

int loginCardWidth(int windowWidth) { return centredBoxWidth(windowWidth); }

namespace {

constexpr int kButtonHeight = 50;
constexpr int kLogoLetterSpacing = 6;

bool isLight() { return chosenLightMode(); }

// Blanks can be neither typed nor pasted into the user name: the text
// without them, and where the cursor goes in it.
std::pair<QString, int> withoutBlanks(const QString& text, int cursor) {
  static const QRegularExpression blanks(QStringLiteral("\\s"));
  // Blanks before the cursor pull it back, later ones do not. For "an n@b" with the cursor at 4,
  // one blank lies before it, so the result is "ann@b" with the cursor at 3, still behind the
  // second n.
  const int removedBefore = static_cast<int>(text.left(cursor).count(blanks));
  QString cleaned = text;
  cleaned.remove(blanks);
  return {cleaned, cursor - removedBefore};
}

}  // namespace

// The order of these calls matters. The card goes into the column, the fields go into the layout
// buildCard returns, buildButtons chains the tab order through the fields, and bindController
// writes to widgets from all of them.
LoginView::LoginView(std::shared_ptr<LoginController> controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("loginView"));
  buildColumn();
  QVBoxLayout* fields = buildCard();
  buildFields(fields);
  buildButtons(fields);
  buildFooter();
  bindController();
  announceReadiness();
}

void LoginView::buildColumn() {
  column_ = new QWidget(this);
  auto* columnLayout = new QVBoxLayout(column_);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(0);
  auto* logo = new QLabel(QStringLiteral("VELTRIX"), column_);
  logo->setObjectName(QStringLiteral("loginLogo"));
  logo->setAlignment(Qt::AlignCenter);
  QFont font = logo->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, kLogoLetterSpacing);
  logo->setFont(font);
  columnLayout->addWidget(logo, 3);
}

QVBoxLayout* LoginView::buildCard() {
  card_ = new QWidget(column_);
  card_->setObjectName(QStringLiteral("loginCard"));
  card_->setAttribute(Qt::WA_StyledBackground);
  auto* shadow = new QGraphicsDropShadowEffect(card_);
  shadow->setBlurRadius(50);
  shadow->setOffset(0, 0);
  shadow->setColor(withAlpha(GlobalTheme::theme().shadowColor, isLight() ? 50 : 150));
  card_->setGraphicsEffect(shadow);
  // Logo and card share the height 3 to 5 as far as their minimum sizes allow, so about 300 and
  // 500 of 800 pixels. The cast holds because buildColumn installed a QVBoxLayout; the plain
  // QLayout interface has no stretch argument.
  static_cast<QVBoxLayout*>(column_->layout())->addWidget(card_, 5);

  auto* cardLayout = new QVBoxLayout(card_);
  cardLayout->setContentsMargins(0, 40, 0, 12);
  // The fields scroll when the window is too low for them. The footer is added to the card's own
  // layout, outside this area, and stays in view.
  auto* scroll = new QScrollArea(card_);
  scroll->setProperty("transparent", true);
  setUpContentScroll(scroll);
  content_ = new QWidget(scroll);
  auto* fields = new QVBoxLayout(content_);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(16);
  scroll->setWidget(content_);
  cardLayout->addWidget(scroll);
  return fields;
}

void LoginView::buildFields(QVBoxLayout* fields) {
  // The fields take 80 % of the card's width (set on resize), centred.
  const auto narrow = [this, fields](QWidget* widget) {
    // resizeEvent walks this list, so a widget added to the layout without being listed keeps its
    // natural width.
    narrowed_.append(widget);
    fields->addWidget(widget, 0, Qt::AlignHCenter);
  };
  username_ = new QLineEdit(content_);
  username_->setObjectName(QStringLiteral("usernameField"));
  username_->setPlaceholderText(QStringLiteral("Username"));
  username_->setAccessibleName(QStringLiteral("Username"));
  username_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  QFont large = username_->font();
  large.setPointSize(20);
  username_->setFont(large);
  username_->setMinimumHeight(48);
  narrow(username_);

  // The password field and the MFA button share this slot, and applyPasswordOpacity shows one of
  // them at a time. The login button below stays a separate widget.
  auto* secondSlot = new QWidget(content_);
  auto* second = new QVBoxLayout(secondSlot);
  second->setContentsMargins(0, 0, 0, 0);
  password_ = new QLineEdit(secondSlot);
  password_->setObjectName(QStringLiteral("passwordField"));
  password_->setPlaceholderText(QStringLiteral("Password"));
  password_->setAccessibleName(QStringLiteral("Password"));
  password_->setEchoMode(QLineEdit::Password);
  password_->setMinimumHeight(40);
  second->addWidget(password_);
  const QColor mfaColor = isLight() ? GlobalTheme::theme().primaryColor : material::orange();
  mfa_ = new BusyButton(QStringLiteral("Log in with MFA"), glyphIcon(glyphs::signIn, mfaColor, 18), 24, secondSlot);
  mfa_->setObjectName(QStringLiteral("mfaButton"));
  mfa_->setAccessibleName(QStringLiteral("Log in with MFA"));
  mfa_->setFixedHeight(kButtonHeight);
  mfa_->hide();
  second->addWidget(mfa_);
  narrow(secondSlot);

  error_ = new QLabel(content_);
  error_->setObjectName(QStringLiteral("loginError"));
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  // Added directly rather than through narrow, so a long message can use the full width.
  fields->addWidget(error_);
}

void LoginView::buildButtons(QVBoxLayout* fields) {
  login_ = new BusyButton(QStringLiteral("Login"),
                          glyphIcon(glyphs::signIn, GlobalTheme::theme().colorScheme.onPrimary, 18), 24, content_);
  login_->setObjectName(QStringLiteral("loginButton"));
  login_->setAccessibleName(QStringLiteral("Login"));
  login_->setFixedHeight(kButtonHeight);
  QFont buttonFont = login_->font();
  buttonFont.setPixelSize(16);
  login_->setFont(buttonFont);
  narrowed_.append(login_);
  fields->addWidget(login_, 0, Qt::AlignHCenter);
  fields->addStretch(1);
  // The chain includes both variants of the form. Tab skips hidden widgets, so a directory user
  // goes from the name straight to the MFA button.
  setTabOrder(username_, password_);
  setTabOrder(password_, mfa_);
  setTabOrder(mfa_, login_);
}

void LoginView::buildFooter() {
  footer_ = new QLabel(card_);
  footer_->setObjectName(QStringLiteral("signInFooter"));
  footer_->setAlignment(Qt::AlignCenter);
  // No version known (a build without one): no footer rather than a bare word.
  if (const QString version = appVersion(); !version.isEmpty()) {
    footer_->setText(QStringLiteral("Version ") + version);
  } else {
    footer_->hide();
  }
  // Added last, so it sits below the scroll area.
  card_->layout()->addWidget(footer_);
}

void LoginView::bindController() {
  const auto shared = controller_.lock();
  // Without a controller nothing is connected and the form stays inert.
  if (!shared) return;
  // The raw pointer serves the watchers, which the controller's own observables call. Handlers for
  // user input can fire after the controller has gone and lock the weak pointer instead.
  LoginController* controller = shared.get();
  const std::weak_ptr<LoginController> weak = controller_;
  // textEdited reports edits by the user and not setText, so writing the cleaned text back does
  // not call this handler again.
  connect(username_, &QLineEdit::textEdited, this, [this, weak](const QString& text) {
    const auto controller = weak.lock();
    if (!controller) return;
    const auto [cleaned, cursor] = withoutBlanks(text, username_->cursorPosition());
    if (cleaned != text) {
      username_->setText(cleaned);
      // setText moves the cursor to the end, so the position is restored after it.
      username_->setCursorPosition(cursor);
    }
    controller->onUsernameChanged(cleaned);
  });
  connect(username_, &QLineEdit::returnPressed, this, [this, weak] {
    // The visible password field stands for the password form: Enter moves on to it. When it is
    // hidden the name belongs to a directory user, and Enter starts that sign-in.
    if (password_->isVisible()) {
      password_->setFocus();
    } else if (const auto controller = weak.lock()) {
      spawn(controller->loginMfa());
    }
  });
  connect(password_, &QLineEdit::textEdited, this, [weak](const QString& text) {
    if (const auto controller = weak.lock()) controller->onPasswordChanged(text);
  });
  connect(password_, &QLineEdit::returnPressed, this, [this, weak] {
    const auto controller = weak.lock();
    // Enter in an empty password field does nothing.
    if (controller && !password_->text().isEmpty()) spawn(controller->login());
  });
  connect(login_, &QPushButton::clicked, this, [weak] {
    if (const auto controller = weak.lock()) spawn(controller->login());
  });
  connect(mfa_, &QPushButton::clicked, this, [weak] {
    if (const auto controller = weak.lock()) spawn(controller->loginMfa());
  });

  controller->busy.watch(this, [this, controller](const bool&) { refreshLoginButton(*controller); });
  controller->loginEnabled.watch(this, [this, controller](const bool&) { refreshLoginButton(*controller); });
  controller->buttonText.watch(this, [this](const QString& text) { login_->setLabel(text); });
  controller->errorText.watch(this, [this](const QString& text) { showError(text); });
  controller->passwordOpacity.watch(this, [this](const double& opacity) { applyPasswordOpacity(opacity); });
  // Restores a name the controller already knows. As setText emits no textEdited, this starts no
  // new user check. The calls after it draw the current state, without waiting for a change.
  username_->setText(controller->username());
  showError(controller->errorText.get());
  refreshLoginButton(*controller);
  applyPasswordOpacity(controller->passwordOpacity.get());
}

void LoginView::announceReadiness() {
  // Said once, when a field of the form first has the keyboard in the active
  // window: from then on what the user types reaches the form (a key typed
  // earlier finds no field, the window still building or not yet given the
  // keyboard by the window system).
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // The connection lasts as long as the page, so the flag drops later focus changes, such as
    // moving from the name to the password.
    if (announced_ || (now != username_ && now != password_)) return;
    announced_ = true;
    qCInfo(logUi) << "The sign-in form takes input";
  });
}

// Runs for a change of either busy or loginEnabled, because the login button's enabled state
// depends on both.
void LoginView::refreshLoginButton(const LoginController& controller) {
  const bool busy = controller.busy.get();
  login_->setBusy(busy);
  mfa_->setBusy(busy);
  login_->setEnabled(!busy && controller.loginEnabled.get());
}

void LoginView::showError(const QString& text) {
  // Hidden while there is nothing to say: a screen reader would meet a blank line.
  error_->setText(text);
  error_->setVisible(!text.isEmpty());
}

void LoginView::applyPasswordOpacity(double opacity) {
  // Shown or hidden at once: the card's shadow is a graphics effect, and
  // effects inside it (fades) draw in the wrong place.
  const bool directory = opacity < 0.5;
  // The controller sets 0.0 or 1.0, and the 0.5 limit separates the two. The password field and
  // the login button go together, and the MFA button is visible exactly when they are not.
  password_->setVisible(!directory);
  login_->setVisible(!directory);
  mfa_->setVisible(directory);
}

void LoginView::resizeEvent(QResizeEvent* event) {
  // The local width hides the method of that name, hence this->width() for the view. In a view
  // 1200 wide with a card width of 500, the column starts at 350 and the narrowed widgets become
  // 400 wide.
  const int width = loginCardWidth(this->width());
  column_->setGeometry((this->width() - width) / 2, 0, width, height());
  // Multiplied before dividing, since 8 / 10 alone is zero in integer arithmetic.
  for (QWidget* widget : narrowed_) widget->setFixedWidth(width * 8 / 10);
  QWidget::resizeEvent(event);
}

void LoginView::paintEvent(QPaintEvent*) {
  // The sign-in backdrop: the canvas colour under a dusk gradient.
  QPainter painter(this);
  // Painted first because the gradient's colours are translucent (alpha 0xCC, 80 %) and let the
  // canvas colour through.
  painter.fillRect(rect(), GlobalTheme::theme().canvasColor);
  QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
  gradient.setColorAt(0.0, QColor::fromRgba(0xCC1F3A5A));
  gradient.setColorAt(1.0, QColor::fromRgba(0xCC45515F));
  painter.fillRect(rect(), gradient);
}

// Clicks reach this handler when no child widget has accepted them. focusWidget is null if nothing
// in the view has held the focus yet.
void LoginView::mousePressEvent(QMouseEvent* event) {
  // A click beside the fields takes the focus away from them.
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  QWidget::mousePressEvent(event);
}

}  // namespace veltrix
