#pragma once
// The community list's state: the grid's columns and rows over the
// communities of the user's markets, the row count of the footer, and where
// a click on a name or a lot count leads, and the "Create new community"
// dialog's state.

#include <QMetaType>
#include <QVariant>

#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

#include "controllers/data_grid_columns.h"
#include "core/observable.h"
#include "database/organisation_rows.h"
#include "database/query.h"
#include "modules/common/community_common.h"

namespace veltrix {

class NewCommunityDialogController;

class CommunityController {
 public:
  explicit CommunityController(OrgServices services);

  Observable<int> communityCount{0};

  static std::vector<DataGridColumn> columns();
  // The communities of the user's markets, read from the local database.
  db::Query<db::CommunityListData> listQuery() const;
  static std::vector<DataGridRow> getRows(const std::vector<db::CommunityListData>& list);
  // The field managers as shown: the names separated by ", ".
  static QString fieldManagerText(const std::optional<QString>& names);

  // A click on a cell: a name opens the community, a lot count its lot grid.
  void navigateForColumnClick(const QVariant& ref, const QString& field);
  void rowsLoaded(int count) { communityCount.set(count); }
  // With the user's default market preset; the new community's page opens.
  QCoro::Task<std::shared_ptr<NewCommunityDialogController>> newCommunityDialog() const;

 private:
  OrgServices services_;
};

}  // namespace veltrix

Q_DECLARE_METATYPE(veltrix::db::CommunityListData)
