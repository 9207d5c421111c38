#pragma once
// Small controls the organisation, users and teams pages and their dialogs
// share. Their looks come from the application's style sheet by object name.

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace veltrix {

// The amber "*" after the label of a changed item, 14 px high.
QLabel* dirtyMark(QWidget* parent = nullptr);
// A thin line between a card's groups of rows.
QFrame* cardDivider(QWidget* parent = nullptr);
// A text in the theme's disabled colour (e-mail addresses, subtitles).
QLabel* secondaryLabel(const QString& text, QWidget* parent = nullptr);
// The bold label above a dialog's field.
QLabel* fieldLabel(const QString& text, QWidget* parent = nullptr);
// A filled button with a leading icon and its accessible name.
QPushButton* filledIconButton(const QString& text, char32_t icon, QWidget* parent = nullptr);
// A name set off in a dialog's question: bold, in the primary colour.
QString highlighted(const QString& text);
// A name set off in a dialog's question in the primary colour alone.
QString inPrimaryColor(const QString& text);

}  // namespace veltrix
