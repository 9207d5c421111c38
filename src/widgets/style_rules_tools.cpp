/*
 * Holds the rules for the dashboard, report tile, snapshot, crawler and import widgets as one
 * block of style sheet text. The text is a template: themeStyleSheet() joins it with the other
 * areas and fillColors() then swaps each %{slot} for a colour of the current look.
 */
#include "widgets/style_rules.h"

namespace veltrix::style_rules {

// A slot name must be a key of sheetColors(), or it stays in the sheet as written. States such as
// [downloading="true"] match dynamic properties, so a widget whose property changes later has to
// be styled again, which setStyleState() does. The raw string ends at the first closing
// parenthesis followed by a double quote, so no rule may contain that pair.
const char* const tools = R"(
QWidget#dashboardTile { background: %{cardSection}; border-radius: 6px; }
QLabel#dashboardTileTitle { color: %{primary}; }
QScrollArea#dashboardScroll { background: transparent; }
#marketChart, #marketChart * { background: transparent; }
QPushButton#reportTile, QPushButton#snapshotButton { background: %{reportTile}; border: none; border-radius: 6px; }
QPushButton#reportTile { text-align: left; }
QPushButton#reportTile:focus, QPushButton#snapshotButton:focus { border: 2px solid %{focus}; }
QLabel#reportTileTitle { color: %{primary}; }
QLabel#reportTileTitle[downloading="true"] { color: %{disabled}; }
QLabel#reportTileSubtitle { color: %{secondaryText}; }
QLabel#snapshotMessage { color: %{disabled}; }
QFrame#snapshotChip { border: 1px solid %{divider}; border-radius: 12px; }
QListWidget#snapshotSuggestions::item { padding: 8px 4px; }
QLabel#reportToastHint { color: %{hint}; }
QPushButton#savedReportLink { color: %{reportLink}; text-decoration: underline; border: none; padding: 0;
  text-align: left; }
QPushButton#toastMessage { border: none; padding: 0; text-align: left; }
QLabel#crawlerMessage { color: %{danger}; }
QLabel#crawlerChoiceTitle[available="false"] { color: %{disabled}; }
QPushButton#crawlerSubmit { background: %{primary}; color: %{onPrimary}; border: none; border-radius: 4px;
  padding: 6px 14px; }
QPushButton#crawlerSubmit:disabled { background: %{primaryDisabled}; }
QPushButton#crawlerSubmit:focus { border: 2px solid %{filledFocus}; }
QPushButton#crawlerSubmit QLabel { color: %{onPrimary}; }
QPushButton[importTextButton="true"] { color: %{primary}; border: none; padding: 6px 10px; font-weight: 600; }
QPushButton[importTextButton="true"]:disabled { color: %{disabled}; }
QPushButton[importTextButton="true"]:focus { border: 1px solid %{primary}; }
QWidget#selectedFileCard { background: %{card}; border-radius: 6px; }
QWidget#importDropArea[dragging="true"] { background: %{card}; }
)";

}  // namespace veltrix::style_rules
