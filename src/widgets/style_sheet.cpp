#include "widgets/style_sheet.h"

#include <QMap>
#include <QStyle>
#include <QWidget>

#include "widgets/colors.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

// The sheet's colours by name, for the current look.
QMap<QString, QColor> sheetColors() {
  const ThemeData& t = GlobalTheme::theme();
  const bool light = t.isLight();
  const QColor version = GlobalTheme::drawerVersionColor.isValid() ? GlobalTheme::drawerVersionColor : t.hintColor;
  const QColor searchText =
      GlobalTheme::searchTextColor.isValid() ? GlobalTheme::searchTextColor : t.bodyTextColor;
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
  };
}

// Rules by object name; `%{name}` stands for a colour of sheetColors().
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

QPushButton#filledButton { background: %{primary}; color: %{onPrimary}; border: none; border-radius: 4px;
  padding: 6px 16px; }
QPushButton#filledButton:disabled { background: %{primaryDisabled}; }
QPushButton#filledButton:focus { border: 2px solid %{focus}; }
QPushButton#filledButton QLabel { color: %{onPrimary}; }
QPushButton#outlinedButton, QPushButton#dangerButton { background: transparent; color: %{primary};
  border: 1px solid %{primary}; border-radius: 4px; padding: 6px 16px; }
QPushButton#dangerButton { color: %{danger}; border-color: %{danger}; }
QPushButton#outlinedButton:disabled, QPushButton#dangerButton:disabled { color: %{disabled}; border-color: %{disabled}; }
QPushButton#outlinedButton:focus, QPushButton#dangerButton:focus { border: 2px solid %{focus}; }
QLabel#dirtyMark { color: %{dirty}; }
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
)";

}  // namespace

QString themeStyleSheet() {
  QString sheet = QString::fromUtf8(kRules);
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
