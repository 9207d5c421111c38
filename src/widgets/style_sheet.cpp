/*
 * Builds the application's style sheet text for the current look and makes single widgets match it
 * again when their state changes. themeStyleSheet() joins the areas' rule templates, adds the
 * block for the light or dark look, and passes the text with the map from sheetColors() to
 * fillColors(), which writes the colours in. The map is read afresh from the current theme and the
 * GlobalTheme slots on each call, so the look must be selected before the sheet is built.
 * restyleOnToggle() and setStyleState() work later, on live widgets, and leave the sheet itself
 * alone.
 */
#include "widgets/style_sheet.h"

#include <QAbstractButton>
#include <QMap>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <initializer_list>

#include "widgets/colors.h"
#include "widgets/data_grid_style.h"
#include "widgets/style_rules.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

// The surface of toasts in the dark look, a step above cards.
const QColor kDarkToast = QColor::fromRgb(0x2B, 0x33, 0x3D);
// Used in the light look only; the dark look takes the theme's highlightColor for the same slot.
// The light theme's tertiary colour has the same value but is written separately, so changing one
// leaves the other as it was.
const QColor kLightIconTile = QColor::fromRgba(0xFF6698C8);
// The phone's "Delete Lot" button under the pointer (its fill is deleteFill).
const QColor kDeleteLotHover = QColor::fromRgba(0xFFD32F2F);
// Fixed colours of the organisation pages, the same in both looks.
const QColor kDeleteFill = QColor::fromRgb(0xB7, 0x1C, 0x1C);
// The notes drawer's fixed colours: the red of a note the service never
// got, and the gallery's delete button.
const QColor kNoteNotSent = QColor::fromRgba(0xFFEF5350);
// Shared by the galleryDelete and uploadTrack slots, so a change here shows in both places.
const QColor kGrey300 = QColor::fromRgba(0xFFE0E0E0);
const QColor kRed100 = QColor::fromRgba(0xFFFFCDD2);
// The upload popover's retry line, the same in both looks.
const QColor kUploadRetry = QColor::fromRgba(0xFF8B9096);

// A slot a page may set, else the theme's colour.
QColor orTheme(const QColor& slot, const QColor& fallback) { return slot.isValid() ? slot : fallback; }

// White or near-black, whichever reads better on all the backgrounds.
QColor readableOn(std::initializer_list<QColor> backgrounds) {
  // Rates a text colour by its poorest contrast over the backgrounds, not by its average. If white
  // scored 9 and 2 and near-black 4 and 5, the results would be 2 and 4 and near-black would win,
  // although white has the best single score.
  const auto worst = [&](const QColor& text) {
    // 21:1, black on white, is the highest contrast ratio there is, so the first background always
    // sets the real minimum. An empty list would leave both candidates at 21.
    double ratio = 21.0;
    for (const QColor& background : backgrounds) ratio = std::min(ratio, contrastRatio(text, background));
    return ratio;
  };
  // A tie goes to white.
  return worst(material::white()) >= worst(material::black87()) ? material::white() : material::black87();
}

}  // namespace

// Gathers the colour of every slot the templates may name. Most come straight from the theme; the
// others are mixed from it, read from a GlobalTheme slot or fixed above. The result is a snapshot:
// after a change of theme or slot, a sheet already filled keeps its old colours until it is built
// and applied again.
QMap<QString, QColor> sheetColors() {
  const ThemeData& t = GlobalTheme::theme();
  const bool light = t.isLight();
  // An invalid QColor in a slot means that the look sets no colour of its own.
  const QColor version = GlobalTheme::drawerVersionColor.isValid() ? GlobalTheme::drawerVersionColor : t.hintColor;
  // The dark look clears searchTextColor, so its search text takes bodyTextColor; the light look
  // sets a near-white of its own.
  const QColor searchText = GlobalTheme::searchTextColor.isValid() ? GlobalTheme::searchTextColor : t.bodyTextColor;
  const QColor counter = orTheme(GlobalTheme::elevatedButtonColor, t.cardColor);
  // hoverColor is almost transparent (alpha 0x0A, 10 of 255, in both looks), so it is mixed over
  // the counter's colour here. That gives readableOn() the shade the count is really drawn on, and
  // counterText is then chosen to read on both.
  const QColor counterCount = alphaBlend(t.hoverColor, counter);
  const DataGridStyle grid = dataGridStyleDefault(nullptr);
  const DataGridStyle dashboardGrid = dataGridStyleDashboard(nullptr);
  // The keys are the names written between the braces in the templates, so renaming one means
  // changing the rules that use it. Should a key be listed twice, the later entry wins. Several
  // keys may share one source: badge and dangerFill both give dangerFillColor, and pageHeader and
  // dialogHeader both give getHeaderColor(). Alphas given to withAlpha() run from 0 to 255, so 102
  // is 40 percent, while withOpacity() takes a fraction from 0 to 1.
  return {
      {QStringLiteral("card"), t.cardColor},
      {QStringLiteral("primary"), t.primaryColor},
      {QStringLiteral("onPrimary"), t.colorScheme.onPrimary},
      {QStringLiteral("primaryDisabled"), withAlpha(t.primaryColor, 90)},
      {QStringLiteral("error"), t.errorTextColor},
      {QStringLiteral("mfa"), light ? t.primaryColor : material::orange()},
      {QStringLiteral("fieldBackground"), alphaBlend(withAlpha(t.colorScheme.onSurface, 12), t.cardColor)},
      {QStringLiteral("bodyText"), t.bodyTextColor},
      {QStringLiteral("divider"), t.dividerColor},
      {QStringLiteral("softDivider"), withAlpha(t.dividerColor, 100)},
      {QStringLiteral("separator"), t.separatorColor},
      {QStringLiteral("hint"), t.hintColor},
      {QStringLiteral("frameLine"), t.frameLineColor},
      {QStringLiteral("frameDivider"), light ? t.frameLineColor : t.dividerColor},
      {QStringLiteral("appBar"), t.appBarBackgroundColor},
      {QStringLiteral("pageHeader"), getHeaderColor()},
      {QStringLiteral("appBarIcon"), t.appBarIconColor},
      {QStringLiteral("railText"), t.iconColor},
      {QStringLiteral("railChecked"), withAlpha(t.iconColor, 40)},
      {QStringLiteral("railHover"), withAlpha(t.iconColor, 20)},
      {QStringLiteral("version"), version},
      {QStringLiteral("hover"), t.hoverColor},
      {QStringLiteral("focus"), t.focusRingColor},
      {QStringLiteral("frameFocus"), t.frameFocusColor},
      {QStringLiteral("badge"), t.dangerFillColor},
      {QStringLiteral("white"), material::white()},
      {QStringLiteral("diskLow"), withOpacity(GlobalTheme::amberColor, 0.6)},
      {QStringLiteral("diskCritical"), withOpacity(GlobalTheme::criticalColor, 0.6)},
      {QStringLiteral("searchField"), GlobalTheme::searchFieldBackgroundColor},
      {QStringLiteral("searchFieldHover"),
       alphaBlend(withAlpha(t.primaryColorLight, 30), GlobalTheme::searchFieldBackgroundColor)},
      {QStringLiteral("searchText"), searchText},
      {QStringLiteral("searchBox"), getSearchBackgroundColor()},
      {QStringLiteral("searchBoxLine"), t.focusColor},
      {QStringLiteral("disabled"), t.disabledColor},
      {QStringLiteral("secondaryText"), t.secondaryTextColor},
      {QStringLiteral("noticeBackground"), t.dialogBackgroundColor},
      {QStringLiteral("noticeText"), t.bodyTextColor},
      {QStringLiteral("dirty"), material::amber()},
      {QStringLiteral("danger"), t.dangerTextColor},
      {QStringLiteral("dangerFill"), t.dangerFillColor},
      {QStringLiteral("scrim"), withAlpha(material::black(), 77)},
      {QStringLiteral("counter"), counter},
      {QStringLiteral("counterCount"), counterCount},
      {QStringLiteral("counterText"), readableOn({counter, counterCount})},
      {QStringLiteral("iconTile"), light ? kLightIconTile : t.highlightColor},
      {QStringLiteral("editableField"), alphaBlend(t.hoverColor, t.colorScheme.surface)},
      {QStringLiteral("editableReadOnly"), orTheme(GlobalTheme::editableTextFieldDisabledColor, t.bodyTextColor)},
      {QStringLiteral("dialog"), t.dialogBackgroundColor},
      {QStringLiteral("dialogHeader"), getHeaderColor()},
      {QStringLiteral("canvas"), t.canvasColor},
      {QStringLiteral("cardSection"), orTheme(GlobalTheme::cardSectionBackground, t.cardColor)},
      {QStringLiteral("cardSectionInner"), lighten(orTheme(GlobalTheme::cardSectionBackground, t.cardColor), 5)},
      {QStringLiteral("completedSecondary"), orTheme(GlobalTheme::completedStatusColorSecondary, t.disabledColor)},
      {QStringLiteral("overdueText"), darken(t.bodyTextColor, 25)},
      {QStringLiteral("dangerHover"), withAlpha(material::red(), 102)},
      {QStringLiteral("deleteLotHover"), kDeleteLotHover},
      {QStringLiteral("taskBox"), withAlpha(t.canvasColor, 100)},
      {QStringLiteral("dangerDisabled"), withAlpha(material::red(), 90)},
      // A filled button's ring is drawn inside its edge, over its fill: it
      // takes the fill's text colour, so the ring's pixels change plainly.
      {QStringLiteral("filledFocus"), t.colorScheme.onPrimary},
      {QStringLiteral("friendlyDay"), withOpacity(t.hintColor, 0.5)},
      {QStringLiteral("friendlyTime"), orTheme(GlobalTheme::friendlyDateTimeColor, t.bodyTextColor)},
      {QStringLiteral("toast"), light ? t.cardColor : kDarkToast},
      {QStringLiteral("choiceChip"), withAlpha(t.primaryColor, 60)},
      {QStringLiteral("countAmber"), t.amberTextColor},
      {QStringLiteral("deleteFill"), kDeleteFill},
      {QStringLiteral("deleteHover"), withAlpha(material::red(), 120)},
      {QStringLiteral("lotPreview"), GlobalTheme::brandColor},
      {QStringLiteral("productChipChecked"), withAlpha(t.primaryColor, 80)},
      {QStringLiteral("listSelected"), withAlpha(t.primaryColor, 60)},
      {QStringLiteral("gridBackground"), grid.gridBackground},
      {QStringLiteral("gridBorder"), grid.gridBorder},
      {QStringLiteral("gridCellBorder"), grid.cellBorder},
      {QStringLiteral("gridText"), grid.textColor},
      {QStringLiteral("gridRow"), grid.rowColor},
      {QStringLiteral("gridActiveCell"), grid.activeCellColor},
      {QStringLiteral("gridActiveBorder"), grid.activeBorder},
      {QStringLiteral("dashGridBackground"), dashboardGrid.gridBackground},
      {QStringLiteral("dashGridBorder"), dashboardGrid.gridBorder},
      {QStringLiteral("dashGridCellBorder"), dashboardGrid.cellBorder},
      {QStringLiteral("dashGridText"), dashboardGrid.textColor},
      {QStringLiteral("dashGridRow"), dashboardGrid.rowColor},
      {QStringLiteral("dashGridActiveCell"), dashboardGrid.activeCellColor},
      {QStringLiteral("dashGridActiveBorder"), dashboardGrid.activeBorder},
      {QStringLiteral("reportTile"), GlobalTheme::dashboardReportTileColor},
      {QStringLiteral("reportLink"), light ? t.primaryColor : material::white()},
      {QStringLiteral("noteShade"),
       t.appBarBackgroundColor.isValid() ? withOpacity(t.appBarBackgroundColor, 0.8) : material::transparent()},
      {QStringLiteral("notePanel"), GlobalTheme::notePanelBackgroundColor},
      {QStringLiteral("notePanelHeader"), GlobalTheme::notePanelHeaderColor},
      {QStringLiteral("noteCategoryLabel"), GlobalTheme::noteCategoryLabelColor},
      {QStringLiteral("noteDropOverlay"), GlobalTheme::lotGridHeaderAltColor},
      {QStringLiteral("noteLimit"), QColor(Qt::red)},
      {QStringLiteral("noteInput"), GlobalTheme::noteInputBackgroundColor},
      {QStringLiteral("noteInputBorder"), GlobalTheme::noteInputBorderColor},
      {QStringLiteral("noteHint"), GlobalTheme::noteHintColor},
      {QStringLiteral("noteCancel"), GlobalTheme::noteCancelBackgroundColor},
      {QStringLiteral("noteEditing"), GlobalTheme::noteEditingColor},
      {QStringLiteral("noteSend"), darken(GlobalTheme::brandColor, 6)},
      {QStringLiteral("noteOwnAuthor"), GlobalTheme::noteUserIsOwnNoteColor},
      {QStringLiteral("noteAuthor"), GlobalTheme::noteUserDefaultColor},
      {QStringLiteral("noteNotSent"), kNoteNotSent},
      {QStringLiteral("noteRemoveCircle"), GlobalTheme::drawerBackgroundColor},
      {QStringLiteral("gallery"), GlobalTheme::attachmentGalleryBackgroundColor},
      {QStringLiteral("galleryBar"), withOpacity(t.canvasColor, 0.8)},
      {QStringLiteral("galleryDelete"), kGrey300},
      {QStringLiteral("galleryDeleteLine"), kRed100},
      {QStringLiteral("uploadHover"), lighten(t.cardColor, 5)},
      {QStringLiteral("columnConfigRow"), lighten(t.cardColor, 3)},
      {QStringLiteral("columnConfigBorder"), GlobalTheme::lotGridColumnConfigBorderColor},
      {QStringLiteral("uploadTrack"), kGrey300},
      {QStringLiteral("uploadRetry"), kUploadRetry},
  };
}

namespace {

// Rules whose sizes differ between the looks, not just their colours; they
// follow the areas' rules.
const char* const kLightRules = R"(
QFrame#cardSection { border: 1px solid #ffe2e2e2; border-radius: 8px; }
)";
// Only one of the two blocks goes into a sheet, so both set the same properties. A property given
// in just one of them would leave the other look with whatever the areas' rules say.
const char* const kDarkRules = R"(
QFrame#cardSection { border: none; border-radius: 12px; }
)";

}  // namespace

// Joins the templates first and fills the colours once, over the whole text, so the blocks for the
// looks may use %{slot} as well. It only returns the text; GlobalTheme::applyToApplication() hands
// it to the application.
QString themeStyleSheet() {
  QString sheet;
  // The order matters: where two rules are equally specific, Qt lets the later one win, so an area
  // can override those listed before it.
  for (const char* area : {style_rules::frame, style_rules::controls, style_rules::lots, style_rules::tools,
                           style_rules::organisations, style_rules::notes}) {
    sheet += QString::fromUtf8(area);
  }
  // Comes last for the same reason: its #cardSection rule has to win over an equally specific one
  // in the areas.
  sheet += QString::fromUtf8(GlobalTheme::theme().isLight() ? kLightRules : kDarkRules);
  return fillColors(sheet, sheetColors());
}

// Copies the sheet from left to right, putting in a colour at each placeholder. In "a: %{card};"
// the opening is found at 3 and the brace at 9, so the name is the 9 - 3 - 2 = 4 characters from
// 5, and the copy goes on from 10. The search runs over the source and not over the result, so
// text that was put in is never scanned for placeholders.
QString fillColors(const QString& sheet, const QMap<QString, QColor>& colors) {
  // One pass over the sheet, not one per colour: it is filled at every start.
  static const QLatin1StringView open("%{");
  QString filled;
  // Only a first guess at the length, as a colour may be longer or shorter than its placeholder;
  // the string still grows if it has to.
  filled.reserve(sheet.size());
  qsizetype from = 0;
  for (qsizetype at = sheet.indexOf(open); at >= 0; at = sheet.indexOf(open, from)) {
    const qsizetype end = sheet.indexOf(QLatin1Char('}'), at + open.size());
    // An opening with no closing brace after it ends the search. from has not moved, so the copy
    // after the loop keeps everything from the last placeholder on, the stray opening included.
    if (end < 0) break;
    // The name has to match a key exactly: spaces inside the braces count, and so does case.
    const auto color = colors.constFind(sheet.mid(at + open.size(), end - at - open.size()));
    // The plain text between the previous placeholder and this one. The view spares a temporary
    // string for each piece.
    filled += QStringView(sheet).mid(from, at - from);
    if (color == colors.constEnd()) {
      filled += QStringView(sheet).mid(at, end + 1 - at);  // not a colour of the look: kept as written
    } else {
      filled += cssColor(*color);
    }
    // Moves past the closing brace in both cases. For an unknown slot this also keeps the loop
    // from finding the same opening again for ever.
    from = end + 1;
  }
  // The text after the last placeholder, or the whole sheet if it has none.
  filled += QStringView(sheet).mid(from);
  return filled;
}

// Call it once for a button: each call adds another connection, and each connection would style
// the button again on every toggle.
void restyleOnToggle(QAbstractButton* button) {
  // The button is also the context object, so the connection ends with it and the captured pointer
  // is not used after the button is gone.
  QObject::connect(button, &QAbstractButton::toggled, button, [button] {
    // Unpolishing drops the styling worked out for the old state, and polishing matches the
    // selectors again with the new one.
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
  });
}

// The value is compared as text by the selector, so a bool true matches [name="true"]. Only this
// widget is polished again; a rule that styles its children through this property needs them
// polished too.
void setStyleState(QWidget* widget, const char* name, const QVariant& value) {
  // Polishing is costly, so a call that changes nothing stops here, and callers may set the state
  // as often as they like.
  if (widget->property(name) == value) return;
  // The property has to be set before the polish below, which reads it to choose the rules.
  widget->setProperty(name, value);
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

}  // namespace veltrix
