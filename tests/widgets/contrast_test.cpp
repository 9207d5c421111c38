// Every text and icon the shell draws stays readable in both looks: WCAG AA
// contrast (4.5:1 for text, 3:1 for icons, focus rings and control
// outlines), checked over the theme's slots as the shell pairs them.

#include <gtest/gtest.h>

#include <functional>

#include "widgets/colors.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

// The least ratio for text; a few icons that share an entry with text are held to it too.
constexpr double kText = 4.5;
constexpr double kGraphic = 3.0;

// One foreground drawn on one background, with the least contrast allowed. The colours are
// functions rather than values because the list is built once while the look changes between runs:
// each call reads the colour of the look then set.
struct Pairing {
  const char* what;
  std::function<QColor(const ThemeData&)> foreground;
  std::function<QColor(const ThemeData&)> background;
  double minimum;
};

// An invalid search colour means none is set, and the body text colour stands in. Without this
// fallback the validity assertion in the test would stop the run.
QColor searchText(const ThemeData& t) {
  return GlobalTheme::searchTextColor.isValid() ? GlobalTheme::searchTextColor : t.bodyTextColor;
}
// The field's fill is a faint tint of onSurface, so it is blended over the card first; the
// contrast is then measured against the colour that ends up behind the text.
QColor fieldBackground(const ThemeData& t) { return alphaBlend(withAlpha(t.colorScheme.onSurface, 12), t.cardColor); }
// A colour of the application sheet, by slot.
std::function<QColor(const ThemeData&)> sheet(const char* slot) {
  // The lambda keeps the bare pointer, so the slot must outlive it, as the string literals below
  // do. The sheet's colours are looked up at each call, not when the list is built. A misspelt
  // slot yields a default QColor, which is invalid and fails the test's assertion instead of
  // passing unnoticed.
  return [slot](const ThemeData&) { return sheetColors().value(QString::fromUtf8(slot)); };
}

const std::vector<Pairing>& pairings() {
  // Built on the first call and shared by both looks, so an entry must not capture a colour.
  // Entries that ignore their argument read GlobalTheme or the sheet directly and therefore depend
  // on the theme mode being set before they are called. To cover a new pair, add an entry here;
  // the test needs no change.
  static const std::vector<Pairing> list = {
      {"body text on cards", [](auto& t) { return t.bodyTextColor; }, [](auto& t) { return t.cardColor; }, kText},
      {"body text on pages", [](auto& t) { return t.bodyTextColor; }, [](auto& t) { return t.scaffoldBackgroundColor; },
       kText},
      {"placeholders in card fields", [](auto& t) { return t.hintColor; }, fieldBackground, kText},
      {"error text on cards", [](auto& t) { return t.errorTextColor; }, [](auto& t) { return t.cardColor; }, kText},
      {"sign-in button text", [](auto& t) { return t.colorScheme.onPrimary; }, [](auto& t) { return t.primaryColor; },
       kText},
      {"directory button text", [](auto& t) { return t.isLight() ? t.primaryColor : material::orange(); },
       [](auto& t) { return t.cardColor; }, kText},
      {"version and status on the rail", [](auto&) { return GlobalTheme::drawerVersionColor; },
       [](auto& t) { return t.navigationRailBackgroundColor; }, kText},
      {"rail labels and icons", [](auto& t) { return t.iconColor; },
       [](auto& t) { return t.navigationRailBackgroundColor; }, kText},
      {"app bar arrows and address", [](auto& t) { return t.appBarIconColor; },
       [](auto& t) { return t.appBarBackgroundColor; }, kText},
      {"search text", searchText, [](auto&) { return GlobalTheme::searchFieldBackgroundColor; }, kText},
      {"search placeholder", [](auto&) { return GlobalTheme::searchPlaceholderColor; },
       [](auto&) { return GlobalTheme::searchFieldBackgroundColor; }, kText},
      {"search icon", [](auto&) { return GlobalTheme::searchIconColor; },
       [](auto&) { return GlobalTheme::searchFieldBackgroundColor; }, kGraphic},
      {"suggestion titles", [](auto&) { return GlobalTheme::searchPrimaryColor; },
       [](auto&) { return getSearchBackgroundColor(); }, kText},
      {"suggestion addresses", [](auto&) { return GlobalTheme::searchSecondary; },
       [](auto&) { return getSearchBackgroundColor(); }, kText},
      {"suggestion subtitles and no-results text", [](auto& t) { return t.hintColor; },
       [](auto&) { return getSearchBackgroundColor(); }, kText},
      {"matched words", [](auto&) { return GlobalTheme::searchMatchColor; },
       [](auto&) { return getSearchBackgroundColor(); }, kText},
      {"user menu icons", [](auto& t) { return t.cardIconColor; }, [](auto& t) { return t.cardColor; }, kGraphic},
      {"menu dividers and switch outline", [](auto& t) { return t.separatorColor; },
       [](auto& t) { return t.cardColor; }, kGraphic},
      {"focus ring on cards", [](auto& t) { return t.focusRingColor; }, [](auto& t) { return t.cardColor; }, kGraphic},
      {"focus ring inside a filled button", sheet("filledFocus"), sheet("primary"), kGraphic},
      {"focus ring inside a red button", sheet("white"), sheet("dangerFill"), kGraphic},
      {"focus ring inside a wide delete button", sheet("white"), sheet("deleteFill"), kGraphic},
      {"focus ring inside a report tile", sheet("focus"), sheet("reportTile"), kGraphic},
      {"focus ring in the app bar", [](auto& t) { return t.frameFocusColor; },
       [](auto& t) { return t.appBarBackgroundColor; }, kGraphic},
      {"focus ring on the rail", [](auto& t) { return t.frameFocusColor; },
       [](auto& t) { return t.navigationRailBackgroundColor; }, kGraphic},
      {"notices", [](auto& t) { return t.bodyTextColor; }, [](auto& t) { return t.dialogBackgroundColor; }, kText},
      {"counter button titles", sheet("counterText"), sheet("counter"), kText},
      {"counter button counts", sheet("counterText"), sheet("counterCount"), kText},
      {"read-only field text on cards", sheet("editableReadOnly"), sheet("card"), kText},
      {"dialog confirm text", sheet("onPrimary"), sheet("primary"), kText},
  };
  return list;
}

// Runs its tests once per look, with the theme mode as the parameter.
class Contrast : public ::testing::TestWithParam<ThemeMode> {
 protected:
  // The theme mode is global to the process, so it is put to dark after each run, also after a
  // failed assertion; otherwise the light look would leak into later tests.
  void TearDown() override { GlobalTheme::setThemeMode(ThemeMode::dark); }
};

TEST_P(Contrast, EveryTextAndIconMeetsAA) {
  // Has to come before any colour is read, since the theme and the pairings' functions both follow
  // the mode set here.
  GlobalTheme::setThemeMode(GetParam());
  const ThemeData& theme = GlobalTheme::theme();
  for (const Pairing& pairing : pairings()) {
    const QColor fg = pairing.foreground(theme);
    const QColor bg = pairing.background(theme);
    // An invalid colour has no meaningful contrast, so the run for this look ends here and names
    // the pair.
    ASSERT_TRUE(fg.isValid() && bg.isValid()) << pairing.what;
    // A ratio exactly at the minimum passes. As an expectation it lets the loop go on, so one run
    // lists every pair that falls short; the message gives both colours with their alpha, which
    // matters for translucent ones.
    EXPECT_GE(contrastRatio(fg, bg), pairing.minimum) << pairing.what << ": " << fg.name(QColor::HexArgb).toStdString()
                                                      << " on " << bg.name(QColor::HexArgb).toStdString();
  }
}

// The lambda ends each test's name with its look, "light" or "dark", instead of an index, so a
// failure tells which one broke.
INSTANTIATE_TEST_SUITE_P(BothLooks, Contrast, ::testing::Values(ThemeMode::light, ThemeMode::dark),
                         [](const auto& info) { return info.param == ThemeMode::light ? "light" : "dark"; });

TEST(ContrastRatio, FollowsTheWcagFormula) {
  // WCAG adds 0.05 to both relative luminances before dividing, lighter over darker: (1 + 0.05) /
  // (0 + 0.05) = 21, the highest ratio there is.
  EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  // Equal colours give 1.05 / 1.05 = 1, the lowest ratio.
  EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
  // Symmetric, and a translucent colour counts as composited.
  EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), contrastRatio(Qt::white, QColor(0x77, 0x77, 0x77)),
              1e-9);
  // Fully transparent black over white is seen as white, hence 1; were the alpha ignored, this
  // would come out as 21.
  EXPECT_NEAR(contrastRatio(QColor(0, 0, 0, 0), Qt::white), 1.0, 1e-9);
}

}  // namespace
}  // namespace veltrix
