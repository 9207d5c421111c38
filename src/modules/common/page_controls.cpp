/*
 * Makes push buttons whose appearance is a named "look" state passed to the style sheet helper, so
 * no colours are set here.
 */
#include "modules/common/page_controls.h"

#include <QPushButton>

#include "widgets/style_sheet.h"

namespace veltrix {

void setButtonLook(QPushButton* button, const QString& look) { setStyleState(button, "look", look); }

QPushButton* filledButton(const QString& label, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  button->setAccessibleName(label);
  setButtonLook(button, QStringLiteral("filled"));
  return button;
}

QPushButton* addButton(const QString& label, QWidget* parent) {
  auto* button = filledButton(QStringLiteral("+  ") + label, parent);
  // Replaces the name filledButton() took from the full text: for "Market" the button shows "+
  // Market" but is announced as "Market".
  button->setAccessibleName(label);
  return button;
}

QPushButton* outlinedButton(const QString& label, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  button->setAccessibleName(label);
  setButtonLook(button, QStringLiteral("outlined"));
  return button;
}

}  // namespace veltrix
