/*
 * Gives the lot grid's header words for the kind of query, without its name or id.
 */
#include "controllers/lot_grid_query.h"

namespace veltrix {

QString headerLabel(const LotGridQuery& query) {
  struct Label {
    QString operator()(const NullLotGridQuery&) const { return QStringLiteral("Lots"); }
    QString operator()(const UserLotGridQuery&) const { return QStringLiteral("Lots assigned to"); }
    QString operator()(const AccountLotGridQuery&) const { return QStringLiteral("Lots for"); }
    QString operator()(const CommunityLotGridQuery&) const { return QStringLiteral("Lots in"); }
  };
  // A new alternative in LotGridQuery does not compile until Label has an overload for it.
  return std::visit(Label{}, query);
}

}  // namespace veltrix
