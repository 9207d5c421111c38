#pragma once
// The application's one style sheet, generated from the current look and
// keyed by object names (and a few style properties), so no widget carries
// a sheet of literal colours and sizes of its own. Applied with the palette
// by GlobalTheme::applyToApplication; a new look regenerates it.

#include <QColor>
#include <QMap>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QWidget;

namespace veltrix {

// The colours the sheet is written in, by slot name, for the current look.
QMap<QString, QColor> sheetColors();

// The sheet for the current theme and its slots.
QString themeStyleSheet();
// `sheet` with each "%{slot}" written as the slot's colour; an unknown slot stays as written.
QString fillColors(const QString& sheet, const QMap<QString, QColor>& colors);

// Sets a style property the sheet selects on (`[name="value"]`) and has the
// widget styled again, as Qt does not re-match selectors on its own.
void setStyleState(QWidget* widget, const char* name, const QVariant& value);
// Styles a checkable button again whenever it is checked or unchecked, for a
// sheet that selects on `[checked="true"]`: unlike `:checked`, that gives
// the button's palette the colours it is drawn in.
void restyleOnToggle(QAbstractButton* button);

}  // namespace veltrix
