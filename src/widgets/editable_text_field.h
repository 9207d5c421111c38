#pragma once
// The text field of edit modes, and the pencil button that starts editing.

#include <QToolButton>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace veltrix {

class EditableTextField : public QWidget {
  Q_OBJECT

 public:
  using Callback = std::function<void(const QString&)>;
  // While enabled: filled, limited to `maxLength` characters with a counter.
  // While disabled: plain text in the disabled colour, no input.
  EditableTextField(const QString& initialText, const QString& hint, int maxLength, bool enabled,
                    Callback onChanged = {}, Callback onSubmitted = {}, QWidget* parent = nullptr);

  QString text() const;
  void setFieldEnabled(bool enabled);
  bool isFieldEnabled() const { return enabled_; }
  QLineEdit* lineEdit() const { return edit_; }
  QString counterText() const;

 private:
  void edited(const QString& text);
  void restyle();
  void updateCounter();

  QLineEdit* edit_;
  QLabel* counter_;
  int maxLength_;
  bool enabled_;
  QString accepted_;
  Callback onChanged_;
  Callback onSubmitted_;
};

// The pencil button; without a callback it does nothing.
class EditIcon : public QToolButton {
 public:
  explicit EditIcon(std::function<void()> onPressed, QWidget* parent = nullptr);
};

}  // namespace veltrix
