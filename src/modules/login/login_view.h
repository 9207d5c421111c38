#pragma once
// The sign-in page: user name, then the password and "Login", or "Log in
// with MFA" for directory users, on a card at the bottom of the window,
// with the version in the card's footer.

#include <QList>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace veltrix {

class BusyButton;
class LoginController;

// The card's width for a window width: full below 600, 500 below 1600, else 600.
int loginCardWidth(int windowWidth);

class LoginView : public QWidget {
  Q_OBJECT

 public:
  explicit LoginView(std::shared_ptr<LoginController> controller, QWidget* parent = nullptr);

  QLineEdit* usernameField() const { return username_; }
  QLineEdit* passwordField() const { return password_; }
  BusyButton* loginButton() const { return login_; }
  BusyButton* mfaButton() const { return mfa_; }
  QLabel* errorLabel() const { return error_; }
  QLabel* footer() const { return footer_; }
  QWidget* card() const { return card_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void buildColumn();
  QVBoxLayout* buildCard();
  void buildFields(QVBoxLayout* fields);
  void buildButtons(QVBoxLayout* fields);
  void buildFooter();
  void bindController();
  // Logs the moment the form first takes typed input.
  void announceReadiness();
  void showError(const QString& text);
  void applyPasswordOpacity(double opacity);
  void refreshLoginButton(const LoginController& controller);

  // Weak: the page must not keep its controller beyond the route's dispose.
  std::weak_ptr<LoginController> controller_;
  QWidget* column_ = nullptr;
  QWidget* card_ = nullptr;
  QWidget* content_ = nullptr;
  QLineEdit* username_ = nullptr;
  QLineEdit* password_ = nullptr;
  BusyButton* mfa_ = nullptr;
  BusyButton* login_ = nullptr;
  QLabel* error_ = nullptr;
  QLabel* footer_ = nullptr;
  QList<QWidget*> narrowed_;
  bool announced_ = false;
};

}  // namespace veltrix
