/*
 * Checks the colour arithmetic, the switch between looks, the values derived from the chosen look
 * and the filling of the style sheet. The colour helpers are tested on plain values first, and
 * later tests use them to compute what a theme slot should hold. Nearly everything else goes
 * through GlobalTheme::setThemeMode, which changes static state shared by the whole process, so
 * the mode has to be set before slots, grid styles or sheet colours are read. The fixtures put
 * dark back after each test, and the style sheet test ends in dark through the order of its loop.
 */
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include "widgets/colors.h"
#include "widgets/data_grid_style.h"
#include "widgets/style_sheet.h"

namespace veltrix {
namespace {

// Compares colours as 0xAARRGGBB numbers. QColor's own equality also looks at the colour spec, so
// an HSL colour and an RGB one that look alike could compare unequal.
QRgb rgbaOf(const QColor& color) { return color.rgba(); }

TEST(Colors, LightenAndDarkenEdges) {
  const QColor c = QColor::fromRgba(0xFF2DA280);
  EXPECT_EQ(lighten(c, 0), c);
  EXPECT_EQ(darken(c, 0), c);
  // An amount above 100 percent ends at plain white or black instead of wrapping or failing.
  EXPECT_EQ(rgbaOf(lighten(c, 101)), 0xFFFFFFFFu);
  EXPECT_EQ(rgbaOf(darken(c, 101)), 0xFF000000u);
  // Black lightened is a neutral grey.
  const QColor grey = lighten(material::black(), 8);
  EXPECT_EQ(grey.red(), grey.green());
  EXPECT_EQ(grey.green(), grey.blue());
  // Black has lightness 0, so 8 percent gives 0.08, and 0.08 * 255 is 20.4; the tolerance allows
  // for rounding.
  EXPECT_NEAR(grey.red(), 20, 1);
  // Lightness is clamped at the top.
  EXPECT_EQ(rgbaOf(lighten(QColor::fromRgba(0xFFF0F0F0), 50)), 0xFFFFFFFFu);
  // Alpha is kept.
  EXPECT_EQ(lighten(QColor::fromRgba(0x80336699), 10).alpha(), 0x80);
}

TEST(Colors, OpacityAlphaAndBlending) {
  // Opacity is a fraction: 0.4 * 255 is 102, or 0x66. withAlpha on the next line takes the 0 to
  // 255 value itself, so 12 becomes 0x0C.
  EXPECT_EQ(rgbaOf(withOpacity(QColor::fromRgba(0xFF8B9096), 0.4)), 0x668B9096u);
  EXPECT_EQ(rgbaOf(withAlpha(QColor::fromRgba(0xFF052A4E), 12)), 0x0C052A4Eu);
  // White at alpha 128 over black gives 255 * 128 / 255 = 128, or 0x80, in each channel, and the
  // result is opaque. An opaque foreground, as in the next check, hides the background entirely.
  EXPECT_EQ(rgbaOf(alphaBlend(QColor::fromRgba(0x80FFFFFF), QColor::fromRgba(0xFF000000))), 0xFF808080u);
  EXPECT_EQ(rgbaOf(alphaBlend(QColor::fromRgba(0xFF123456), QColor::fromRgba(0xFFFFFFFF))), 0xFF123456u);
}

// Theme slots are static, so each test hands the dark look on to whatever runs after it.
class ThemeSwitch : public ::testing::Test {
 protected:
  void TearDown() override { GlobalTheme::setThemeMode(ThemeMode::dark); }
};

TEST_F(ThemeSwitch, LightThenDarkAssignsEverySlotOfTheLook) {
  GlobalTheme::setThemeMode(ThemeMode::light);
  EXPECT_TRUE(GlobalTheme::theme().isLight());
  EXPECT_TRUE(GlobalTheme::lightSlotsSelected());
  EXPECT_EQ(rgbaOf(GlobalTheme::searchMatchColor), 0xFF2A65A0u);
  EXPECT_EQ(rgbaOf(GlobalTheme::searchSecondary), 0x99000000u);
  EXPECT_EQ(rgbaOf(GlobalTheme::searchTextColor), 0xFFF8F8F8u);
  // Darkening by 30 takes 0.30 off the HSL lightness: 0xF8A939 sits at about 0.60 and ends near
  // 0.30.
  EXPECT_EQ(rgbaOf(GlobalTheme::readyStatusColorSecondary), rgbaOf(darken(QColor::fromRgba(0xFFF8A939), 30)));
  EXPECT_EQ(GlobalTheme::cardSectionBackground, GlobalTheme::theme().colorScheme.surface);
  const QColor hint = GlobalTheme::noteHintColor;
  EXPECT_TRUE(hint.red() == hint.green() && hint.green() == hint.blue());

  GlobalTheme::setThemeMode(ThemeMode::dark);
  EXPECT_FALSE(GlobalTheme::theme().isLight());
  EXPECT_EQ(rgbaOf(GlobalTheme::searchMatchColor), rgbaOf(material::amber()));
  EXPECT_EQ(rgbaOf(GlobalTheme::searchSecondary), 0xFF8FB1CCu);
  // An invalid QColor stands for no colour set. The light look gave this slot 0xFFF8F8F8 above, so
  // the switch has to clear it and not merely skip it.
  EXPECT_FALSE(GlobalTheme::searchTextColor.isValid());
  EXPECT_FALSE(GlobalTheme::searchCloseIconColor.isValid());
  EXPECT_EQ(rgbaOf(GlobalTheme::cardSectionBackground), 0xFF1C2125u);
  EXPECT_EQ(rgbaOf(GlobalTheme::lotGridGlobalBorderSide.color), 0xFF1F2021u);
  // The light look's identifier slots keep their values for readers that pick by look.
  EXPECT_EQ(rgbaOf(GlobalTheme::lightPrimary), 0xDD000000u);
  EXPECT_EQ(rgbaOf(GlobalTheme::darkSecondary), 0x806287A6u);
}

TEST_F(ThemeSwitch, SystemModeUsesTheDarkLook) {
  // Going through light first means that a system mode which changed nothing would leave light in
  // force and fail below.
  GlobalTheme::setThemeMode(ThemeMode::light);
  GlobalTheme::setThemeMode(ThemeMode::system);
  EXPECT_FALSE(GlobalTheme::theme().isLight());
  EXPECT_FALSE(GlobalTheme::lightSlotsSelected());
  EXPECT_EQ(rgbaOf(GlobalTheme::drawerVersionColor), 0xFF8B9096u);
}

TEST_F(ThemeSwitch, HeaderAndSearchBackgrounds) {
  GlobalTheme::setThemeMode(ThemeMode::dark);
  EXPECT_EQ(rgbaOf(getHeaderColor()), 0xFF2A353Eu);
  const auto& dark = GlobalTheme::theme().colorScheme;
  // Alpha 30 of 255 lays about 12 percent of the primary colour over the surface.
  EXPECT_EQ(getSearchBackgroundColor(), alphaBlend(withAlpha(dark.primary, 30), dark.surface));

  GlobalTheme::setThemeMode(ThemeMode::light);
  const auto& light = GlobalTheme::theme().colorScheme;
  // In light the header is computed from the scheme, while in dark it is a fixed colour; the light
  // search background then equals the header.
  EXPECT_EQ(getHeaderColor(), alphaBlend(withAlpha(light.surfaceTint, 12), light.surface));
  EXPECT_EQ(getSearchBackgroundColor(), getHeaderColor());
}

TEST_F(ThemeSwitch, ThemesCarryTheirFixedColours) {
  // Both themes are read directly from ThemeClass, so these values do not depend on the mode in
  // force.
  const ThemeData& light = ThemeClass::lightTheme();
  EXPECT_EQ(rgbaOf(light.colorScheme.primary), 0xFF052A4Eu);
  EXPECT_EQ(rgbaOf(light.scaffoldBackgroundColor), 0xFFF8F8F8u);
  EXPECT_EQ(rgbaOf(light.dialogBackgroundColor), 0xFFD5DBE0u);
  EXPECT_EQ(rgbaOf(light.iconButtonColor), 0xFF606060u);
  const ThemeData& dark = ThemeClass::darkTheme();
  EXPECT_EQ(rgbaOf(dark.colorScheme.surface), 0xFF181B1Eu);
  EXPECT_EQ(rgbaOf(dark.scaffoldBackgroundColor), 0xFF151718u);
  EXPECT_EQ(rgbaOf(dark.dividerColor), 0xFF232628u);
  EXPECT_EQ(dark.palette().color(QPalette::Window), dark.scaffoldBackgroundColor);
}

TEST_F(ThemeSwitch, DataGridStylesAndConfiguration) {
  GlobalTheme::setThemeMode(ThemeMode::dark);
  const DataGridStyle plain = dataGridStyleDefault(nullptr);
  EXPECT_EQ(plain.gridBackground.alpha(), 0);
  EXPECT_EQ(plain.cellBorder, withAlpha(GlobalTheme::theme().dividerColor, 50));
  EXPECT_EQ(plain.rowHeight, 40);
  EXPECT_EQ(plain.columnHeight, 45);
  const DataGridStyle dashboard = dataGridStyleDashboard(nullptr);
  EXPECT_EQ(dashboard.activeBorder, GlobalTheme::theme().primaryColor);

  // A header has sections only once a model supplies columns, so section 0 can be asked about only
  // after setModel. Declared before the views, the model also outlives them.
  QStandardItemModel model(2, 3);
  QTableView list;
  list.setModel(&model);
  applyDataGridConfig(&list, dataGridConfig(nullptr, false, dataGridStyleDefault(nullptr)));
  EXPECT_EQ(list.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
  EXPECT_EQ(list.verticalHeader()->defaultSectionSize(), 40);
  QTableView dashboardTable;
  dashboardTable.setModel(&model);
  // The true flag makes the columns stretch to fill the table, where false above leaves them for
  // the user to resize.
  applyDataGridConfig(&dashboardTable, dataGridConfig(nullptr, true));
  EXPECT_EQ(dashboardTable.horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
}

// Sheet colours a step of HSL lightness away from another colour. The
// helpers take the step in percent, so a step written as a fraction would
// leave the colour as it was.
struct LightnessStep {
  const char* slot;
  const char* baseSlot;  // null: the fixed base colour
  // Read only when baseSlot is null; rows that name a base slot leave it invalid.
  QColor fixedBase;
  double step;  // in lightness, -1..1
};

double lightnessOf(const QColor& color) { return color.toHsl().lightnessF(); }

class SheetLightnessSteps : public ::testing::TestWithParam<ThemeMode> {
 protected:
  void TearDown() override { GlobalTheme::setThemeMode(ThemeMode::dark); }
};

TEST_P(SheetLightnessSteps, DerivedColoursSitTheirStepFromTheirBase) {
  // For noteSend, 0x2DA280 has a lightness of (162 + 45) / 510, about 0.41, so the slot should
  // come out near 0.35.
  const LightnessStep steps[] = {
      {"cardSectionInner", "cardSection", {}, 0.05},
      {"overdueText", "bodyText", {}, -0.25},
      {"noteSend", nullptr, QColor::fromRgba(0xFF2DA280), -0.06},
      {"uploadHover", "card", {}, 0.05},
      {"columnConfigRow", "card", {}, 0.03},
  };
  // The mode comes first because sheetColors() reads the look in force; derived and base colours
  // then come from the same map.
  GlobalTheme::setThemeMode(GetParam());
  const auto colors = sheetColors();
  for (const LightnessStep& step : steps) {
    const QColor derived = colors.value(QString::fromUtf8(step.slot));
    const QColor base = step.baseSlot ? colors.value(QString::fromUtf8(step.baseSlot)) : step.fixedBase;
    // A slot name missing from the map yields an invalid colour, so a misspelt row stops the test
    // here, naming the slot.
    ASSERT_TRUE(derived.isValid() && base.isValid()) << step.slot;
    // With a base already at white or black, the clamped check below would pass without any
    // change, so a difference is required separately.
    EXPECT_NE(derived.rgba(), base.rgba()) << step.slot << " is its base colour";
    const double expected = std::clamp(lightnessOf(base) + step.step, 0.0, 1.0);
    // The tolerance covers rounding to 8-bit channels yet stays below the smallest step, 0.03.
    EXPECT_NEAR(lightnessOf(derived), expected, 0.01) << step.slot;
    EXPECT_EQ(derived.alpha(), base.alpha()) << step.slot;
  }
}

INSTANTIATE_TEST_SUITE_P(BothLooks, SheetLightnessSteps, ::testing::Values(ThemeMode::light, ThemeMode::dark),
                         [](const auto& info) { return info.param == ThemeMode::light ? "light" : "dark"; });

}  // namespace
}  // namespace veltrix

namespace veltrix {
namespace {

// The slots are written in one pass; the sheet comes out as a replacement
// of each slot in turn would make it, an unknown or unclosed slot as written.
TEST(StyleSheet, SlotsAreFilledWithTheirColoursInOnePass) {
  // One name is the beginning of the other, so a match must run to the closing brace. The second
  // colour is translucent, which takes cssColor through alpha as well.
  const QMap<QString, QColor> colors{{QStringLiteral("card"), QColor(0x11, 0x22, 0x33)},
                                     {QStringLiteral("cardEdge"), QColor(0x44, 0x55, 0x66, 0x80)}};
  const QString sheet = QStringLiteral(
      "A { background: %{card}; border: 1px solid %{cardEdge}; } B { color: %{card}; }"
      " C { color: %{unknown}; } D { color: %{card");
  // Replacing slot by slot is a fair reference here because no inserted colour contains a slot
  // that a later round could fill.
  QString byEachSlot = sheet;
  for (auto it = colors.begin(); it != colors.end(); ++it) {
    byEachSlot.replace(QStringLiteral("%{") + it.key() + QStringLiteral("}"), cssColor(it.value()));
  }
  EXPECT_EQ(fillColors(sheet, colors), byEachSlot);
  EXPECT_TRUE(fillColors(sheet, colors).contains(QStringLiteral("%{unknown}")));
  EXPECT_TRUE(fillColors(sheet, colors).endsWith(QStringLiteral("%{card")));
  EXPECT_EQ(fillColors(QString(), colors), QString());

  // Each look's whole sheet leaves no slot unfilled.
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    // Dark comes last, so this test leaves the shared look as the fixtures do.
    GlobalTheme::setThemeMode(mode);
    EXPECT_FALSE(themeStyleSheet().contains(QStringLiteral("%{"))) << int(mode);
  }
}

}  // namespace
}  // namespace veltrix
