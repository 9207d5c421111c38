/*
 * Holds the look of the organisation pages as one constant string with colour placeholders. Beside
 * rules by object name it has general ones by property, look for push buttons and tone for labels,
 * which apply to such widgets on any page. An object name outweighs a property in a selector, so a
 * named rule beats these where both set the same value, yet values it leaves out still come from
 * here.
 */
#include "widgets/style_rules.h"

namespace veltrix::style_rules {

// Check boxes are styled just inside usersView and crawlerDetail. There a checked and focused box
// gets filledFocus, because two states outweigh one, while a checked and disabled box takes its
// border from the disabled rule, which must therefore stay after the checked one. Outlined buttons
// go from 1 plus 6 by 14 to 2 plus 5 by 13 on focus, 7 by 15 either way. emailTypingArea has no
// border or background, so the text typed looks part of the emailTextField box around it.
const char* const organisations = R"(
QFrame#roleBox { border: 1px solid %{divider}; border-radius: 6px; }
QWidget#usersView QCheckBox::indicator, QWidget#crawlerDetail QCheckBox::indicator { width: 14px; height: 14px;
  border: 2px solid %{hint}; border-radius: 3px; background: transparent; }
QWidget#usersView QCheckBox::indicator:checked, QWidget#crawlerDetail QCheckBox::indicator:checked {
  background: %{primary}; border-color: %{primary}; }
QWidget#usersView QCheckBox::indicator:disabled, QWidget#crawlerDetail QCheckBox::indicator:disabled {
  border-color: %{disabled}; }
QWidget#usersView QCheckBox::indicator:checked:disabled,
QWidget#crawlerDetail QCheckBox::indicator:checked:disabled { background: %{disabled}; }
QWidget#usersView QCheckBox::indicator:focus, QWidget#crawlerDetail QCheckBox::indicator:focus {
  border-color: %{focus}; }
QWidget#usersView QCheckBox::indicator:checked:focus, QWidget#crawlerDetail QCheckBox::indicator:checked:focus {
  border-color: %{filledFocus}; }
QLabel#userTypeChip { border: 1px solid %{divider}; border-radius: 10px; padding: 2px 8px; }
QPushButton[look="filled"] { background: %{primary}; color: %{onPrimary}; border: none; border-radius: 4px;
  padding: 6px 14px; }
QPushButton[look="filled"]:disabled { background: %{primaryDisabled}; }
QPushButton[look="filled"]:focus { border: 2px solid %{filledFocus}; padding: 4px 12px; }
QPushButton[look="filled"] QLabel { color: %{onPrimary}; }
QPushButton[look="outlined"] { background: transparent; color: %{primary}; border: 1px solid %{divider};
  border-radius: 4px; padding: 6px 14px; }
QPushButton[look="outlined"]:disabled { color: %{disabled}; }
QPushButton[look="outlined"]:focus { border: 2px solid %{focus}; padding: 5px 13px; }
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
QListWidget#settingsRail::item:selected { background: %{primary}; color: %{onPrimary}; }
)";

}  // namespace veltrix::style_rules
