#include "widgets/style_sheet.h"

#include <QMap>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <initializer_list>

#include "widgets/colors.h"
#include "widgets/data_grid_style.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

// The surface of toasts in the dark look, a step above cards.
const QColor kDarkToast = QColor::fromRgb(0x2B, 0x33, 0x3D);
const QColor kLightIconTile = QColor::fromRgba(0xFF6698C8);
// The phone's "Delete Lot" button under the pointer (its fill is deleteFill).
const QColor kDeleteLotHover = QColor::fromRgba(0xFFD32F2F);
// Fixed colours of the organisation pages, the same in both looks.
const QColor kCountAmber = QColor::fromRgba(0xFFF8A939);
const QColor kDeleteFill = QColor::fromRgb(0xB7, 0x1C, 0x1C);
const QColor kLotPreview = QColor::fromRgb(0x2D, 0xA2, 0x80);
// The notes drawer's fixed colours: the edit orange, the send green, the
// red of a note the service never got, and the gallery's delete button.
const QColor kNoteEditing = QColor::fromRgba(0xFFF8A939);
const QColor kNoteSend = QColor::fromRgba(0xFF2DA280);
const QColor kNoteNotSent = QColor::fromRgba(0xFFEF5350);
const QColor kGrey300 = QColor::fromRgba(0xFFE0E0E0);
const QColor kRed100 = QColor::fromRgba(0xFFFFCDD2);
// The upload popover's retry line, the same in both looks.
const QColor kUploadRetry = QColor::fromRgba(0xFF8B9096);

// A slot a page may set, else the theme's colour.
QColor orTheme(const QColor& slot, const QColor& fallback) { return slot.isValid() ? slot : fallback; }

// White or near-black, whichever reads better on all the backgrounds.
QColor readableOn(std::initializer_list<QColor> backgrounds) {
  const auto worst = [&](const QColor& text) {
    double ratio = 21.0;
    for (const QColor& background : backgrounds) ratio = std::min(ratio, contrastRatio(text, background));
    return ratio;
  };
  return worst(material::white()) >= worst(material::black87()) ? material::white() : material::black87();
}

}  // namespace

QMap<QString, QColor> sheetColors() {
  const ThemeData& t = GlobalTheme::theme();
  const bool light = t.isLight();
  const QColor version = GlobalTheme::drawerVersionColor.isValid() ? GlobalTheme::drawerVersionColor : t.hintColor;
  const QColor searchText =
      GlobalTheme::searchTextColor.isValid() ? GlobalTheme::searchTextColor : t.bodyTextColor;
  const QColor counter = orTheme(GlobalTheme::elevatedButtonColor, t.cardColor);
  const QColor counterCount = alphaBlend(t.hoverColor, counter);
  const DataGridStyle grid = dataGridStyleDefault(nullptr);
  const DataGridStyle dashboardGrid = dataGridStyleDashboard(nullptr);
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
      {QStringLiteral("badge"), material::red()},
      {QStringLiteral("white"), material::white()},
      {QStringLiteral("diskLow"), withOpacity(QColor::fromRgba(0xFFF8A939), 0.6)},
      {QStringLiteral("diskCritical"), withOpacity(QColor::fromRgba(0xFFF9534E), 0.6)},
      {QStringLiteral("searchField"), GlobalTheme::searchFieldBackgroundColor},
      {QStringLiteral("searchFieldHover"),
       alphaBlend(withAlpha(t.primaryColorLight, 30), GlobalTheme::searchFieldBackgroundColor)},
      {QStringLiteral("searchText"), searchText},
      {QStringLiteral("searchBox"), getSearchBackgroundColor()},
      {QStringLiteral("searchBoxLine"), t.focusColor},
      {QStringLiteral("disabled"), t.disabledColor},
      {QStringLiteral("noticeBackground"), t.dialogBackgroundColor},
      {QStringLiteral("noticeText"), t.bodyTextColor},
      {QStringLiteral("markLot"), t.primaryColor},
      {QStringLiteral("markCommunity"), GlobalTheme::searchCommunityMarkColor},
      {QStringLiteral("markBuilder"), GlobalTheme::searchBuilderMarkColor},
      {QStringLiteral("dirty"), material::amber()},
      {QStringLiteral("danger"), material::red()},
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
      {QStringLiteral("buttonFocus"), t.focusColor},
      {QStringLiteral("friendlyDay"), withOpacity(t.hintColor, 0.5)},
      {QStringLiteral("friendlyTime"), orTheme(GlobalTheme::friendlyDateTimeColor, t.bodyTextColor)},
      {QStringLiteral("toast"), light ? t.cardColor : kDarkToast},
      {QStringLiteral("choiceChip"), withAlpha(t.primaryColor, 60)},
      {QStringLiteral("countAmber"), kCountAmber},
      {QStringLiteral("deleteFill"), kDeleteFill},
      {QStringLiteral("deleteHover"), withAlpha(material::red(), 120)},
      {QStringLiteral("lotPreview"), kLotPreview},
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
      {QStringLiteral("noteEditing"), kNoteEditing},
      {QStringLiteral("noteSend"), darken(kNoteSend, 6)},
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

// Rules by object name (by class where pages rename the widget); `%{name}`
// stands for a colour of sheetColors(). A focus ring that is wider than the
// border takes its width from the padding, so the text keeps its room.
const char* const kRules = R"(
QLabel#loginLogo { color: %{white}; font-size: 44px; font-weight: 800; }
QWidget#loginCard { background: %{card}; border-top-left-radius: 40px; border-top-right-radius: 40px; }
QScrollArea[transparent="true"], QScrollArea[transparent="true"] > QWidget > QWidget { background: transparent; }
QLineEdit#usernameField, QLineEdit#passwordField {
  background: %{fieldBackground}; color: %{bodyText}; border: 1px solid %{divider}; border-radius: 4px;
  padding: 0 8px; }
QLineEdit#usernameField:focus, QLineEdit#passwordField:focus { border: 2px solid %{focus}; }
QPushButton#loginButton { background: %{primary}; color: %{onPrimary}; border: none; border-radius: 6px; }
QPushButton#loginButton:disabled { background: %{primaryDisabled}; }
QPushButton#loginButton:focus { border: 2px solid %{onPrimary}; }
QPushButton#loginButton QLabel { color: %{onPrimary}; }
QPushButton#mfaButton QLabel { color: %{mfa}; }
QLabel#loginError, QLabel#errorLine, QLabel#lotGridMessage, QLabel#deleteAccountError { color: %{error}; }
QWidget#lotGridHeader { background: %{pageHeader}; }
QLabel#signInFooter { color: %{version}; font-size: 12px; }

QFrame#desktopAppBar { background: %{appBar}; border-bottom: 1px solid %{frameLine}; }
QToolButton#backArrow:hover, QToolButton#forwardArrow:hover { background: %{frameLine}; border-radius: 4px; }
QLabel#basePathOverride { color: %{appBarIcon}; padding: 0 12px; }
QToolButton#userButton:hover, QToolButton#uploadStatus:hover { background: %{frameLine}; border-radius: 14px; }
QFrame#frameDivider { background: %{frameDivider}; }
QWidget#navRail QToolButton { color: %{railText}; padding: 4px 12px; border: none; border-radius: 20px; }
QWidget#navRail QToolButton:checked { background: %{railChecked}; }
QWidget#navRail QToolButton:hover { background: %{railHover}; }
QWidget#navRail QToolButton:focus { border: 2px solid %{frameFocus}; }
QLabel#crawlerBadge { background: %{badge}; color: %{white}; font-size: 10px; border-radius: 4px;
  padding: 0px 4px 1px 4px; }
QLabel#versionText { font-size: 12px; color: %{version}; }
QLabel#railStatusText { font-size: 13px; color: %{version}; }
QLabel#railStatusText[warning="low"] { color: %{diskLow}; }
QLabel#railStatusText[warning="critical"] { color: %{diskCritical}; }

QFrame#userMenu { background: %{card}; border: 1px solid %{divider}; }
QFrame#uploadPopover { background: %{card}; border: 1px solid %{divider}; }
QFrame#uploadPopover[retryable="true"]:hover { background: %{uploadHover}; }
QLabel#uploadTitle { font-size: 16px; font-weight: 700; }
QLabel#uploadCountLine { font-size: 14px; }
QProgressBar#uploadBar { background: %{uploadTrack}; border: none; border-radius: 2px; }
QProgressBar#uploadBar::chunk { background: %{primary}; border-radius: 2px; }
QLabel#uploadRetryLine { font-size: 14px; color: %{uploadRetry}; margin-top: 16px; }
QFrame#menuDivider { background: %{separator}; }
QCheckBox#lightModeSwitch::indicator { width: 16px; height: 16px; border: 2px solid %{separator}; border-radius: 4px;
  background: %{card}; }
QCheckBox#lightModeSwitch::indicator:checked { background: %{primary}; border-color: %{primary}; }
QCheckBox#lightModeSwitch::indicator:focus { border-color: %{focus}; }
QFrame#userMenu QPushButton { text-align: left; padding: 10px 16px; border: none; }
QFrame#userMenu QPushButton:hover, QFrame#userMenu QPushButton:focus { background: %{hover}; }
QLabel#userInitials { background: %{primary}; color: %{onPrimary}; border-radius: 20px; }
QLabel#userName { font-size: 16px; font-weight: bold; }
QLabel#userEmail { font-size: 14px; }

QLineEdit#searchField { background: %{searchField}; color: %{searchText}; border: none; border-radius: 6px;
  padding: 0 8px; }
QLineEdit#searchField:hover { background: %{searchFieldHover}; }
QLineEdit#searchField:focus { border: 2px solid %{frameFocus}; }
QFrame#searchBox { background: %{searchBox}; border: 1px solid %{searchBoxLine}; border-top: none;
  border-bottom-left-radius: 6px; border-bottom-right-radius: 6px; }
QFrame#searchTypeMark { border: none; background: %{markLot}; }
QFrame#searchTypeMark[kind="community"] { background: %{markCommunity}; }
QFrame#searchTypeMark[kind="builder"] { background: %{markBuilder}; }
QFrame#searchDivider { border: none; background: %{softDivider}; }
QLabel#searchNoResultsText { color: %{hint}; }
QLabel#noticeBar { background: %{noticeBackground}; color: %{noticeText}; border-radius: 6px; padding: 12px 16px; }

veltrix--CounterButton { background: %{counter}; border: none; border-radius: 4px; padding: 0px; }
veltrix--CounterButton QLabel { color: %{counterText}; }
veltrix--CounterButton QLabel#counterCount { background: %{counterCount}; border-top-right-radius: 4px;
  border-bottom-right-radius: 4px; font-weight: bold; padding: 0 10px; }
QLabel#iconTile { background: %{iconTile}; border-radius: 4px; }
QLabel#sectionEmptyMessage, QLabel#sectionLoadingMessage, QLabel#typeAheadErrorMessage { color: %{disabled}; }
QLineEdit#editableTextEdit[editing="false"] { background: transparent; border: none; padding: 6px;
  color: %{editableReadOnly}; }
QLineEdit#editableTextEdit[editing="true"] { background: %{editableField}; border: 1px solid %{divider};
  border-radius: 4px; padding: 6px; }
QFrame#veltrixDialog { background: %{dialog}; border-radius: 8px; }
QFrame#veltrixDialog[canvas="true"] { background: %{canvas}; }
QFrame#veltrixDialog QLabel#dialogTitle { background: %{dialogHeader}; border-top-left-radius: 8px;
  border-top-right-radius: 8px; padding: 12px; }
QScrollArea#dialogBodyScroll { background: transparent; }
QFrame#cardSection { background: %{card}; }
QFrame#cardSection[wide="true"] { background: %{cardSection}; }
QLabel#dialogErrorLine { color: %{danger}; padding-top: 24px; }
QPushButton#dialogCancel, QPushButton#dialogConfirm[confirmStyle="removal"] { background: transparent;
  color: %{primary}; border: 1px solid %{divider}; border-radius: 4px; padding: 6px 16px; }
QPushButton#dialogCancel QLabel { color: %{primary}; }
QPushButton#dialogConfirm[confirmStyle="removal"], QPushButton#dialogConfirm[confirmStyle="removal"] QLabel {
  color: %{danger}; }
QPushButton#dialogCancel:disabled, QPushButton#dialogConfirm[confirmStyle="removal"]:disabled { color: %{disabled}; }
QPushButton#dialogCancel:focus, QPushButton#dialogConfirm[confirmStyle="removal"]:focus {
  border: 2px solid %{primary}; padding: 5px 15px; }
QPushButton#dialogConfirm[confirmStyle="filled"] { background: %{primary}; color: %{onPrimary}; border: none;
  border-radius: 4px; padding: 6px 16px; }
QPushButton#dialogConfirm[confirmStyle="filled"] QLabel { color: %{onPrimary}; }
QPushButton#dialogConfirm[confirmStyle="filled"]:disabled { background: %{primaryDisabled}; }
QPushButton#dialogConfirm[confirmStyle="destructive"] { background: %{danger}; color: %{white}; border: none;
  border-radius: 4px; padding: 6px 16px; }
QPushButton#dialogConfirm[confirmStyle="destructive"] QLabel { color: %{white}; }
QPushButton#dialogConfirm[confirmStyle="destructive"]:disabled { background: %{dangerDisabled}; }
QPushButton#dialogConfirm[confirmStyle="filled"] QLabel:disabled,
QPushButton#dialogConfirm[confirmStyle="destructive"] QLabel:disabled { color: %{disabled}; }
QPushButton#dialogConfirm[confirmStyle="filled"]:focus, QPushButton#dialogConfirm[confirmStyle="destructive"]:focus {
  border: 2px solid %{buttonFocus}; padding: 4px 14px; }
QLabel#friendlyDateDay { color: %{friendlyDay}; }
QLabel#friendlyDateTime { color: %{friendlyTime}; }
QLabel#compactChip { font-size: 12px; padding: 2px 8px; border-radius: 10px; border: 1px solid %{divider};
  color: %{bodyText}; }
QListView#watchedList { background: transparent; border: none; }
QListView#watchedList::item { border-bottom: 1px solid %{divider}; }
QListView#watchedList::item:selected { background: %{listSelected}; }
QFrame#toast { background: %{toast}; border-radius: 6px; }
QLineEdit#searchChooseEdit { background: %{fieldBackground}; color: %{bodyText}; border: 1px solid %{divider};
  border-radius: 4px; padding: 0 8px; }
QLineEdit#searchChooseEdit:focus { border: 2px solid %{primary}; }
QWidget#choiceChip { background: %{choiceChip}; border-radius: 12px; }
QWidget#choiceChip QLabel { color: %{bodyText}; }
QWidget#choiceChip QToolButton { border: none; color: %{bodyText}; }
QTableView[gridLook] { background: %{gridBackground}; gridline-color: %{gridCellBorder};
  border: 1px solid %{gridBorder}; color: %{gridText}; }
QTableView[gridLook]::item { padding: 0 10px; background: %{gridRow}; }
QTableView[gridLook]::item:selected { background: %{gridActiveCell}; border: 1px solid %{gridActiveBorder};
  color: %{gridText}; }
QTableView[gridLook] QHeaderView::section { padding: 0 10px; border: none; border-right: 1px solid %{gridCellBorder};
  border-bottom: 1px solid %{gridCellBorder}; color: %{gridText}; }
QTableView[gridLook="dashboard"] { background: %{dashGridBackground}; gridline-color: %{dashGridCellBorder};
  border: 1px solid %{dashGridBorder}; color: %{dashGridText}; }
QTableView[gridLook="dashboard"]::item { background: %{dashGridRow}; }
QTableView[gridLook="dashboard"]::item:selected { background: %{dashGridActiveCell};
  border: 1px solid %{dashGridActiveBorder}; color: %{dashGridText}; }
QTableView[gridLook="dashboard"] QHeaderView::section { padding: 0 6px; border-right: 1px solid %{dashGridCellBorder};
  border-bottom: 1px solid %{dashGridCellBorder}; color: %{dashGridText}; }
QPushButton#filledButton { background: %{primary}; color: %{onPrimary}; border: none; border-radius: 4px;
  padding: 6px 16px; }
QPushButton#filledButton:disabled { background: %{primaryDisabled}; }
QPushButton#filledButton:focus { border: 2px solid %{focus}; padding: 4px 14px; }
QPushButton#filledButton QLabel { color: %{onPrimary}; }
QPushButton#outlinedButton, QPushButton#dangerButton { background: transparent; color: %{primary};
  border: 1px solid %{primary}; border-radius: 4px; padding: 6px 16px; }
QPushButton#dangerButton { color: %{danger}; border-color: %{danger}; }
QPushButton#outlinedButton:disabled, QPushButton#dangerButton:disabled { color: %{disabled}; border-color: %{disabled}; }
QPushButton#outlinedButton:focus, QPushButton#dangerButton:focus { border: 2px solid %{focus}; padding: 5px 15px; }
QLabel#dirtyMark, QLabel#changeMark { color: %{dirty}; }
QLabel#secondaryText { color: %{disabled}; }
QFrame#cardDivider { color: %{divider}; }
QLabel#dangerNote { color: %{danger}; font-weight: bold; }
QWidget#loadingScrim { background: %{scrim}; }
QFrame#roleBox { border: 1px solid %{divider}; border-radius: 6px; }
QWidget#usersView QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid %{hint}; border-radius: 3px;
  background: transparent; }
QWidget#usersView QCheckBox::indicator:checked { background: %{primary}; border-color: %{primary}; }
QWidget#usersView QCheckBox::indicator:disabled { border-color: %{disabled}; }
QWidget#usersView QCheckBox::indicator:checked:disabled { background: %{disabled}; }
QWidget#usersView QCheckBox::indicator:focus { border-color: %{focus}; }
QLabel#userTypeChip { border: 1px solid %{divider}; border-radius: 10px; padding: 2px 8px; }
QFrame#taskFilterChip, QFrame#marketFilterChip, QFrame#builderFilterChip, QFrame#taskNameFilterChip {
  background: %{card}; border: 1px solid %{divider}; border-radius: 12px; }
QPushButton#taskChoiceChip, QPushButton#hideCompletedChip { background: %{card}; color: %{bodyText};
  border: 1px solid %{divider}; border-radius: 12px; padding: 4px 12px; }
QPushButton#taskChoiceChip:checked, QPushButton#hideCompletedChip:checked { background: %{primary};
  color: %{onPrimary}; border-color: %{primary}; }
QPushButton#taskChoiceChip:focus, QPushButton#hideCompletedChip:focus, QToolButton#taskFilterButton:focus,
QToolButton#taskFilterChipDelete:focus { border: 2px solid %{focus}; border-radius: 4px; }
QLabel#taskFilterSectionTitle { font-size: 16px; }
QLabel#taskFilterSectionTitle[available="false"] { color: %{disabled}; }
QLabel#taskFilterEmptyText { color: %{disabled}; }
QPushButton#taskFilterSave, QPushButton#newTriggerButton { background: %{primary}; color: %{onPrimary}; border: none;
  border-radius: 4px; padding: 6px 16px; }
QPushButton#taskFilterSave:focus, QPushButton#newTriggerButton:focus { border: 2px solid %{onPrimary};
  padding: 4px 14px; }
QPushButton#taskFilterText { background: transparent; color: %{primary}; border: none; padding: 6px 12px; }
QPushButton#taskFilterText:disabled { color: %{disabled}; }
QPushButton#taskFilterText:focus { border: 2px solid %{focus}; border-radius: 4px; }
QFrame#skipTaskBox { border: 1px solid %{disabled}; border-radius: 4px; }
QFrame#popoverPanel { background: %{canvas}; border: 1px solid %{divider}; }
QToolButton#deleteLotButton:hover, QToolButton#deleteLotButton:pressed { background: %{dangerHover}; }
QLabel#lotSaveError { color: %{danger}; }
QPushButton#saveChangesButton { background: %{primary}; color: %{onPrimary}; border: none; border-radius: 4px;
  padding: 6px 14px; }
QPushButton#saveChangesButton:disabled { background: %{primaryDisabled}; }
QPushButton#saveChangesButton:focus { border: 2px solid %{buttonFocus}; padding: 4px 12px; }
QPushButton#cancelChangesButton { background: transparent; color: %{primary}; border: 1px solid %{divider};
  border-radius: 4px; padding: 6px 14px; }
QPushButton#cancelChangesButton:disabled { color: %{disabled}; }
QPushButton#cancelChangesButton:focus { border: 2px solid %{buttonFocus}; padding: 5px 13px; }
QPushButton#deleteLotWideButton { background: %{deleteFill}; color: %{white}; border: none; border-radius: 4px;
  padding: 8px; }
QPushButton#deleteLotWideButton:hover, QPushButton#deleteLotWideButton:pressed { background: %{deleteLotHover}; }
QLabel#marketName { color: %{editableReadOnly}; }
QTableView#lotTaskTable { border: 1px solid %{divider}; border-radius: 6px; background: %{taskBox}; }
QTableView#lotTaskTable::item { border-bottom: 1px solid %{softDivider}; padding: 0 16px; }
QTableView#columnConfigTable { background: %{columnConfigRow}; gridline-color: %{columnConfigBorder}; border: none; }
QTableView#columnConfigTable QHeaderView::section { background: %{pageHeader}; border: none;
  border-right: 1px solid %{columnConfigBorder}; border-bottom: 1px solid %{columnConfigBorder}; padding: 0 16px;
  min-height: 40px; font-weight: bold; }
QTableView#columnConfigTable QHeaderView::section:first { border-top-left-radius: 4px; }
QTableView#columnConfigTable QHeaderView::section:last { border-right: none; border-top-right-radius: 4px; }
QWidget#stagesCard, QWidget#lotCompleteCard { background: %{cardSectionInner}; border-radius: 4px; }
QLabel#overdueText { color: %{overdueText}; }
QLabel#toggleDate { color: %{completedSecondary}; }
QCheckBox#toggleBox[completedLot="true"]::indicator { border: 2px solid %{disabled}; width: 14px; height: 14px; }
QCheckBox#toggleBox[completedLot="true"]::indicator:checked { background: %{disabled}; }
QWidget#triggerDialogBody QComboBox { min-height: 32px; }
QLabel#removeTriggerName { font-size: 18px; color: %{primary}; }
QLabel#removeTriggerFor { font-size: 18px; color: %{bodyText}; }

QWidget#dashboardTile { background: %{cardSection}; border-radius: 6px; }
QLabel#dashboardTileTitle { color: %{primary}; }
QScrollArea#dashboardScroll { background: transparent; }
#marketChart, #marketChart * { background: transparent; }
QPushButton#reportTile, QPushButton#snapshotButton { background: %{reportTile}; border: none; border-radius: 6px; }
QPushButton#reportTile { text-align: left; }
QPushButton#reportTile:focus, QPushButton#snapshotButton:focus { border: 2px solid %{buttonFocus}; }
QLabel#reportTileTitle { color: %{primary}; }
QLabel#reportTileTitle[downloading="true"], QLabel#reportTileSubtitle { color: %{disabled}; }
QLabel#snapshotMessage { color: %{disabled}; }
QFrame#snapshotChip { border: 1px solid %{divider}; border-radius: 12px; }
QLabel#reportToastHint { color: %{hint}; }
QPushButton#savedReportLink { color: %{reportLink}; text-decoration: underline; border: none; padding: 0;
  text-align: left; }
QPushButton#toastMessage { border: none; padding: 0; text-align: left; }

QLabel#crawlerMessage { color: %{danger}; }
QLabel#crawlerChoiceTitle[available="false"] { color: %{disabled}; }
QPushButton#crawlerSubmit { background: %{primary}; color: %{onPrimary}; border: none; border-radius: 4px;
  padding: 6px 14px; }
QPushButton#crawlerSubmit:disabled { background: %{primaryDisabled}; }
QPushButton#crawlerSubmit:focus { border: 2px solid %{buttonFocus}; }
QPushButton#crawlerSubmit QLabel { color: %{onPrimary}; }

QPushButton[importTextButton="true"] { color: %{primary}; border: none; padding: 6px 10px; font-weight: 600; }
QPushButton[importTextButton="true"]:disabled { color: %{disabled}; }
QPushButton[importTextButton="true"]:focus { border: 1px solid %{primary}; }
QWidget#selectedFileCard { background: %{card}; border-radius: 6px; }
QWidget#importDropArea[dragging="true"] { background: %{card}; }

#confirmDeleteAccount, #confirmDeleteAccount * { color: %{danger}; }
QPushButton[look="filled"] { background: %{primary}; color: %{onPrimary}; border: none; border-radius: 4px;
  padding: 6px 14px; }
QPushButton[look="filled"]:disabled { background: %{primaryDisabled}; }
QPushButton[look="filled"]:focus { border: 2px solid %{buttonFocus}; }
QPushButton[look="filled"] QLabel { color: %{onPrimary}; }
QPushButton[look="outlined"] { background: transparent; color: %{primary}; border: 1px solid %{divider};
  border-radius: 4px; padding: 6px 14px; }
QPushButton[look="outlined"]:disabled { color: %{disabled}; }
QPushButton[look="outlined"]:focus { border: 2px solid %{buttonFocus}; }
QLabel[tone="disabled"] { color: %{disabled}; }
QLabel[tone="amber"], QLabel#footerError { color: %{countAmber}; }
QLabel[tone="body"] { color: %{bodyText}; }
QToolButton#deleteCommunityButton:hover, QToolButton#deleteCommunityButton:pressed { background: %{deleteHover}; }
QPushButton#deleteCommunityWideButton { background: %{deleteFill}; color: %{white}; border: none; border-radius: 4px;
  padding: 8px; }
QPushButton#productTypeChip, QLabel#productTypeChip { border: 1px solid %{divider}; border-radius: 12px;
  padding: 3px 10px; color: %{bodyText}; }
QPushButton#productTypeChip:checked { background: %{productChipChecked}; }
QLabel#lotPreview { color: %{lotPreview}; }
QWidget#emailTextField { border-radius: 4px; background: transparent; }
QWidget#emailTextField[editable="true"] { background: %{editableField}; }
QLineEdit#emailTypingArea { background: transparent; border: none; }
QWidget#emailChip { border: 1px solid %{divider}; border-radius: 12px; }
QListView#divisionList { background: transparent; border: none; }
QListView#divisionList::item { border-bottom: 1px solid %{softDivider}; }
QWidget#noteShade { background: %{noteShade}; }
QWidget#notesDrawer { background: %{canvas}; border-left: 1px solid %{divider}; }
QWidget#noteCategories, QWidget#categoryNotes { background: %{notePanel}; }
QWidget#notesHeader, QWidget#categoryHeader { background: %{notePanelHeader}; }
QListView#categoryCards { background: transparent; padding-top: 8px; padding-bottom: 8px; }
QListView#noteList, QListView#photoGrid, QListView#attachmentStrip { background: transparent; }
QLabel#categoryTitle { font-size: 18px; font-weight: 600; color: %{noteCategoryLabel}; }
QWidget#dropOverlay { background: %{noteDropOverlay}; }
QLabel#dropOverlayText { color: %{disabled}; }
QLabel#dropOverlayText[full="true"] { color: %{noteLimit}; }
QLabel#noteAuthor { font-size: 15px; font-weight: 700; color: %{noteAuthor}; }
QLabel#noteAuthor[own="true"] { color: %{noteOwnAuthor}; }
QLabel#noteDate { color: %{disabled}; }
QLabel#noteNotSent { color: %{noteNotSent}; font-weight: 600; }
QLabel#noteEditingBadge { background: %{noteEditing}; color: black; font-size: 10px; border-radius: 4px;
  padding: 2px 8px; }
QWidget#newNoteControls { background: %{noteInput}; border-top: 1px solid %{noteInputBorder};
  border-top-left-radius: 6px; border-top-right-radius: 6px; }
QLabel#noteInvitation { font-size: 16px; font-weight: 300; color: %{noteHint}; }
QWidget#noteInputBox { background: %{noteInput}; border: 1px solid %{noteInputBorder}; border-radius: 6px; }
QPlainTextEdit#noteTextField { background: transparent; color: %{noteHint}; padding: 10px 12px; font-size: 14px; }
QLabel#noteLengthWarning { color: %{noteEditing}; }
QPushButton#cancelNoteEdit { color: black; background: %{noteCancel}; border-radius: 6px; padding: 0 8px;
  min-height: 30px; }
QPushButton#sendNote, QToolButton#emailNote { background: transparent; border-radius: 4px; padding: 0 8px; border: none; }
QPushButton#sendNote[look="ready"], QToolButton#emailNote[look="ready"] { background: %{noteSend}; }
QPushButton#sendNote[look="editing"], QToolButton#emailNote[look="editing"] { background: %{noteEditing}; }
QToolButton#removeAttachment { background: %{noteRemoveCircle}; border: none; border-radius: 12px; padding: 0; }
QToolButton#removeAttachment:focus { border: 2px solid %{focus}; }
QDialog#attachmentGallery { background: %{gallery}; }
QWidget#galleryTopBar, QWidget#galleryNotePanel { background: %{galleryBar}; }
QScrollArea#galleryPages, QScrollArea#galleryPages > QWidget > QWidget { background: %{gallery}; }
QLabel#galleryEmpty { color: %{disabled}; }
QLabel#galleryNoteCategory { font-size: 16px; font-weight: 700; }
QTextBrowser#galleryNoteText { background: transparent; }
QToolButton#deletePhoto { background: %{galleryDelete}; border: 1px solid %{galleryDeleteLine}; border-radius: 22px; }
QToolButton#deletePhoto:hover, QToolButton#deletePhoto:focus { background: %{galleryDeleteLine}; }

QWidget#identifierChooser QRadioButton::indicator { width: 14px; height: 14px; border: 2px solid %{hint};
  border-radius: 9px; background: transparent; }
QWidget#identifierChooser QRadioButton::indicator:checked { border-color: %{primary}; background: qradialgradient(
  cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 %{primary}, stop: 0.55 %{primary}, stop: 0.65 transparent); }
QWidget#identifierChooser QRadioButton::indicator:focus { border-color: %{focus}; }
QTableView#triggerTable QScrollBar:vertical { background: transparent; width: 12px; margin: 0; }
QTableView#triggerTable QScrollBar::handle:vertical { background: %{hint}; border-radius: 4px; min-height: 32px;
  margin: 2px; }
QTableView#triggerTable QScrollBar::add-line:vertical, QTableView#triggerTable QScrollBar::sub-line:vertical {
  height: 0; }
QTableView#triggerTable QScrollBar::add-page:vertical, QTableView#triggerTable QScrollBar::sub-page:vertical {
  background: transparent; }
QTableView#columnConfigTable::indicator { width: 14px; height: 14px; border: 2px solid %{hint}; border-radius: 3px;
  background: transparent; }
QTableView#columnConfigTable::indicator:checked { background: %{primary}; border-color: %{primary}; }
QTableView#columnConfigTable::indicator:disabled { border-color: %{disabled}; }
QTableView#columnConfigTable::indicator:checked:disabled { background: %{disabled}; }
QPushButton#restoreDefaultColumns { background: transparent; color: %{primary}; border: 1px solid %{divider};
  border-radius: 4px; padding: 2px 10px; font-size: 12px; }
QPushButton#restoreDefaultColumns:focus { border: 2px solid %{focus}; padding: 1px 9px; }
QPushButton#restoreDefaultColumns:disabled { color: %{disabled}; }
QListWidget#settingsRail::item:selected { background: %{primary}; color: %{onPrimary}; }
QWidget#lotQueryBox { border-bottom: 2px solid %{primary}; }
)";

// Rules whose sizes differ between the looks, not just their colours.
const char* const kLightRules = R"(
QFrame#cardSection { border: 1px solid #ffe2e2e2; border-radius: 8px; }
)";
const char* const kDarkRules = R"(
QFrame#cardSection { border: none; border-radius: 12px; }
)";

}  // namespace

QString themeStyleSheet() {
  QString sheet = QString::fromUtf8(kRules);
  sheet += QString::fromUtf8(GlobalTheme::theme().isLight() ? kLightRules : kDarkRules);
  const auto colors = sheetColors();
  for (auto it = colors.begin(); it != colors.end(); ++it) {
    sheet.replace(QStringLiteral("%{") + it.key() + QStringLiteral("}"), cssColor(it.value()));
  }
  return sheet;
}

void setStyleState(QWidget* widget, const char* name, const QVariant& value) {
  if (widget->property(name) == value) return;
  widget->setProperty(name, value);
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

}  // namespace veltrix
