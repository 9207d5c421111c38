#pragma once
// Checks for page tests: every control a screen reader meets has a name.
// Call on any built page:
//
//   EXPECT_THAT(test::controlsWithoutAccessibleName(view), ::testing::IsEmpty());
//
// A control is any visible button, input, list, grid, slider or tab bar
// below the root; its name is what the accessibility interface reports
// (set with setAccessibleName, or the button's own text).

#include <QStringList>

class QWidget;

namespace veltrix::test {

// Whether a screen reader can act on the widget.
bool isInteractiveControl(const QWidget* widget);
// One line per visible control without a name: its class, object name and
// its parents' object names, so the failure says where to look.
QStringList controlsWithoutAccessibleName(QWidget* root);

// One line per visible button below the root whose label does not fit in
// it: its own text within the style's contents area, or a label it lays
// out itself cut short or reaching past its edges.
QStringList buttonsWithClippedLabels(QWidget* root);

// One line per widget below the root (the root too) that carries a style
// sheet of its own instead of taking its look from the theme's sheet.
QStringList widgetsWithOwnStyleSheet(QWidget* root);

}  // namespace veltrix::test
