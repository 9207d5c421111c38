/*
 * Holds the look of the sign-in page and of the frame around the pages, as one constant string
 * with named colours still to be filled in. Most of its selectors are object names, which match
 * wherever a widget bears the name once the tables are joined, so a label elsewhere called
 * errorLine takes the error colour from here. States come either from Qt itself, such as hover and
 * checked, or from properties the widgets carry, such as warning on railStatusText and retryable
 * on uploadPopover. A base rule sets the shared parts and the state rules replace just what
 * differs.
 */
#include "widgets/style_rules.h"

namespace veltrix::style_rules {

// In the transparent scroll area rule, the two child steps lead through the viewport to the
// content widget; widgets deeper inside keep their own backgrounds. A checked rail button under
// the mouse shows the hover colour, since both rules weigh the same and hover comes later.
// uploadRetryLine trades its 2px padding for a 2px border on focus, so its text stays put. The
// lightModeSwitch indicator has no image, so its fill is what tells checked from unchecked; its
// 16px is the inner size, 20px with the borders, and the focus border colour must follow the
// checked one to show on a checked box.
const char* const frame = R"(
QLabel#loginLogo { color: %{white}; font-size: 44px; font-weight: 800; }
QWidget#loginCard { background: %{card}; border-top-left-radius: 40px; border-top-right-radius: 40px; }
QScrollArea[transparent="true"], QScrollArea[transparent="true"] > QWidget > QWidget { background: transparent; }
QLineEdit#usernameField, QLineEdit#passwordField {
  background: %{fieldBackground}; color: %{bodyText}; border: 1px solid %{divider}; border-radius: 4px;
  padding: 0 8px; }
QLineEdit#usernameField:focus, QLineEdit#passwordField:focus { border: 2px solid %{focus}; }
QPushButton#loginButton { background: %{primary}; color: %{onPrimary}; border: none; border-radius: 6px; }
QPushButton#loginButton:disabled { background: %{primaryDisabled}; }
QPushButton#loginButton:focus { border: 2px solid %{filledFocus}; }
QPushButton#loginButton QLabel { color: %{onPrimary}; }
QPushButton#mfaButton QLabel { color: %{mfa}; }
QLabel#loginError, QLabel#errorLine, QLabel#lotGridMessage, QLabel#deleteAccountError { color: %{error}; }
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
QFrame#uploadPopover { background: %{card}; }
QFrame#uploadPopover[retryable="true"]:hover { background: %{uploadHover}; }
QLabel#uploadTitle { font-size: 16px; font-weight: 700; }
QLabel#uploadCountLine { font-size: 14px; }
QProgressBar#uploadBar { background: %{uploadTrack}; border: none; border-radius: 2px; }
QProgressBar#uploadBar::chunk { background: %{primary}; border-radius: 2px; }
QPushButton#uploadRetryLine { font-size: 14px; color: %{uploadRetry}; margin-top: 16px; background: transparent;
  border: none; padding: 2px; }
QPushButton#uploadRetryLine:focus { border: 2px solid %{focus}; border-radius: 4px; padding: 0px; }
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
QLabel#searchNoResultsText { color: %{hint}; }
QLabel#noticeBar { background: %{noticeBackground}; color: %{noticeText}; border-radius: 6px; padding: 12px 16px; }
)";

}  // namespace veltrix::style_rules
