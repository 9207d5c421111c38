#include "widgets/data_grid_style.h"

#include <QHeaderView>
#include <QTableView>

#include "widgets/colors.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {

DataGridStyle dataGridStyleDefault(QWidget*) {
  const ThemeData& theme = GlobalTheme::theme();
  DataGridStyle style;
  style.gridBackground = material::transparent();
  style.rowColor = material::transparent();
  style.activeCellColor = material::transparent();
  style.gridBorder = material::transparent();
  style.cellBorder = withAlpha(theme.dividerColor, 50);
  style.activeBorder = withAlpha(theme.dividerColor, 100);
  style.textColor = theme.bodyTextColor;
  style.look = DataGridLook::plain;
  return style;
}

DataGridStyle dataGridStyleDashboard(QWidget*) {
  const ThemeData& theme = GlobalTheme::theme();
  DataGridStyle style;
  style.gridBackground = GlobalTheme::dataGridBackgroundColor.isValid() ? GlobalTheme::dataGridBackgroundColor
                                                                         : material::transparent();
  style.rowColor = material::transparent();
  style.activeCellColor = withAlpha(theme.hintColor, 10);
  style.gridBorder = withOpacity(theme.hintColor, 0.1);
  style.cellBorder = withOpacity(theme.hintColor, 0.1);
  style.activeBorder = theme.primaryColor;
  style.textColor = theme.bodyTextColor;
  style.look = DataGridLook::dashboard;
  return style;
}

DataGridConfig dataGridConfig(QWidget* context, bool autoSize, std::optional<DataGridStyle> style) {
  DataGridConfig config;
  config.style = style ? *style : dataGridStyleDashboard(context);
  config.autoSize = autoSize;
  return config;
}

void applyDataGridConfig(QTableView* view, const DataGridConfig& config) {
  const DataGridStyle& s = config.style;
  view->setShowGrid(true);
  view->setIconSize(QSize(s.iconSize, s.iconSize));
  view->verticalHeader()->setDefaultSectionSize(s.rowHeight);
  view->verticalHeader()->hide();
  view->horizontalHeader()->setFixedHeight(s.columnHeight);
  view->horizontalHeader()->setSectionResizeMode(config.autoSize ? QHeaderView::Stretch
                                                 : config.resizableColumns ? QHeaderView::Interactive
                                                                           : QHeaderView::Fixed);
  setStyleState(view, "gridLook", QString::fromLatin1(s.look == DataGridLook::dashboard ? "dashboard" : "plain"));
}

}  // namespace veltrix
