/*
 * Defines the light and dark looks, keeps track of the current one and brings it to the
 * application and its widgets. setThemeMode() points the current theme at one of two ThemeData
 * objects built once, then fills the GlobalTheme slots, some of which are derived from that theme.
 * applyToApplication() is a separate step that must follow: it turns theme and slots into a
 * palette and a style sheet. The palette change this causes is what watchLook() listens for, so
 * that code with colours of its own can set them again. The lookColors functions, the focus ring
 * and the header colours read the current look at each call.
 */
#include "widgets/theme.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

#include "widgets/colors.h"
#include "widgets/style_sheet.h"

namespace veltrix {

namespace {

// Keeps the alpha byte, which the QColor constructor taking a QRgb ignores. 0x1F000000 is
// therefore black at 31 of 255, about 12 percent, and not solid black.
QColor rgba(QRgb value) { return QColor::fromRgba(value); }

// The surface of a look: the primary colour blended into the base at the
// look's blend level (0..100, a percentage of a fifth).
QColor tinted(const QColor& base, const QColor& primary, int blendLevel) {
  // Level 100 gives alpha 51, a fifth of 255. The light look's level 14 gives 14 * 255 / 500 = 7
  // in whole numbers; dividing before multiplying would give 0 and no tint at all.
  return alphaBlend(withAlpha(primary, blendLevel * 255 / 500), base);
}

// The frame's colours, the same in both looks.
void setFrameColors(ThemeData& t) {
  // Both theme builders call this, so a change here reaches both looks.
  t.frameLineColor = rgba(0xFF45515F);
  t.appBarIconColor = rgba(0xFFAEB2B8);
  t.frameFocusColor = rgba(0xFF90CAF9);
}

// Not owned. It stays null until setTheme() is first called, and theme() answers with the dark
// theme until then.
const ThemeData* currentTheme = nullptr;
// Tells which set of slots was filled last, apart from which theme is current.
bool lightSlots = false;
// Set by the first apply that reaches a QApplication and not reset afterwards.
bool applied = false;

}  // namespace

// Maps the theme to Qt's palette roles, for widgets and parts that the style sheet does not
// colour.
QPalette ThemeData::palette() const {
  QPalette p;
  const QColor text = colorScheme.onSurface;
  p.setColor(QPalette::Window, scaffoldBackgroundColor);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, colorScheme.surface);
  p.setColor(QPalette::AlternateBase, cardColor);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, cardColor);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, material::white());
  p.setColor(QPalette::Highlight, colorScheme.primary);
  p.setColor(QPalette::HighlightedText, colorScheme.onPrimary);
  p.setColor(QPalette::Link, colorScheme.tertiary);
  p.setColor(QPalette::ToolTipBase, dialogBackgroundColor);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, secondaryTextColor);
  p.setColor(QPalette::Mid, dividerColor);
  p.setColor(QPalette::Shadow, shadowColor);
  // setColor() without a group writes all groups, the disabled one included, so these overrides
  // must come after the calls above.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    // disabledColor is translucent, so it is mixed over the surface first. In the light look that
    // is black at 0x61, 97 of 255 or about 38 percent.
    p.setColor(QPalette::Disabled, role, alphaBlend(disabledColor, colorScheme.surface));
  }
  return p;
}

// Fills the colour scheme first, because later fields are copied or mixed from it. Within the
// scheme, primary must come before surface, which is tinted with it.
ThemeData makeLightTheme() {
  ThemeData t;
  auto& s = t.colorScheme;
  s.isLight = true;
  s.primary = rgba(0xFF052A4E);
  s.onPrimary = material::white();
  s.secondary = rgba(0xFF303E4D);
  s.tertiary = rgba(0xFF6698C8);
  s.error = rgba(0xFFB00020);
  s.surface = tinted(material::white(), s.primary, 28 / 2);
  s.onSurface = rgba(0xFF1A1C1E);
  s.surfaceTint = s.primary;
  t.primaryColor = s.primary;
  t.primaryColorDark = darken(s.primary, 10);
  t.primaryColorLight = lighten(s.primary, 40);
  // In this look card, canvas and surface are one colour, as the canvas is mixed below from the
  // same white, primary and level. The dark look has three different shades.
  t.cardColor = s.surface;
  t.canvasColor = tinted(material::white(), s.primary, 28 / 2);
  // Divider, hover, focus, hint, disabled and highlight are translucent in this look, so what they
  // show depends on what lies beneath. Code that needs the final shade blends them first, as
  // sheetColors() does for counterCount.
  t.dividerColor = rgba(0x1F000000);
  t.hoverColor = rgba(0x0A000000);
  t.shadowColor = material::black();
  t.focusColor = rgba(0x1F000000);
  t.hintColor = rgba(0x99000000);
  t.disabledColor = rgba(0x61000000);
  t.highlightColor = rgba(0x66BCBCBC);
  t.scaffoldBackgroundColor = rgba(0xFFF8F8F8);
  t.dialogBackgroundColor = rgba(0xFFD5DBE0);
  t.appBarBackgroundColor = rgba(0xFF313A4A);
  // The rail and app bar are dark in both looks; the light look draws its icons in 0xFFF8F8F8 on them.
  t.navigationRailBackgroundColor = s.secondary;
  t.iconButtonColor = rgba(0xFF606060);
  t.iconColor = rgba(0xFFF8F8F8);
  t.inputLabelColor = s.primary;
  t.bodyTextColor = s.onSurface;
  t.errorTextColor = rgba(0xFFC62828);
  t.secondaryTextColor = rgba(0xFF5F6368);
  t.dangerTextColor = rgba(0xFFB71C1C);
  t.dangerFillColor = rgba(0xFFD32F2F);
  t.amberTextColor = rgba(0xFF8A5A00);
  t.cardIconColor = rgba(0xFF44474E);
  t.separatorColor = rgba(0xFF8A9096);
  t.focusRingColor = s.primary;
  setFrameColors(t);
  return t;
}

// Has the same shape and order as the light builder. A new ThemeData colour has to be set in both,
// or one look is left with the field's default.
ThemeData makeDarkTheme() {
  ThemeData t;
  auto& s = t.colorScheme;
  s.isLight = false;
  s.primary = rgba(0xFF90CAF9);
  s.onPrimary = rgba(0xFF0D2B45);
  s.secondary = rgba(0xFF81D4FA);
  s.tertiary = rgba(0xFF64B5F6);
  s.error = rgba(0xFFCF6679);
  s.surface = rgba(0xFF181B1E);
  s.onSurface = rgba(0xFFE2E2E2);
  s.surfaceTint = s.primary;
  t.primaryColor = s.primary;
  t.primaryColorDark = rgba(0xFF1565C0);
  t.primaryColorLight = rgba(0xFFBBDEFB);
  t.cardColor = tinted(s.surface, s.primary, 15);
  // 15 / 2 is 7 in whole numbers, which tinted() turns into alpha 3; the card's level 15 becomes
  // 7. The canvas thus gets a fainter tint over a darker base than the card.
  t.canvasColor = tinted(rgba(0xFF151718), s.primary, 15 / 2);
  t.dividerColor = rgba(0xFF232628);
  t.hoverColor = rgba(0x0AFFFFFF);
  t.shadowColor = material::black();
  t.focusColor = rgba(0x1FFFFFFF);
  t.hintColor = rgba(0x99FFFFFF);
  t.disabledColor = rgba(0x62FFFFFF);
  t.highlightColor = rgba(0x40CCCCCC);
  t.scaffoldBackgroundColor = rgba(0xFF151718);
  t.dialogBackgroundColor = rgba(0xFF242D35);
  t.appBarBackgroundColor = rgba(0xFF1C2125);
  t.navigationRailBackgroundColor = rgba(0xFF1C2125);
  t.iconButtonColor = s.onSurface;
  t.iconColor = s.onSurface;
  t.inputLabelColor = s.primary;
  t.bodyTextColor = s.onSurface;
  t.errorTextColor = rgba(0xFFFF7961);
  t.secondaryTextColor = rgba(0xFFA3A8AD);
  t.dangerTextColor = rgba(0xFFFF8A80);
  t.dangerFillColor = rgba(0xFFD32F2F);
  // Copied when darkTheme() first runs, so the slot must hold its value by then; a later change to
  // it would not reach the finished theme.
  t.amberTextColor = GlobalTheme::amberColor;
  t.cardIconColor = s.onSurface;
  t.separatorColor = rgba(0xFF6B7580);
  t.focusRingColor = s.primary;
  setFrameColors(t);
  return t;
}

// Built on the first call and kept until the program ends, so its address stays valid for
// setTheme() to hold.
const ThemeData& ThemeClass::lightTheme() {
  static const ThemeData theme = makeLightTheme();
  return theme;
}

const ThemeData& ThemeClass::darkTheme() {
  static const ThemeData theme = makeDarkTheme();
  return theme;
}

// The dark theme is the default, so callers get a usable theme even before a mode has been chosen.
const ThemeData& GlobalTheme::theme() { return currentTheme ? *currentTheme : ThemeClass::darkTheme(); }

// Keeps the address and not a copy: the theme passed in must outlive its use here, so a temporary
// will not do. Slots, palette and style sheet stay as they were; setThemeMode() is the call that
// also refills the slots.
void GlobalTheme::setTheme(const ThemeData& theme) { currentTheme = &theme; }

// Follows the last slot filling and not theme(), so the two can differ after setTheme() is called
// alone.
bool GlobalTheme::lightSlotsSelected() { return lightSlots; }

// The theme must be set before the slots are filled, since both fillers read theme() for the
// colours they derive. Any mode but light gives the dark look. Nothing on screen changes until
// applyToApplication() runs.
void GlobalTheme::setThemeMode(ThemeMode mode) {
  if (mode == ThemeMode::light) {
    setTheme(ThemeClass::lightTheme());
    initLightModeExtras();
  } else {
    setTheme(ThemeClass::darkTheme());
    initDarkModeExtras();
  }
}

// The slots outlive a change of look, so from cardSectionBackground on this list and the dark one
// assign the same slots. One set in a single list would keep the other look's colour after a
// switch. The slots above that line belong to one look each. brandColor and amberColor are read
// here but not set, being shared by both looks.
void GlobalTheme::initLightModeExtras() {
  const ThemeData& t = theme();
  lightSlots = true;
  lightPrimary = material::black87();
  lightPrimaryDisabled = rgba(0xFF8B9096);
  lightSecondary = withOpacity(material::black(), 0.5);
  lightSecondaryDisabled = withOpacity(rgba(0xFF8B9096), 0.7);
  lightZeroPad = withOpacity(material::black(), 0.18);
  lightZeroPadDisabled = withOpacity(rgba(0xFF8B9096), 0.48);

  cardSectionBackground = t.colorScheme.surface;
  categoryCardBackground = lighten(t.colorScheme.surface, 8);
  editableTextFieldDisabledColor = material::black87();
  communityPopoverIconColor = material::black87();
  filterEnabledButtonColor = rgba(0xFF6698C8);
  filterDisabledButtonColor = rgba(0xFF68707C);
  // Lightened from the canvas here, while the dark look uses its canvas unchanged.
  dashboardReportTileColor = lighten(t.canvasColor, 4);
  // Becomes the counter's background in the style sheet, where readableOn() picks the text colour
  // to suit it.
  elevatedButtonColor = brandColor;
  popUpShadowColor = withAlpha(t.shadowColor, 80);
  crawlerIconColor = rgba(0xFF171A1D);
  crawlerMarketHintColor = material::red();
  // The status shades go darker than their base in this look and lighter in the dark one, to stand
  // out from the surface.
  completedStageStatusColorPrimary = darken(brandColor, 40);
  completedInstallStatusColorPrimary = brandColor;
  completedStatusColorSecondary = darken(brandColor, 20);
  punchStatusColorPrimary = rgba(0xFFA575C6);
  punchStatusColorSecondary = darken(rgba(0xFFA575C6), 30);
  readyStatusColorPrimary = rgba(0xFFE78E12);
  readyStatusColorSecondary = darken(amberColor, 30);
  startedStatusColorPrimary = rgba(0xFF0C7EB7);
  startedStatusColorSecondary = darken(rgba(0xFF0C7EB7), 30);
  notApplicableStatusColorPrimary = withOpacity(rgba(0xFF8B9096), 0.4);
  lotGridHeaderAltColor = darken(t.cardColor, 5);
  lotGridCellAltColor = lighten(t.canvasColor, 1);
  lotGridBorderAltColor = withAlpha(t.dividerColor, 200);
  // Takes the colour assigned just above, so the two lines must keep this order. The dark list
  // does the same.
  lotGridGlobalBorderSide = {lotGridBorderAltColor, 1};
  lotGridColumnConfigBorderColor = t.dividerColor;
  notePanelHeaderColor = withOpacity(t.colorScheme.surface, 0.8);
  notePanelBackgroundColor = t.cardColor;
  noteInputBackgroundColor = withOpacity(t.colorScheme.surface, 0.8);
  noteInputBorderColor = rgba(0xFFD4D4D4);
  noteCardBackgroundHoverColor = lighten(t.primaryColorLight, 42);
  noteCardBackgroundColor = lighten(t.cardColor, 5);
  // On the light panel a lighter body alone hardly shows: the card takes the look's divider as its edge.
  noteCardBorderColor = t.dividerColor;
  noteCategoryLabelColor = material::black87();
  noteCategoryLotSecondaryColor = rgba(0xFF8B9096);
  notePreviewUserNameColor = t.primaryColor;
  noteCategoryPreviewColor = material::black87();
  noteCategoryChevron = material::black87();
  noteHintColor = lighten(material::black(), 8);
  noteCancelBackgroundColor = lighten(material::grey(), 20);
  noteUserIsOwnNoteColor = t.primaryColor;
  noteUserDefaultColor = darken(material::white(), 40);
  friendlyDateTimeColor = material::black();
  attachmentGalleryBackgroundColor = material::black();
  lotDetailNoteButtonColor = rgba(0xFF6698C8);
  drawerBackgroundColor = rgba(0xFF303E4D);
  drawerVersionColor = rgba(0xFFE2E2E2);
  dataGridHeaderFooterColor = withAlpha(t.primaryColor, 24);
  dataGridBackgroundColor = lighten(t.cardColor, 2);
  // Darker than the look's accent: bold text on the light results needs 4.5:1.
  searchMatchColor = rgba(0xFF2A65A0);
  searchPrimaryColor = material::black87();
  searchSecondary = withOpacity(material::black(), 0.6);
  searchTextColor = rgba(0xFFF8F8F8);
  searchFieldBackgroundColor = rgba(0xFF58606C);
  searchIconColor = rgba(0xFFC4C8CC);
  searchPlaceholderColor = rgba(0xFFE0E3E6);
  searchCloseIconColor = rgba(0xFFAEB2B8);
}

// Assigns the shared slots that the light list sets, including two that it clears on purpose
// because the light look gives them a value.
void GlobalTheme::initDarkModeExtras() {
  const ThemeData& t = theme();
  lightSlots = false;
  darkPrimary = rgba(0xFFE2E2E2);
  darkPrimaryDisabled = rgba(0xFF8B9096);
  darkSecondary = withOpacity(rgba(0xFF6287A6), 0.5);
  darkSecondaryDisabled = withOpacity(rgba(0xFF8B9096), 0.5);
  darkZeroPadding = withOpacity(rgba(0xFF6287A6), 0.2);
  darkZeroPaddingDisabled = withOpacity(rgba(0xFF8B9096), 0.2);
  generalDisabled = rgba(0xFF8B9096);

  cardSectionBackground = rgba(0xFF1C2125);
  categoryCardBackground = rgba(0xFF2B343B);
  editableTextFieldDisabledColor = rgba(0xFFE2E2E2);
  communityPopoverIconColor = rgba(0xFFE2E2E2);
  filterEnabledButtonColor = t.primaryColor;
  filterDisabledButtonColor = rgba(0xFFF8F8F8);
  dashboardReportTileColor = t.canvasColor;
  elevatedButtonColor = rgba(0xFF171A1D);
  popUpShadowColor = t.shadowColor;
  crawlerIconColor = rgba(0xFFE2E2E2);
  crawlerMarketHintColor = lighten(material::red(), 10);
  completedStageStatusColorPrimary = lighten(brandColor, 80);
  completedInstallStatusColorPrimary = brandColor;
  completedStatusColorSecondary = lighten(brandColor, 40);
  punchStatusColorPrimary = rgba(0xFFA575C6);
  punchStatusColorSecondary = lighten(rgba(0xFFA575C6), 30);
  readyStatusColorPrimary = amberColor;
  readyStatusColorSecondary = lighten(amberColor, 30);
  startedStatusColorPrimary = rgba(0xFF3FABE2);
  startedStatusColorSecondary = lighten(rgba(0xFF3FABE2), 30);
  notApplicableStatusColorPrimary = withOpacity(rgba(0xFF8B9096), 0.4);
  lotGridHeaderAltColor = lighten(t.cardColor, 5);
  lotGridCellAltColor = t.canvasColor;
  lotGridBorderAltColor = rgba(0xFF1F2021);
  lotGridGlobalBorderSide = {lotGridBorderAltColor, 1};
  lotGridColumnConfigBorderColor = rgba(0xFF313B44);
  notePanelHeaderColor = rgba(0xFF272E34);
  notePanelBackgroundColor = rgba(0xFF20262B);
  noteInputBackgroundColor = rgba(0xFF1C2125);
  noteInputBorderColor = rgba(0xFF242D35);
  noteCardBackgroundHoverColor = t.hoverColor;
  noteCardBackgroundColor = lighten(t.cardColor, 5);
  // The edge has the card's own colour, so it does not show in this look. It reads the slot set on
  // the line before and must stay after it.
  noteCardBorderColor = noteCardBackgroundColor;
  noteCategoryLabelColor = rgba(0xFFE2E2E2);
  noteCategoryLotSecondaryColor = rgba(0xFF8B9096);
  notePreviewUserNameColor = t.primaryColor;
  noteCategoryPreviewColor = rgba(0xFF8B9096);
  noteCategoryChevron = rgba(0xFFE2E2E2);
  noteHintColor = darken(material::white(), 5);
  noteCancelBackgroundColor = material::grey();
  noteUserIsOwnNoteColor = t.primaryColor;
  noteUserDefaultColor = darken(material::white(), 5);
  friendlyDateTimeColor = material::white();
  attachmentGalleryBackgroundColor = material::black();
  lotDetailNoteButtonColor = withAlpha(t.primaryColorDark, 100);
  drawerBackgroundColor = rgba(0xFF171A1D);
  drawerVersionColor = rgba(0xFF8B9096);
  dataGridHeaderFooterColor = t.cardColor;
  // The light look gives this slot a solid colour, so code that paints with it has to work with a
  // see-through background too.
  dataGridBackgroundColor = material::transparent();
  searchMatchColor = material::amber();
  searchPrimaryColor = rgba(0xFFE2E2E2);
  searchSecondary = rgba(0xFF8FB1CC);
  // An invalid colour makes sheetColors() fall back to bodyTextColor. Without this line, a switch
  // from light to dark would keep the light look's search text colour.
  searchTextColor = QColor();
  searchFieldBackgroundColor = rgba(0xFF252D35);
  searchIconColor = rgba(0xFFAEB2B8);
  searchPlaceholderColor = rgba(0xFFA09F9F);
  // Cleared for the same reason; lookColors::searchCloseIcon() then gives the theme's icon colour.
  searchCloseIconColor = QColor();
}

// Call it after setThemeMode(), and again after each change of look, as palette and sheet are both
// worked out at the moment of the call.
void GlobalTheme::applyToApplication() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // With no application object, or one without widgets, nothing is applied and isApplied() keeps
  // its value.
  if (!app) return;
  QApplication::setPalette(theme().palette());
  app->setStyleSheet(themeStyleSheet());
  applied = true;
}

// Says that some look has been applied, not that the current one has: it stays true after a
// setThemeMode() that has not been applied yet.
bool GlobalTheme::isApplied() { return applied; }

namespace {
// Runs a callback at each palette change of one widget. It is the widget's child, so Qt deletes it
// along with the widget and nobody has to keep a pointer to it.
class LookWatch : public QObject {
 public:
  // The widget must not be null, as the filter is installed on it at once.
  LookWatch(QWidget* widget, std::function<void()> apply) : QObject(widget), apply_(std::move(apply)) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The callback runs inside the event's delivery. If it sets the widget's palette, a new
    // PaletteChange leads straight back here, so such a callback must stop once its colour is in
    // place.
    if (event->type() == QEvent::PaletteChange && watched == parent()) apply_();
    // The event is only observed: returning true would keep it from the widget.
    return false;
  }

 private:
  std::function<void()> apply_;
};
}  // namespace

// Does not run apply at once, so a caller that needs the colours now calls it first, as
// setPlaceholderColor() does. Each call adds one more watch that lasts as long as the widget, and
// whatever apply captures must last as long.
void watchLook(QWidget* widget, std::function<void()> apply) { new LookWatch(widget, std::move(apply)); }

namespace lookColors {
// These are functions and not stored colours, so a caller that keeps the function gets the colour
// of whichever look is current when it calls.
QColor icon() { return GlobalTheme::theme().iconColor; }
QColor bodyText() { return GlobalTheme::theme().bodyTextColor; }
QColor disabled() { return GlobalTheme::theme().disabledColor; }
QColor onPrimary() { return GlobalTheme::theme().colorScheme.onPrimary; }
QColor searchIcon() { return GlobalTheme::searchIconColor; }
QColor searchPlaceholder() { return GlobalTheme::searchPlaceholderColor; }
QColor secondaryText() { return GlobalTheme::theme().secondaryTextColor; }
// In the dark look the slot is invalid and this gives iconColor, 0xFFE2E2E2; in the light look it
// gives the slot's own 0xFFAEB2B8.
QColor searchCloseIcon() {
  return GlobalTheme::searchCloseIconColor.isValid() ? GlobalTheme::searchCloseIconColor : icon();
}
}  // namespace lookColors

// Takes a function and not a colour, so the watch asks for the new look's colour each time. The
// captured field pointer stays valid because the watch is the field's child.
void setPlaceholderColor(QLineEdit* field, LookColor color) {
  const auto apply = [field, color] {
    // Setting the palette reaches this watch again: stop once it holds.
    if (field->palette().color(QPalette::PlaceholderText) == color()) return;
    // Starts from the field's present palette, so the other roles keep their colours.
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, color());
    field->setPalette(palette);
  };
  // Sets the colour for the current look; the watch added next covers later changes.
  apply();
  watchLook(field, apply);
}

// The pen is centred on the edge of box, so a ring 2 wide reaches 1 beyond it on each side. To
// keep it inside a widget, pass the rectangle shrunk by 1 all round. A radius of 0 or less draws
// square corners. Smoothing is left as the caller set it.
void paintFocusRing(QPainter& painter, const QRectF& box, double radius) {
  constexpr int kRingWidth = 2;
  // Pen and brush are put back by restore(), so the caller can go on painting with its own.
  painter.save();
  painter.setPen(QPen(GlobalTheme::theme().focusRingColor, kRingWidth));
  painter.setBrush(Qt::NoBrush);
  if (radius > 0) {
    painter.drawRoundedRect(box, radius, radius);
  } else {
    painter.drawRect(box);
  }
  painter.restore();
}

// The dark look has a fixed header colour; the light one is mixed from its scheme and so follows a
// change of surface or tint.
QColor getHeaderColor() {
  const ColorScheme& scheme = GlobalTheme::theme().colorScheme;
  if (!scheme.isLight) return rgba(0xFF2A353E);
  // A scheme that sets no surfaceTint is tinted with its primary colour.
  const QColor tint = scheme.surfaceTint.isValid() ? scheme.surfaceTint : scheme.primary;
  // Alpha 12 of 255 is just under 5 percent, a slight step away from the plain surface.
  return alphaBlend(withAlpha(tint, 12), scheme.surface);
}

// In the light look this is the same mix as getHeaderColor(), so header and search box match. The
// dark look uses alpha 30, about 12 percent, over its own surface instead of the fixed header
// colour.
QColor getSearchBackgroundColor() {
  const ColorScheme& scheme = GlobalTheme::theme().colorScheme;
  const QColor tint = scheme.surfaceTint.isValid() ? scheme.surfaceTint : scheme.primary;
  return alphaBlend(withAlpha(tint, scheme.isLight ? 12 : 30), scheme.surface);
}

}  // namespace veltrix
