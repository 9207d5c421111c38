#pragma once
// The light and dark looks: two theme objects and the named colour slots
// that pages read wherever the program's own colours differ from the theme's.

#include <QColor>
#include <QPalette>

#include <functional>

class QLineEdit;
class QPainter;
class QRectF;
class QWidget;

#include "controllers/theme_mode.h"

namespace veltrix {

struct ColorScheme {
  bool isLight = false;
  QColor primary;
  QColor onPrimary;
  QColor secondary;
  QColor tertiary;
  QColor error;
  QColor surface;
  QColor onSurface;
  QColor surfaceTint;  // invalid when not set
};

// One look's colours; the property names follow what pages ask of a theme.
struct ThemeData {
  ColorScheme colorScheme;
  QColor primaryColor;
  QColor primaryColorDark;
  QColor primaryColorLight;
  QColor cardColor;
  QColor canvasColor;
  QColor dividerColor;
  QColor hoverColor;
  QColor shadowColor;
  QColor focusColor;
  QColor hintColor;
  QColor disabledColor;
  QColor highlightColor;
  QColor scaffoldBackgroundColor;
  QColor dialogBackgroundColor;
  QColor appBarBackgroundColor;
  QColor navigationRailBackgroundColor;
  QColor iconButtonColor;
  QColor iconColor;
  QColor inputLabelColor;
  QColor bodyTextColor;
  // Error texts on cards and pages.
  QColor errorTextColor;
  // Texts that say less than the body text (hints under a row, empty and
  // loading messages, placeholders), still readable on cards and dialogs.
  QColor secondaryTextColor;
  // Red texts of removals and warnings, and the fill behind white text of a
  // destructive button.
  QColor dangerTextColor;
  QColor dangerFillColor;
  // Amber counts and notes on cards.
  QColor amberTextColor;
  // The desktop frame (app bar and rail) is dark in both looks: its lines,
  // its icons and the focus ring of its controls.
  QColor frameLineColor;
  QColor appBarIconColor;
  QColor frameFocusColor;
  // Icons on cards, menus and dialogs.
  QColor cardIconColor;
  // Lines that part the rows of a menu, and the outline of a switch.
  QColor separatorColor;
  // The focus ring of controls on cards and pages.
  QColor focusRingColor;

  bool isLight() const { return colorScheme.isLight; }
  // The look as a widget palette.
  QPalette palette() const;
};

struct ThemeClass {
  static const ThemeData& lightTheme();
  static const ThemeData& darkTheme();
};

ThemeData makeLightTheme();
ThemeData makeDarkTheme();

struct BorderSide {
  QColor color;
  int width = 1;
};

class GlobalTheme {
 public:
  // The current theme object; dark until the first switch.
  static const ThemeData& theme();
  static void setTheme(const ThemeData& theme);

  // Selects the light theme and slots for light, the dark ones otherwise.
  static void setThemeMode(ThemeMode mode);
  static void initLightModeExtras();
  static void initDarkModeExtras();
  // Whether the last setThemeMode chose the light slots.
  static bool lightSlotsSelected();

  // Gives the application the current theme's palette and style sheet.
  static void applyToApplication();
  // Whether applyToApplication has run: no page is built before.
  static bool isApplied();

  // Slots assigned only in their own look; they hold that look's values from the start.
  static inline QColor lightPrimary = QColor::fromRgba(0xDD000000);
  static inline QColor lightPrimaryDisabled = QColor::fromRgba(0xFF8B9096);
  static inline QColor lightSecondary = QColor::fromRgba(0x80000000);
  static inline QColor lightSecondaryDisabled = QColor::fromRgba(0xB38B9096);
  static inline QColor lightZeroPad = QColor::fromRgba(0x2E000000);
  static inline QColor lightZeroPadDisabled = QColor::fromRgba(0x7A8B9096);
  static inline QColor darkPrimary = QColor::fromRgba(0xFFE2E2E2);
  static inline QColor darkPrimaryDisabled = QColor::fromRgba(0xFF8B9096);
  static inline QColor darkSecondary = QColor::fromRgba(0x806287A6);
  static inline QColor darkSecondaryDisabled = QColor::fromRgba(0x808B9096);
  static inline QColor darkZeroPadding = QColor::fromRgba(0x336287A6);
  static inline QColor darkZeroPaddingDisabled = QColor::fromRgba(0x338B9096);
  static inline QColor generalDisabled = QColor::fromRgba(0xFF8B9096);

  // Slots assigned by every switch.
  static inline QColor cardSectionBackground;
  static inline QColor categoryCardBackground;
  static inline QColor editableTextFieldDisabledColor;
  static inline QColor communityPopoverIconColor;
  static inline QColor filterEnabledButtonColor;
  static inline QColor filterDisabledButtonColor;
  static inline QColor dashboardReportTileColor;
  static inline QColor elevatedButtonColor;
  static inline QColor popUpShadowColor;
  static inline QColor crawlerIconColor;
  static inline QColor crawlerMarketHintColor;
  static inline QColor completedStageStatusColorPrimary;
  static inline QColor completedInstallStatusColorPrimary;
  static inline QColor completedStatusColorSecondary;
  static inline QColor punchStatusColorPrimary;
  static inline QColor punchStatusColorSecondary;
  static inline QColor readyStatusColorPrimary;
  static inline QColor readyStatusColorSecondary;
  static inline QColor startedStatusColorPrimary;
  static inline QColor startedStatusColorSecondary;
  static inline QColor notApplicableStatusColorPrimary;
  static inline QColor lotGridHeaderAltColor;
  static inline QColor lotGridCellAltColor;
  static inline QColor lotGridBorderAltColor;
  static inline BorderSide lotGridGlobalBorderSide;
  static inline QColor lotGridColumnConfigBorderColor;
  static inline QColor notePanelHeaderColor;
  static inline QColor notePanelBackgroundColor;
  static inline QColor noteInputBackgroundColor;
  static inline QColor noteInputBorderColor;
  static inline QColor noteCardBackgroundHoverColor;
  // A note card at rest: its body, and its edge against the notes panel.
  static inline QColor noteCardBackgroundColor;
  static inline QColor noteCardBorderColor;
  static inline QColor noteCategoryLabelColor;
  static inline QColor noteCategoryLotSecondaryColor;
  static inline QColor notePreviewUserNameColor;
  static inline QColor noteCategoryPreviewColor;
  static inline QColor noteCategoryChevron;
  static inline QColor noteHintColor;
  static inline QColor noteCancelBackgroundColor;
  static inline QColor noteUserIsOwnNoteColor;
  static inline QColor noteUserDefaultColor;
  static inline QColor friendlyDateTimeColor;
  static inline QColor attachmentGalleryBackgroundColor;
  static inline QColor lotDetailNoteButtonColor;
  static inline QColor drawerBackgroundColor;
  static inline QColor drawerVersionColor;
  static inline QColor dataGridHeaderFooterColor;
  static inline QColor dataGridBackgroundColor;
  static inline QColor searchMatchColor;
  static inline QColor searchPrimaryColor;
  static inline QColor searchSecondary;
  // Invalid (no colour) in the dark look: the reader uses its default.
  static inline QColor searchTextColor;
  static inline QColor searchFieldBackgroundColor;
  static inline QColor searchIconColor;
  static inline QColor searchPlaceholderColor;
  // The brand green, the same in both looks: a completed status or task, a
  // finished upload, the note's send button, the lot preview, the builder
  // mark of a suggestion, the light look's raised buttons.
  static inline const QColor brandColor = QColor::fromRgba(0xFF2DA280);
  // The marks of community and builder suggestions, the same in both looks.
  static inline const QColor searchCommunityMarkColor = QColor::fromRgba(0xFF976BA9);
  static inline const QColor searchBuilderMarkColor = brandColor;
  static inline QColor searchCloseIconColor;

  // Fixed colours, the same in both looks.
  // Warnings, counts that need attention, a status under way, low disk space.
  static inline const QColor amberColor = QColor::fromRgba(0xFFF8A939);
  // Critically low disk space, and an overdue lot (its identifier's bar and
  // the lot page's warning).
  static inline const QColor criticalColor = QColor::fromRgba(0xFFF9534E);
  // A note being edited: its badge, its card's edge, its send button and its
  // length warning.
  static inline const QColor noteEditingColor = amberColor;
  // The identifier button in the light look: its edge, its filled half (the
  // identifier type) and that half's text. The dark look derives its own.
  static inline const QColor identifierBorderColor = QColor::fromRgba(0xFFBCBBBC);
  static inline const QColor identifierFillColor = QColor::fromRgba(0xFF6698C8);
  static inline const QColor identifierTextColor = QColor::fromRgba(0xFFF8F8F8);
};

// Calls `apply` whenever a new look reaches the widget (its palette changes),
// for what a widget draws in colours it cannot take from the style sheet
// (icons, painted pixmaps). The watch ends with the widget.
void watchLook(QWidget* widget, std::function<void()> apply);

// A colour of whichever look is current, read again after each switch, for
// icons that follow the look (see `glyphLabel` and `setGlyphIcon`).
using LookColor = QColor (*)();
namespace lookColors {
QColor icon();
QColor bodyText();
QColor disabled();
QColor onPrimary();
QColor searchIcon();
QColor searchPlaceholder();
QColor secondaryText();
// The phone's close button by the search field (the icon colour when the look sets none).
QColor searchCloseIcon();
}  // namespace lookColors

// Keeps the field's hint in `color` across switches of look: the style sheet
// can only draw it as the text colour at half strength, too faint to read.
void setPlaceholderColor(QLineEdit* field, LookColor color);

// The keyboard's ring on what a page paints itself (cells, rows, tiles), as
// the style sheet rings controls: the look's ring colour, 2 px wide, drawn
// on `box` (rounded when `radius` is set).
void paintFocusRing(QPainter& painter, const QRectF& box, double radius = 0);

// Background of page headers, section headers and dialog titles.
QColor getHeaderColor();
// Background of the search results and their empty panel.
QColor getSearchBackgroundColor();

}  // namespace veltrix
