/*
 * Compares the palette colours of live widgets with the sheet's colours for the current look. One
 * check keeps the same widgets through several looks; the other builds none and compares the two
 * looks' slot colours, since a slot equal in both would let a widget that never updates pass. Both
 * change the application-wide look and do not restore it.
 */
#include "support/look_probes.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "widgets/style_sheet.h"

namespace veltrix::test {

void applyLook(ThemeMode mode) {
  GlobalTheme::setThemeMode(mode);
  GlobalTheme::applyToApplication();
}

QColor shownColor(QWidget* built, const LookProbe& probe) {
  QWidget* part = *probe.part ? built->findChild<QWidget*>(QString::fromUtf8(probe.part)) : built;
  if (!part) return {};
  // A widget not yet shown may still be unpolished, and its palette would then lack the sheet's
  // colours.
  part->ensurePolished();
  return part->palette().color(probe.role);
}

void expectProbesFollowLooks(const std::vector<LookProbe>& probes) {
  applyLook(ThemeMode::dark);
  std::vector<std::unique_ptr<QWidget>> built;
  for (const LookProbe& probe : probes) built.emplace_back(probe.build());

  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light, ThemeMode::dark}) {
    applyLook(mode);
    const auto slots = sheetColors();
    for (std::size_t i = 0; i < probes.size(); ++i) {
      const LookProbe& probe = probes[i];
      const QColor color = shownColor(built[i].get(), probe);
      // A missing part ends the whole function, skipping the remaining probes and looks, while a
      // wrong colour below is recorded and the loop goes on.
      ASSERT_TRUE(color.isValid()) << probe.what << ": no part " << probe.part;
      EXPECT_EQ(color.rgba(), slots.value(QString::fromUtf8(probe.slot)).rgba())
          << probe.what << " in the " << (mode == ThemeMode::light ? "light" : "dark") << " look: shows "
          << color.name(QColor::HexArgb).toStdString();
    }
  }
}

void expectSlotsDifferBetweenLooks(const std::vector<LookProbe>& probes, const std::set<std::string>& sameInBoth) {
  applyLook(ThemeMode::dark);
  const auto dark = sheetColors();
  applyLook(ThemeMode::light);
  const auto light = sheetColors();
  for (const LookProbe& probe : probes) {
    // Matches by slot name, so one entry exempts every probe using that slot.
    if (sameInBoth.count(probe.slot)) continue;
    const QString slot = QString::fromUtf8(probe.slot);
    EXPECT_NE(dark.value(slot).rgba(), light.value(slot).rgba()) << probe.what;
  }
}

}  // namespace veltrix::test
