/*
 * Supplies the builder grid with its columns and rows and decides where a click leads. Each row
 * carries its whole AccountListData in a QVariant, which comes back with a click, so
 * goAccountDetail needs no lookup. The field keys tie the parts together: columns declares them,
 * getRows fills them and goAccountDetail compares against them. The detail page gets its builder
 * as a route argument, the lot page through LocalState.
 */
#include "modules/builder/accounts_controller.h"

#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "modules/builder/new_account_dialog_controller.h"
#include "modules/common/community_common.h"
#include "modules/common/org_common.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
const QString kRef = QStringLiteral("ref");
const QString kName = QStringLiteral("account_name");
const QString kMarket = QStringLiteral("market_name");
const QString kDivision = QStringLiteral("division");
const QString kCommunities = QStringLiteral("communities");
const QString kLots = QStringLiteral("lots");

// A zero shows as a grey "-".
void zeroAsDash(DataGridColumn& column) {
  // The cell's value stays the number 0 and only its display changes. A count of 12 shows as "12";
  // for it the foreground below is an invalid QColor, which names no colour.
  column.display = [](const QVariant& v) { return v.toLongLong() == 0 ? QStringLiteral("-") : v.toString(); };
  column.foreground = [](const QVariant& v) {
    return v.toLongLong() == 0 ? GlobalTheme::theme().disabledColor : QColor();
  };
}
}  // namespace

AccountsController::AccountsController(OrgServices services) : services_(services) {}

std::vector<DataGridColumn> AccountsController::columns() {
  DataGridColumn ref{kRef, QStringLiteral("Id")};
  // The hidden column holds the full record rather than an id, so its display has to unpack the
  // record to give a text.
  ref.hidden = true;
  ref.display = [](const QVariant& v) { return QString::number(v.value<db::AccountListData>().accountId); };
  DataGridColumn name{kName, QStringLiteral("Builder Name"), DataGridKind::text, 300, 300};
  // Only name and lots are marked as links, matching the two fields goAccountDetail acts on; a
  // further link column needs a branch there too.
  name.link = true;
  DataGridColumn market{kMarket, QStringLiteral("Market")};
  DataGridColumn division{kDivision, QStringLiteral("Division"), DataGridKind::text, 200, 200};
  DataGridColumn communities{kCommunities, QStringLiteral("Communities"), DataGridKind::number, 150, 120};
  zeroAsDash(communities);
  DataGridColumn lots{kLots, QStringLiteral("Lots"), DataGridKind::number, 100, 100};
  zeroAsDash(lots);
  lots.link = true;
  return {ref, name, market, division, communities, lots};
}

QString AccountsController::divisionText(const std::optional<QString>& names) {
  if (!names) return {};
  // replace works in place, so it runs on a copy: "North,South" becomes "North, South". A builder
  // without names gives an empty text.
  QString text = *names;
  return text.replace(QLatin1Char(','), QStringLiteral(", "));
}

db::Query<db::AccountListData> AccountsController::listQuery() const { return services_.db.getAccounts(); }

std::vector<DataGridRow> AccountsController::getRows(const std::vector<db::AccountListData>& list) {
  std::vector<DataGridRow> rows;
  rows.reserve(list.size());
  for (const auto& account : list) {
    const QVariant ref = QVariant::fromValue(account);
    rows.push_back({{{kRef, ref},
                     {kName, account.accountName},
                     {kMarket, account.marketName},
                     {kDivision, divisionText(account.divisionNames)},
                     {kCommunities, QVariant::fromValue<qlonglong>(account.communityCount)},
                     {kLots, QVariant::fromValue<qlonglong>(account.lotCountTotal)}},
                    ref});
  }
  return rows;
}

void AccountsController::goAccountDetail(const QVariant& ref, const QString& field) {
  // A variant that holds no builder record is ignored. The conversion relies on the metatype
  // declaration at the end of the header.
  if (!ref.canConvert<db::AccountListData>()) return;
  const auto account = ref.value<db::AccountListData>();
  if (field == kName) {
    pushRoute(QStringLiteral("/accounts/detail"), QVariant::fromValue<qlonglong>(account.accountId));
  } else if (field == kLots) {
    // The builder is stored before the route is pushed, because "/lots" is opened without an
    // argument and the choice has to be in place by then.
    locator().get<LocalState>().setAccountQuery(account.accountId, account.accountName);
    pushRoute(QStringLiteral("/lots"));
  }
}

std::shared_ptr<NewAccountDialogController> AccountsController::newAccountDialog() const {
  return std::make_shared<NewAccountDialogController>(services_);
}

}  // namespace veltrix
