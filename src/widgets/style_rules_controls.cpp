/*
 * Holds the look of the controls that several pages share as one constant string, with the colours
 * left as placeholders to be filled in before Qt parses it. Variants of a control are picked by
 * dynamic properties such as confirmStyle, editing and gridLook, so the code that builds a widget
 * sets its object name and property and the sheet does the rest. Qt matches property selectors
 * when it polishes a widget, so a property changed later needs the widget polished again before
 * the new look appears. The include is needed for linkage too: without the header's extern
 * declaration a namespace-level constant would stay private to this source.
 */
#include "widgets/style_rules.h"

namespace veltrix::style_rules {

// Focus keeps the outer size: dialogCancel goes from border 1 and padding 6 by 16 to border 2 and
// 5 by 15, both 7 by 17, while borderless filled buttons go from 6 by 16 to 2 plus 4 by 14. Order
// matters where selectors weigh the same: the removal button takes its primary colour first and
// the danger colour from a later rule, and the dashboard grid rules must follow the general
// gridLook ones, whose 10px item padding they keep. Labels inside buttons get their own colour
// rules because Qt does not by default pass a button's sheet colour to its children.
const char* const controls = R"(
veltrix--CounterButton { background: %{counter}; border: none; border-radius: 4px; padding: 0px; }
veltrix--CounterButton QLabel { color: %{counterText}; }
veltrix--CounterButton QLabel#counterCount { background: %{counterCount}; border-top-right-radius: 4px;
  border-bottom-right-radius: 4px; font-weight: bold; padding: 0 10px; }
QLabel#iconTile { background: %{iconTile}; border-radius: 4px; }
QLabel#sectionEmptyMessage, QLabel#sectionLoadingMessage, QLabel#typeAheadErrorMessage { color: %{secondaryText}; }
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
QPushButton#dialogConfirm[confirmStyle="dangerText"] { background: transparent; border: none; border-radius: 4px;
  padding: 6px 16px; }
QPushButton#dialogConfirm[confirmStyle="removal"], QPushButton#dialogConfirm[confirmStyle="removal"] QLabel,
QPushButton#dialogConfirm[confirmStyle="dangerText"], QPushButton#dialogConfirm[confirmStyle="dangerText"] QLabel {
  color: %{danger}; }
QPushButton#dialogCancel:disabled, QPushButton#dialogConfirm[confirmStyle="removal"]:disabled,
QPushButton#dialogConfirm[confirmStyle="dangerText"]:disabled,
QPushButton#dialogConfirm[confirmStyle="dangerText"] QLabel:disabled { color: %{disabled}; }
QPushButton#dialogCancel:focus, QPushButton#dialogConfirm[confirmStyle="removal"]:focus {
  border: 2px solid %{primary}; padding: 5px 15px; }
QPushButton#dialogConfirm[confirmStyle="dangerText"]:focus { border: 2px solid %{primary}; padding: 4px 14px; }
QPushButton#dialogConfirm[confirmStyle="filled"] { background: %{primary}; color: %{onPrimary}; border: none;
  border-radius: 4px; padding: 6px 16px; }
QPushButton#dialogConfirm[confirmStyle="filled"] QLabel { color: %{onPrimary}; }
QPushButton#dialogConfirm[confirmStyle="filled"]:disabled { background: %{primaryDisabled}; }
QPushButton#dialogConfirm[confirmStyle="destructive"] { background: %{dangerFill}; color: %{white}; border: none;
  border-radius: 4px; padding: 6px 16px; }
QPushButton#dialogConfirm[confirmStyle="destructive"] QLabel { color: %{white}; }
QPushButton#dialogConfirm[confirmStyle="destructive"]:disabled { background: %{dangerDisabled}; }
QPushButton#dialogConfirm[confirmStyle="filled"] QLabel:disabled,
QPushButton#dialogConfirm[confirmStyle="destructive"] QLabel:disabled { color: %{disabled}; }
QPushButton#dialogConfirm[confirmStyle="filled"]:focus { border: 2px solid %{filledFocus}; padding: 4px 14px; }
QPushButton#dialogConfirm[confirmStyle="destructive"]:focus { border: 2px solid %{white}; padding: 4px 14px; }
QLabel#friendlyDateDay { color: %{friendlyDay}; }
QLabel#friendlyDateTime { color: %{friendlyTime}; }
QLabel#compactChip { font-size: 12px; padding: 2px 8px; border-radius: 10px; border: 1px solid %{divider};
  color: %{bodyText}; }
QListView#watchedList { background: transparent; border: none; }
QListView#watchedList::item { border-bottom: 1px solid %{divider}; }
QListView#watchedList::item:selected { background: %{listSelected}; }
QFrame#toast { background: %{toast}; border-radius: 6px; }
QFrame#popoverPanel { background: %{canvas}; border: 1px solid %{divider}; }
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
QPushButton#filledButton:focus { border: 2px solid %{filledFocus}; padding: 4px 14px; }
QPushButton#filledButton QLabel { color: %{onPrimary}; }
QPushButton#outlinedButton, QPushButton#dangerButton { background: transparent; color: %{primary};
  border: 1px solid %{primary}; border-radius: 4px; padding: 6px 16px; }
QPushButton#dangerButton { color: %{danger}; border-color: %{danger}; }
QPushButton#outlinedButton:disabled, QPushButton#dangerButton:disabled { color: %{disabled}; border-color: %{disabled}; }
QPushButton#outlinedButton:focus, QPushButton#dangerButton:focus { border: 2px solid %{focus}; padding: 5px 15px; }
QLabel#dirtyMark, QLabel#changeMark { color: %{dirty}; }
QLabel#secondaryText { color: %{secondaryText}; }
QLabel#secondaryText[onSelection="true"] { color: %{bodyText}; }
QFrame#cardDivider { color: %{divider}; }
QLabel#dangerNote { color: %{danger}; font-weight: bold; }
QWidget#loadingScrim { background: %{scrim}; }
)";

}  // namespace veltrix::style_rules
