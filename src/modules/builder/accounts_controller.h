#pragma once
// The builder list's state: the grid's columns and rows over the builders of
// the user's markets, the row count of the footer, and where a click on a
// name or a lot count leads.

#include <QMetaType>
#include <QVariant>

#include <vector>

#include "controllers/data_grid_columns.h"
#include "core/observable.h"
#include "database/organisation_rows.h"
#include "database/query.h"

namespace veltrix {

class AccountsController {
 public:
  Observable<int> rowCount{0};

  static std::vector<DataGridColumn> columns();
  // The builders of the user's markets, read from the local database.
  static db::Query<db::AccountListData> listQuery();
  static std::vector<DataGridRow> getRows(const std::vector<db::AccountListData>& list);
  // The division names as shown: separated by ", ".
  static QString divisionText(const std::optional<QString>& names);

  void plugoGridOnLoaded(int rows) { rowCount.set(rows); }
  // A click on a cell: a name opens the builder, a lot count its lot grid.
  void goAccountDetail(const QVariant& ref, const QString& field);
};

}  // namespace veltrix

Q_DECLARE_METATYPE(veltrix::db::AccountListData)
