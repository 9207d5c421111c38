#pragma once
// The look and behaviour of the read-only data grids (builder and community
// lists, dashboard tables).

#include <QColor>

#include <optional>

class QTableView;
class QWidget;

namespace veltrix {

// Which of the sheet's grid rules draws the grid; the colours below are
// what that rule uses in the current look.
enum class DataGridLook { plain, dashboard };

struct DataGridStyle {
  DataGridLook look = DataGridLook::plain;
  QColor gridBackground;
  QColor rowColor;
  QColor activeCellColor;
  QColor gridBorder;
  QColor cellBorder;
  QColor activeBorder;
  QColor inactiveBorder = QColor::fromRgba(0xFFC4C7CC);
  QColor textColor;
  int iconSize = 18;
  int rowHeight = 40;
  int columnHeight = 45;
  int columnFilterHeight = 45;
  int columnTitlePadding = 10;
  int filterPadding = 5;
  int cellPadding = 10;
};

struct DataGridConfig {
  DataGridStyle style;
  // Columns scaled to fill the width; otherwise they keep their own widths.
  bool autoSize = false;
  bool resizableColumns = true;
  // Enter edits the current cell and moves down.
  bool enterMovesDown = true;
};

DataGridStyle dataGridStyleDefault(QWidget* context);
DataGridStyle dataGridStyleDashboard(QWidget* context);
DataGridConfig dataGridConfig(QWidget* context, bool autoSize, std::optional<DataGridStyle> style = std::nullopt);
// Gives a table view the configuration's sizes, colours and column behaviour.
void applyDataGridConfig(QTableView* view, const DataGridConfig& config);

}  // namespace veltrix
