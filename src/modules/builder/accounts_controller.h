#pragma once
// The builder list's state: the grid's columns and rows over the builders of
// the user's markets, the row count of the footer, and where a click on a
// name or a lot count leads, and the "Create new builder" dialog's state.

#include <QMetaType>
#include <QVariant>

#include <memory>
#include <vector>

#include "controllers/data_grid_columns.h"
#include "core/observable.h"
#include "database/organisation_rows.h"
#include "database/query.h"
#include "modules/common/community_common.h"

namespace veltrix {

class NewAccountDialogController;

class AccountsController {
 public:
  explicit AccountsController(OrgServices services);

  Observable<int> rowCount{0};

  static std::vector<DataGridColumn> columns();
  // The builders of the user's markets, read from the local database.
  db::Query<db::AccountListData> listQuery() const;
  static std::vector<DataGridRow> getRows(const std::vector<db::AccountListData>& list);
  // The division names as shown: separated by ", ".
  static QString divisionText(const std::optional<QString>& names);

  void plugoGridOnLoaded(int rows) { rowCount.set(rows); }
  // A click on a cell: a name opens the builder, a lot count its lot grid.
  void goAccountDetail(const QVariant& ref, const QString& field);
  std::shared_ptr<NewAccountDialogController> newAccountDialog() const;

 private:
  OrgServices services_;
};

}  // namespace veltrix

Q_DECLARE_METATYPE(veltrix::db::AccountListData)
