#pragma once
// The text field of edit modes, and the pencil button that starts editing.

#include <QToolButton>
#include <QWidget>

#include <functional>

class QAction;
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
  // Marks the shown value as one the service refused: the not-sent mark at
  // the field's end, "Not sent: <reason>" as its tooltip, and the reason
  // after the field's accessible name (set that first).
  void setNotSent(const QString& reason);
  bool isNotSent() const { return notSent_ != nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The tooltip: why a value was not sent, else the whole of a read-only value the field cuts.
  void showWholeInTip();
  void edited(const QString& text);
  void restyle();
  void updateCounter();

  QLineEdit* edit_;
  QLabel* counter_;
  QAction* notSent_ = nullptr;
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
