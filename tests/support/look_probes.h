#pragma once
// Checks that built widgets follow a change of look: each probe names a part
// of a built widget, the palette role the application sheet sets on it and
// the sheet slot whose colour it must show in every look. Widgets built in
// the dark look must show the light look's colours after a switch, and the
// dark ones again after switching back.

#include <QColor>
#include <QPalette>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "widgets/theme.h"

class QWidget;

namespace veltrix::test {

struct LookProbe {
  const char* what;
  std::function<QWidget*()> build;
  const char* part;  // object name inside the built widget; empty: the widget itself
  QPalette::ColorRole role;
  const char* slot;
};

// Sets the look and applies it to the application, as the look switch does.
void applyLook(ThemeMode mode);

// The colour a probe's part shows now; invalid when the part is missing.
QColor shownColor(QWidget* built, const LookProbe& probe);

// Builds every probe in the dark look, then switches dark, light, dark and
// expects each part in the colour of its slot for the look shown.
void expectProbesFollowLooks(const std::vector<LookProbe>& probes);

// Expects every probe's slot to differ between the looks (but those listed),
// so following the look can be told from keeping the first colours.
void expectSlotsDifferBetweenLooks(const std::vector<LookProbe>& probes, const std::set<std::string>& sameInBoth);

}  // namespace veltrix::test
