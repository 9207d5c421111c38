#pragma once
// Pieces shared by the pages of people who are not signed in: a centred
// column, text fields with a leading icon, the red error line and the
// prompt texts.

#include <QString>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace veltrix {

class BusyButton;

// `content` centred at the given share of the width, scrolling when too tall.
QWidget* centredColumn(QWidget* content, double widthShare, QWidget* parent = nullptr);
// A field with its hint and an icon at its start; obscured for passwords.
QLineEdit* iconField(const QString& hint, char32_t icon, bool obscured, QWidget* parent);
// Red, wrapped, hidden while empty.
QLabel* errorLine(QWidget* parent);
void showError(QLabel* line, const QString& text);
// A wrapped text of 20 points.
QLabel* promptText(const QString& text, QWidget* parent);
// The form's busy button, 40 high, at the end of a row of its own.
BusyButton* addFormButton(QVBoxLayout* fields, const QString& text, const QString& name, QWidget* form);

}  // namespace veltrix
