/*
 * Builds the styles and configurations of the data grids and puts a configuration on a table view.
 * A style copies its colours from the global theme when it is built, so one made earlier keeps the
 * old colours. applyDataGridConfig sets the sizes and the resize mode, passes the look on as the
 * gridLook state, and ends by attaching a ColumnTitleFit to the header. From then on that filter
 * refits the columns when the header is shown or its style or font changes.
 */
#include "widgets/data_grid_style.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>

#include "widgets/colors.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

// Keeps every column at least as wide as its title, as the header draws it
// with the sheet's padding: a header cuts a wider title at both ends with
// no ellipsis. Columns that share the width get the widest title as their
// floor, and the grid scrolls sideways when they no longer fit.
class ColumnTitleFit : public QObject {
 public:
  // The header is both the parent and the watched object, so the filter goes when the header goes
  // and needs no other owner.
  explicit ColumnTitleFit(QHeaderView* header) : QObject(header), header_(header) { header->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::StyleChange:
      case QEvent::FontChange:
      case QEvent::Polish:
        if (watched == header_) fit();
        break;
      default:
        break;
    }
    // False lets the header still handle the event itself.
    return false;
  }

 private:
  // The width the header's style asks for the section's title alone.
  int titleNeed(int section) const {
    QStyleOptionHeader option;
    option.initFrom(header_);
    option.section = section;
    int need = 0;
    const QString title = header_->model()->headerData(section, header_->orientation()).toString();
    for (const QString& line : title.split(QLatin1Char('\n'))) {
      // Each line is measured alone and the widest counts: lines needing 60 and 90 make the title
      // need 90.
      option.text = line;
      need = std::max(need, header_->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, {}, header_).width());
    }
    return need;
  }

  void fit() {
    // titleNeed reads titles from the model, so nothing can be measured before there is one.
    if (!header_->model()) return;
    int widest = 0;
    for (int section = 0; section < header_->count(); ++section) {
      if (header_->isSectionHidden(section)) continue;
      const int need = titleNeed(section);
      widest = std::max(widest, need);
      // Columns only grow: one of 80 whose title needs 110 becomes 110, one of 150 stays. The
      // header itself sizes stretched columns, so they rely on the minimum set below.
      if (header_->sectionResizeMode(section) != QHeaderView::Stretch && header_->sectionSize(section) < need) {
        header_->resizeSection(section, need);
      }
    }
    if (widest > header_->minimumSectionSize()) header_->setMinimumSectionSize(widest);
  }

  QHeaderView* header_;
};

}  // namespace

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
  style.gridBackground =
      GlobalTheme::dataGridBackgroundColor.isValid() ? GlobalTheme::dataGridBackgroundColor : material::transparent();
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
  // Without a style the dashboard look applies, not the plain one.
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
  // autoSize wins over resizableColumns: with both true the columns stretch and cannot be dragged.
  view->horizontalHeader()->setSectionResizeMode(config.autoSize           ? QHeaderView::Stretch
                                                 : config.resizableColumns ? QHeaderView::Interactive
                                                                           : QHeaderView::Fixed);
  setStyleState(view, "gridLook", QString::fromLatin1(s.look == DataGridLook::dashboard ? "dashboard" : "plain"));
  new ColumnTitleFit(view->horizontalHeader());
}

}  // namespace veltrix
