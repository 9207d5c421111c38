#pragma once
// The registration page: the form, then the wait for the activation e-mail.

#include <QList>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace veltrix {

class BusyButton;
class RegisterController;

class RegisterView : public QWidget {
  Q_OBJECT

 public:
  explicit RegisterView(std::shared_ptr<RegisterController> controller, QWidget* parent = nullptr);

  QLineEdit* field(const QString& name) const;
  BusyButton* registerButton() const { return register_; }
  QLabel* errorLabel() const { return error_; }
  bool showsWaitingMessage() const;

 private:
  void buildForm();
  void buildWaiting();
  void bindController();

  // Weak: the page must not keep its controller (and its poll) beyond the
  // route's dispose.
  std::weak_ptr<RegisterController> controller_;
  QStackedWidget* stack_ = nullptr;
  QList<QLineEdit*> fields_;
  BusyButton* register_ = nullptr;
  QLabel* error_ = nullptr;
};

}  // namespace veltrix
