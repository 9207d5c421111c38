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
  explicit PasswordResetView(std::shared_ptr<PasswordResetController> controller, QWidget* parent = nullptr);

  QLineEdit* emailField() const { return email_; }
  BusyButton* sendButton() const { return send_; }
  QPushButton* returnButton() const { return return_; }
  QLabel* errorLabel() const { return error_; }
  bool showsSentMessage() const;

 private:
  void buildForm();
  void buildSentMessage();
  void bindController();

  // Weak: the page must not keep its controller beyond the route's dispose.
  std::weak_ptr<PasswordResetController> controller_;
  QStackedWidget* stack_ = nullptr;
  QLineEdit* email_ = nullptr;
  BusyButton* send_ = nullptr;
  QPushButton* return_ = nullptr;
  QLabel* error_ = nullptr;
};

}  // namespace veltrix
