#include "modules/community/new_community_dialog.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "api/community_api.h"
#include "api/conversions.h"
#include "api/veltrix_api.h"
#include "core/async.h"
#include "database/app_db.h"
#include "model/community_create.h"
#include "model/community_create_result.h"
#include "modules/common/org_common.h"
#include "widgets/icons.h"

namespace veltrix {

namespace {
constexpr int kNameLimit = 100;
const QString kFailure = QStringLiteral("Failed to create community");

// Refuses white space at the start of a field's text.
QValidator* noLeadingBlanks(QObject* parent) {
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^(\\S.*)?$")), parent);
}
}  // namespace

NewCommunityDialogController::NewCommunityDialogController(std::optional<IdName> account,
                                                           std::optional<IdName> market, bool navigate)
    : selectedAccount(std::move(account)), selectedMarket(std::move(market)), navigateOnSave(navigate) {}

void NewCommunityDialogController::onCommunityNameChanged(const QString& text) {
  enteredName_ = text.trimmed();
  updateButtonState();
}

void NewCommunityDialogController::onSelectedMarketChanged(std::optional<IdName> market) {
  selectedMarket.set(std::move(market));
  selectedAccount.set(std::nullopt);
  updateButtonState();
}

QCoro::Task<> NewCommunityDialogController::onSelectedAccountChanged(std::optional<std::int64_t> accountId) {
  std::optional<IdName> account;
  if (accountId) {
    auto reading = appDb().getAccount(*accountId).getSingleOrNull();
    const auto row = co_await std::move(reading);
    if (row) account = IdName{row->accountId, row->accountName};
  }
  selectedAccount.set(account);
  updateButtonState();
}

bool NewCommunityDialogController::updateButtonState() {
  const bool can = !enteredName_.isEmpty() && selectedMarket.get() && selectedAccount.get();
  state.enable.set(can);
  return can;
}

QCoro::Task<std::vector<Suggestion>> NewCommunityDialogController::assignedMarkets(QString text) {
  auto reading = appDb().searchAssignedMarkets(likePattern(text)).get();
  const auto rows = co_await std::move(reading);
  std::vector<Suggestion> found;
  for (const auto& row : rows) found.push_back({row.marketName, QVariant::fromValue<qlonglong>(row.marketId)});
  co_return found;
}

QCoro::Task<std::vector<Suggestion>> NewCommunityDialogController::searchAccount(QString text) {
  const auto market = selectedMarket.get();
  if (!market) co_return std::vector<Suggestion>{};
  auto reading = appDb().searchMarketAccounts(likePattern(text), market->id).get();
  const auto rows = co_await std::move(reading);
  std::vector<Suggestion> found;
  for (const auto& row : rows) found.push_back({row.accountName, QVariant::fromValue<qlonglong>(row.accountId)});
  co_return found;
}

QCoro::Task<bool> NewCommunityDialogController::saveCommunity() {
  const auto market = selectedMarket.get();
  if (!market) {
    state.errorText.set(QStringLiteral("Select a market"));
    co_return false;
  }
  std::vector<std::int64_t> accountIds;
  if (const auto account = selectedAccount.get()) accountIds.push_back(account->id);
  const CommunityCreate request = CommunityCreateBuilder()
                                      .communityName(enteredName_)
                                      .accountIds(wire::List<std::int64_t>(accountIds))
                                      .marketId(market->id)
                                      .build();
  const bool navigate = navigateOnSave;
  auto call = [request]() { return appApi().getCommunityApi().newCommunity(request); };
  auto has = [](const CommunityCreateResult& r) { return r.community().has_value(); };
  auto store = [navigate](const CommunityCreateResult& r) -> QCoro::Task<> {
    db::AppDb& db = appDb();
    db::Batch batch;
    db.community().insertOnConflictUpdateIn(batch, api::toCompanion(*r.community()));
    if (const auto links = r.communityAccounts()) {
      std::vector<db::CommunityAccountCompanion> rows;
      for (const auto& link : *links) rows.push_back(api::toCompanion(link));
      if (!rows.empty()) db.communityAccount().insertAllOnConflictUpdateIn(batch, std::move(rows));
    }
    auto writing = db.batch(std::move(batch));
    co_await std::move(writing);
    qCDebug(logCommunityPages) << "NAVIGATE" << navigate;
    if (navigate)
      pushRoute(QStringLiteral("/community/detail"), QVariant::fromValue<qlonglong>(r.community()->communityId()));
  };
  auto saving = runSave<CommunityCreateResult>(state, kFailure, call, has, store, RefusalText::messageAsSent);
  co_return co_await std::move(saving);
}

namespace {

QWidget* buildNewCommunityFields(const std::shared_ptr<NewCommunityDialogController>& controller) {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("newCommunityBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  const std::weak_ptr<NewCommunityDialogController> weak = controller;

  auto* name = new QLineEdit(body);
  name->setObjectName(QStringLiteral("communityNameField"));
  name->setPlaceholderText(QStringLiteral("Community Name"));
  name->setAccessibleName(QStringLiteral("Community Name"));
  name->setMaxLength(kNameLimit);
  name->setValidator(noLeadingBlanks(name));
  name->setMinimumHeight(40);
  column->addWidget(new QLabel(QStringLiteral("Community Name"), body));
  column->addWidget(name);
  QObject::connect(name, &QLineEdit::textChanged, body, [weak](const QString& text) {
    if (auto c = weak.lock()) c->onCommunityNameChanged(text);
  });

  auto* market = idNameChooser<NewCommunityDialogController>(
      QStringLiteral("markets"), QStringLiteral("Search for market"), glyphs::builders, controller,
      &NewCommunityDialogController::assignedMarkets,
      [](NewCommunityDialogController& c, std::optional<IdName> chosen) { c.onSelectedMarketChanged(chosen); }, body);
  market->setObjectName(QStringLiteral("marketField"));
  auto* builder = idNameChooser<NewCommunityDialogController>(
      QStringLiteral("builders"), QStringLiteral("Search for builder"), glyphs::builders, controller,
      &NewCommunityDialogController::searchAccount,
      [](NewCommunityDialogController& c, std::optional<IdName> chosen) {
        const auto id = chosen ? std::optional<std::int64_t>(chosen->id) : std::nullopt;
        spawnKept(keptController(c), [id](NewCommunityDialogController& kept) { return kept.onSelectedAccountChanged(id); });
      },
      body);
  builder->setObjectName(QStringLiteral("builderField"));
  column->addWidget(new QLabel(QStringLiteral("Market"), body));
  column->addWidget(market);
  column->addWidget(new QLabel(QStringLiteral("Builder"), body));
  column->addWidget(builder);
  QObject::connect(name, &QLineEdit::returnPressed, market, [market] { market->setFocus(); });

  const auto refresh = [market, builder, controller = controller.get()] {
    const auto m = controller->selectedMarket.get();
    const auto a = controller->selectedAccount.get();
    market->setChoice(m ? std::optional<QString>(m->name) : std::nullopt);
    builder->setChoice(a ? std::optional<QString>(a->name) : std::nullopt);
    builder->setSearchable(m.has_value());
  };
  refresh();
  controller->selectedMarket.watch(body, [refresh](const std::optional<IdName>&) { refresh(); });
  controller->selectedAccount.watch(body, [refresh](const std::optional<IdName>&) { refresh(); });
  QTimer::singleShot(0, name, [name] { name->setFocus(); });
  return body;
}

}  // namespace

QCoro::Task<> openNewCommunityDialog(bool navigateOnSave, std::optional<std::int64_t> accountId,
                                     std::optional<std::int64_t> marketId) {
  std::optional<IdName> market;
  std::optional<IdName> account;
  try {
    if (marketId) {
      auto reading = appDb().market().select(QStringLiteral("market_id = ?1"), {*marketId}).getSingleOrNull();
      const auto row = co_await std::move(reading);
      if (row) market = IdName{row->marketId, row->marketName};
    } else {
      auto reading = appDb().getDefaultMarket();
      const auto row = co_await std::move(reading);
      if (row) market = IdName{row->marketId, row->marketName};
    }
    if (accountId) {
      auto reading = appDb().getAccount(*accountId).getSingleOrNull();
      const auto row = co_await std::move(reading);
      if (row) account = IdName{row->accountId, row->accountName};
    }
  } catch (const std::exception& e) {
    qCDebug(logCommunityPages) << "New community presets could not be read:" << e.what();
  }
  DialogControllerScope<NewCommunityDialogController> scope(
      std::make_shared<NewCommunityDialogController>(account, market, navigateOnSave));
  const auto controller = scope.shared();
  StandardDialog dialog;
  dialog.title = QStringLiteral("Create new community");
  dialog.body = buildNewCommunityFields(controller);
  dialog.confirm = [controller]() { return controller->saveCommunity(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

}  // namespace veltrix
