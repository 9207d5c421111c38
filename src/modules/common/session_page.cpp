/*
 * Builds ready-configured Qt widgets for simple form pages and hands each back to the caller. The
 * functions keep no state; the widgets are owned through Qt's parent tree. errorLine() and
 * showError() belong together: the first makes the label hidden, the second sets its text and
 * decides whether it shows.
 */
#include "modules/common/session_page.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "widgets/icons.h"
#include "widgets/scroll_behavior.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {

QWidget* centredColumn(QWidget* content, double widthShare, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  setUpContentScroll(scroll);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* row = new QWidget(scroll);
  auto* layout = new QHBoxLayout(row);
  // The three stretches are percentages, and adding 0.5 before the cast rounds instead of
  // truncating. A share of 0.4 gives 30, 40 and 30. The share has to lie between 0 and 1, or a
  // stretch turns negative.
  const int side = static_cast<int>((1.0 - widthShare) * 50 + 0.5);
  layout->addStretch(side);
  layout->addWidget(content, static_cast<int>(widthShare * 100 + 0.5));
  layout->addStretch(side);
  scroll->setWidget(row);
  return scroll;
}

QLineEdit* iconField(const QString& hint, char32_t icon, bool obscured, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setPlaceholderText(hint);
  field->setAccessibleName(hint);
  field->addAction(glyphIcon(icon, GlobalTheme::theme().iconColor, 18), QLineEdit::LeadingPosition)->setText(hint);
  if (obscured) field->setEchoMode(QLineEdit::Password);
  field->setMinimumHeight(40);
  return field;
}

QLabel* errorLine(QWidget* parent) {
  auto* line = new QLabel(parent);
  line->setObjectName(QStringLiteral("errorLine"));
  line->setWordWrap(true);
  line->hide();
  return line;
}

void showError(QLabel* line, const QString& text) {
  line->setText(text);
  // Passing an empty text clears the message and gives its space back to the layout.
  line->setVisible(!text.isEmpty());
}

QLabel* promptText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSize(20);
  label->setFont(font);
  return label;
}

BusyButton* addFormButton(QVBoxLayout* fields, const QString& text, const QString& name, QWidget* form) {
  auto* button = new BusyButton(text, {}, 20, form);
  button->setObjectName(name);
  button->setAccessibleName(text);
  button->setMinimumHeight(40);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(button);
  fields->addLayout(row);
  return button;
}

}  // namespace veltrix
