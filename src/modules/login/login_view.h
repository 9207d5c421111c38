#pragma once
// The sign-in page: user name, then the password and "Login", or "Log in
// with MFA" for directory users, on a card at the bottom of the window.

#include <QList>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;

namespace veltrix {

class BusyButton;
class LoginController;

// The card's width for a window width: full below 600, 500 below 1600, else 600.
int loginCardWidth(int windowWidth);

class LoginView : public QWidget {
  Q_OBJECT

 public:
  explicit LoginView(QWidget* parent = nullptr);

  QLineEdit* usernameField() const { return username_; }
  QLineEdit* passwordField() const { return password_; }
  BusyButton* loginButton() const { return login_; }
  BusyButton* mfaButton() const { return mfa_; }
  QLabel* errorLabel() const { return error_; }
  QWidget* card() const { return card_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void applyPasswordOpacity(double opacity);
  void refreshLoginButton(const LoginController& controller);

  // Weak: the page must not keep its controller beyond the route's dispose.
  std::weak_ptr<LoginController> controller_;
  QWidget* column_;
  QWidget* card_;
  QLineEdit* username_;
  QLineEdit* password_;
  BusyButton* mfa_;
  BusyButton* login_;
  QLabel* error_;
  QList<QWidget*> narrowed_;
};

}  // namespace veltrix
