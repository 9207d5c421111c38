/*
 * Describes the community grid and turns database records into its rows. Each row carries its
 * whole record, which a click handler later unpacks to decide where to go. The column keys are
 * shared by the column definitions, the rows and the click handling, so a cell finds its column
 * and a click its target by the same string. Navigation passes the community either as a route
 * argument or through LocalState.
 */
#include "modules/community/community_controller.h"

#include "controllers/local_state.h"
#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "modules/common/community_common.h"
#include "modules/community/new_community_dialog_controller.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
const QString kRef = QStringLiteral("ref");
const QString kName = QStringLiteral("name");
const QString kFieldManager = QStringLiteral("field_manager");
const QString kLots = QStringLiteral("lots");
const QString kMarket = QStringLiteral("market_name");
const QString kUnassigned = QStringLiteral("Unassigned");
}  // namespace

CommunityController::CommunityController(OrgServices services) : services_(services) {}

std::vector<DataGridColumn> CommunityController::columns() {
  DataGridColumn ref{kRef, QStringLiteral("Id")};
  ref.hidden = true;
  // The hidden cell holds the complete record rather than the id, so the id has to be taken out of
  // it for display.
  ref.display = [](const QVariant& v) { return QString::number(v.value<db::CommunityListData>().communityId); };
  DataGridColumn name{kName, QStringLiteral("Name"), DataGridKind::text, 400, 100};
  name.link = true;
  DataGridColumn managers{kFieldManager, QStringLiteral("Field Manager(s)"), DataGridKind::text, 250, 250};
  // Missing and empty manager names both arrive here as empty text, because fieldManagerText turns
  // a null into an empty string.
  managers.display = [](const QVariant& v) { return v.toString().isEmpty() ? kUnassigned : v.toString(); };
  managers.toolTip = [](const QVariant& v) {
    const QString text = v.toString();
    // A comma means more than one name, so a single manager gets no tooltip text.
    return text.contains(QLatin1Char(',')) ? text : QString();
  };
  managers.foreground = [](const QVariant& v) {
    return v.toString().isEmpty() ? GlobalTheme::readyStatusColorPrimary : QColor();
  };
  DataGridColumn lots{kLots, QStringLiteral("Lots"), DataGridKind::number, 130, 130};
  // A count of 0 is shown as "-", while 12 stays "12"; the cell's value remains the number.
  lots.display = [](const QVariant& v) { return v.toLongLong() == 0 ? QStringLiteral("-") : v.toString(); };
  lots.foreground = [](const QVariant& v) {
    return v.toLongLong() == 0 ? GlobalTheme::theme().disabledColor : QColor();
  };
  lots.link = true;
  DataGridColumn market{kMarket, QStringLiteral("Market Name")};
  return {ref, name, managers, lots, market};
}

QString CommunityController::fieldManagerText(const std::optional<QString>& names) {
  if (!names) return {};
  QString text = *names;
  // Expects names joined by bare commas: "Ann,Bob" becomes "Ann, Bob".
  return text.replace(QLatin1Char(','), QStringLiteral(", "));
}

db::Query<db::CommunityListData> CommunityController::listQuery() const { return services_.db.getCommunities(); }

std::vector<DataGridRow> CommunityController::getRows(const std::vector<db::CommunityListData>& list) {
  std::vector<DataGridRow> rows;
  rows.reserve(list.size());
  for (const auto& community : list) {
    const QVariant ref = QVariant::fromValue(community);
    // The record goes in twice: as the hidden cell, and below as the row's own reference, the form
    // navigateForColumnClick expects.
    rows.push_back({{{kRef, ref},
                     {kName, community.communityName},
                     {kFieldManager, fieldManagerText(community.fieldManagerNames)},
                     {kLots, QVariant::fromValue<qlonglong>(community.lotCountTotal)},
                     {kMarket, community.marketName}},
                    ref});
  }
  return rows;
}

void CommunityController::navigateForColumnClick(const QVariant& ref, const QString& field) {
  // A reference of another type would otherwise convert to a default record and open a page for a
  // community that was not clicked.
  if (!ref.canConvert<db::CommunityListData>()) return;
  const auto community = ref.value<db::CommunityListData>();
  auto& navigation = locator().get<NavigationService>();
  if (field == kName) {
    navigation.push(QStringLiteral("/community/detail"), QVariant::fromValue<qlonglong>(community.communityId));
  } else if (field == kLots) {
    // The lots route is pushed without an argument, so the community has to be in LocalState
    // before the push.
    locator().get<LocalState>().setCommunityQuery(community.communityId, community.communityName);
    navigation.push(QStringLiteral("/lots"));
  }
}

QCoro::Task<std::shared_ptr<NewCommunityDialogController>> CommunityController::newCommunityDialog() const {
  return NewCommunityDialogController::withPresets(services_, true, std::nullopt, std::nullopt);
}

}  // namespace veltrix
