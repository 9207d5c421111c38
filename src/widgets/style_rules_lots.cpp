/*
 * Holds the look of the lot grid, its filters and column settings, the lot page and the trigger
 * widgets, as one constant string with colour placeholders. Buttons and chips follow one pattern:
 * a base rule, then state rules for checked, disabled, hover or focus that override parts of it.
 * Tables, check boxes, radio buttons and a scroll bar are styled through their sub-controls, and
 * there a partly customised control loses its native drawing, so the remaining pieces are spelled
 * out as well. The raw string ends at the first closing bracket directly followed by a double
 * quote, so no rule may contain that pair.
 */
#include "widgets/style_rules.h"

namespace veltrix::style_rules {

// Chips keep their size on focus: 1 plus 4 by 12 becomes 2 plus 3 by 11, both 5 by 13. The radio
// indicator is 14px plus two 2px borders, 18 in all, so a radius of 9 makes it a circle; its
// gradient is solid to 55% of the radius and gone by 65%, which draws a dot with a soft edge. The
// scroll handle is 12px less two 2px margins, so a radius of 4 rounds its ends fully. For
// columnConfigTable indicators, disabled must follow checked, as the later border colour wins on a
// box that is both.
const char* const lots = R"(
QWidget#lotGridHeader { background: %{pageHeader}; }
QFrame#taskFilterChip, QFrame#marketFilterChip, QFrame#builderFilterChip, QFrame#taskNameFilterChip {
  background: %{card}; border: 1px solid %{divider}; border-radius: 12px; }
QPushButton#taskChoiceChip, QPushButton#hideCompletedChip { background: %{card}; color: %{bodyText};
  border: 1px solid %{divider}; border-radius: 12px; padding: 4px 12px; }
QPushButton#taskChoiceChip:checked, QPushButton#hideCompletedChip[checked="true"] { background: %{primary};
  color: %{onPrimary}; border-color: %{primary}; }
QPushButton#taskChoiceChip:focus, QPushButton#hideCompletedChip:focus, QToolButton#taskFilterButton:focus,
QToolButton#taskFilterChipDelete:focus { border: 2px solid %{focus}; border-radius: 4px; }
QPushButton#taskChoiceChip:focus, QPushButton#hideCompletedChip:focus { padding: 3px 11px; }
QLabel#taskFilterSectionTitle { font-size: 16px; }
QLabel#taskFilterSectionTitle[available="false"] { color: %{secondaryText}; }
QLabel#taskFilterEmptyText { color: %{secondaryText}; }
QPushButton#taskFilterSave, QPushButton#newTriggerButton { background: %{primary}; color: %{onPrimary}; border: none;
  border-radius: 4px; padding: 6px 16px; }
QPushButton#taskFilterSave:focus, QPushButton#newTriggerButton:focus { border: 2px solid %{filledFocus};
  padding: 4px 14px; }
QPushButton#taskFilterText { background: transparent; color: %{primary}; border: none; padding: 6px 12px; }
QPushButton#taskFilterText:disabled { color: %{disabled}; }
QPushButton#taskFilterText:focus { border: 2px solid %{focus}; border-radius: 4px; }
QFrame#skipTaskBox { border: 1px solid %{disabled}; border-radius: 4px; }
QToolButton#deleteLotButton:hover, QToolButton#deleteLotButton:pressed { background: %{dangerHover}; }
QLabel#lotSaveError { color: %{danger}; }
QPushButton#builderChip, QPushButton#communityChip { background: %{card}; color: %{bodyText};
  border: 1px solid %{divider}; border-radius: 12px; padding: 4px 12px; }
QPushButton#builderChip:hover, QPushButton#communityChip:hover { border-color: %{primary}; }
QPushButton#builderChip:focus, QPushButton#communityChip:focus { border: 2px solid %{focus}; padding: 3px 11px; }
QPushButton#saveChangesButton { background: %{primary}; color: %{onPrimary}; border: none; border-radius: 4px;
  padding: 6px 14px; }
QPushButton#saveChangesButton:disabled { background: %{primaryDisabled}; }
QPushButton#saveChangesButton:focus { border: 2px solid %{filledFocus}; padding: 4px 12px; }
QPushButton#cancelChangesButton { background: transparent; color: %{primary}; border: 1px solid %{divider};
  border-radius: 4px; padding: 6px 14px; }
QPushButton#cancelChangesButton:disabled { color: %{disabled}; }
QPushButton#cancelChangesButton:focus { border: 2px solid %{focus}; padding: 5px 13px; }
QPushButton#deleteLotWideButton { background: %{deleteFill}; color: %{white}; border: none; border-radius: 4px;
  padding: 8px; }
QPushButton#deleteLotWideButton:hover, QPushButton#deleteLotWideButton:pressed { background: %{deleteLotHover}; }
QPushButton#deleteLotWideButton:focus { border: 2px solid %{white}; padding: 6px; }
QLabel[readOnlyValue="true"] { color: %{editableReadOnly}; }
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
QWidget#lotQueryBox { border-bottom: 2px solid %{primary}; }
)";

}  // namespace veltrix::style_rules
