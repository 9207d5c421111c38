#pragma once
// The password-reset page: the e-mail address, then the note that the
// instructions were sent.

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace veltrix {

class BusyButton;
class PasswordResetController;

class PasswordResetView : public QWidget {
  Q_OBJECT

 public:
  explicit PasswordResetView(QWidget* parent = nullptr);

  QLineEdit* emailField() const { return email_; }
  BusyButton* sendButton() const { return send_; }
  QPushButton* returnButton() const { return return_; }
  QLabel* errorLabel() const { return error_; }
  bool showsSentMessage() const;

 private:
  // Weak: the page must not keep its controller beyond the route's dispose.
  std::weak_ptr<PasswordResetController> controller_;
  QStackedWidget* stack_;
  QLineEdit* email_;
  BusyButton* send_;
  QPushButton* return_;
  QLabel* error_;
};

}  // namespace veltrix
