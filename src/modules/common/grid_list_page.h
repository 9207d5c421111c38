#pragma once
// A list page of the organisation pages (builders, communities): a header
// with the page's title and its "New ..." button, one read-only grid read
// once per build, and a footer with the count. The page below it gives the
// look, the button's action and binds its controller to the grid.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "core/observable.h"
#include "widgets/data_grid.h"

namespace veltrix {

class ContentFooter;

struct GridListLook {
  QString objectName;
  // The header's and the empty grid's icon.
  char32_t icon = 0;
  // The header's title, also the grid's accessible name.
  QString title;
  QString createLabel;
  QString createName;
  QString gridName;
  std::vector<DataGridColumn> columns;
  // The footer counts "<n> <countNoun>".
  QString countNoun;
  std::function<void()> create;
};

class GridListPage : public QWidget {
  Q_OBJECT

 public:
  DataGrid* grid() const { return grid_; }
  ContentFooter* footer() const { return footer_; }

 protected:
  GridListPage(GridListLook look, int shownCount, QWidget* parent);

  // The footer follows the count; the grid reports its loaded rows and the
  // activated cells.
  void bindGrid(Observable<int>& count, std::function<void(int)> loaded,
                std::function<void(const QVariant&, const QString&)> activated);

 private:
  QWidget* buildHeader();
  QWidget* buildBody();
  QWidget* buildFooter(int shownCount);
  QString countText(int count) const;

  const GridListLook look_;
  DataGrid* grid_ = nullptr;
  ContentFooter* footer_ = nullptr;
};

}  // namespace veltrix
