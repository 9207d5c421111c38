#pragma once
// What a list page's controller gives the read-only data grid
// (widgets/data_grid.h): its columns (field, title, text or number, width,
// and optional display, tooltip and colour rules) and its rows (a value per
// field plus the row's own record in `ref`). No widgets, so controllers
// describe their grids without including one.

#include <QColor>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace veltrix {

enum class DataGridKind { text, number };

struct DataGridColumn {
  QString field;
  QString title;
  DataGridKind kind = DataGridKind::text;
  int width = -1;     // -1: the grid's default
  int minWidth = -1;  // -1: none
  bool hidden = false;
  // Shown like a link: bold, pointing-hand cursor.
  bool link = false;
  // Unset: the value as text, no tooltip, the grid's colour.
  std::function<QString(const QVariant&)> display = nullptr;
  std::function<QString(const QVariant&)> toolTip = nullptr;
  std::function<QColor(const QVariant&)> foreground = nullptr;
};

struct DataGridRow {
  QVariantMap cells;
  QVariant ref;
};

}  // namespace veltrix
