#pragma once
// The note e-mail recipient field of the builder page: every address as a
// chip, then a small typing area. Typed text becomes chips when a separator
// (a comma, a semicolon or a space) is typed or Enter is pressed; a piece
// that is not a valid address stays in the typing area; backspace in the
// empty typing area pulls the last chip back into it for editing.

#include <QString>
#include <QStringList>
#include <QWidget>

#include "modules/common/email_text_editing_controller.h"

class QLineEdit;
class QBoxLayout;

namespace veltrix {

// The field itself: chips (with a delete button while `editable`) in a
// wrapping row, followed by the typing area, which accepts input only while
// `editable`.
class EmailTextField : public QWidget {
  Q_OBJECT

 public:
  EmailTextField(EmailTextEditingController& controller, EmailTextEditingController::Validator validator, bool editable,
                 QWidget* parent = nullptr);

  QLineEdit* typingArea() const { return edit_; }
  QStringList chipTexts() const;
  // The delete button of the chip of that address, or nullptr.
  QWidget* chipDeleteButton(const QString& address) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void rebuildChips();
  void orderTabs();
  void showValue();

  EmailTextEditingController& controller_;
  bool editable_;
  QLineEdit* edit_;
  QWidget* chipBox_;
  QList<QWidget*> chips_;
  // Ends with the field or with the controller, whichever goes first.
  Subscription addressesWatch_;
};

}  // namespace veltrix
