#include "modules/builder/new_account_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "api/account_api.h"
#include "api/conversions.h"
#include "api/veltrix_api.h"
#include "database/app_db.h"
#include "model/account_create.h"
#include "model/account_create_result.h"
#include "modules/common/org_common.h"
#include "modules/common/page_controls.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
constexpr int kNameLimit = 100;
const QString kFailure = QStringLiteral("Failed to create builder");

// The only choice when there is exactly one assigned row, else every assigned row.
template <typename Row, typename IdOf, typename NameOf>
void fillChoices(std::optional<Row> only, const std::vector<Row>& all, Observable<std::vector<IdName>>& choices,
                 Observable<std::optional<IdName>>& selected, IdOf idOf, NameOf nameOf) {
  if (only) {
    const IdName one{idOf(*only), nameOf(*only)};
    choices.set({one});
    selected.set(one);
    return;
  }
  choices.set(toIdNames(all, idOf, nameOf));
}
}  // namespace

QCoro::Task<> NewAccountDialogController::onInit() {
  // Each list is read on its own: one failed read leaves the others offered.
  for (auto load : {&NewAccountDialogController::loadAccountMasterChoices,
                    &NewAccountDialogController::loadDivisionChoices, &NewAccountDialogController::loadMarketChoices}) {
    try {
      auto loading = (this->*load)();
      co_await std::move(loading);
    } catch (const std::exception& e) {
      qCDebug(logOrgPages) << "New builder choices could not be read:" << e.what();
    }
  }
}

QCoro::Task<> NewAccountDialogController::loadAccountMasterChoices() {
  auto reading = appDb().accountMaster().select({}, {}, QStringLiteral("account_master_name ASC")).get();
  const auto rows = co_await std::move(reading);
  accountMasterChoices.set(toIdNames(
      rows, [](const db::AccountMasterData& r) { return r.accountMasterId; },
      [](const db::AccountMasterData& r) { return r.accountMasterName; }));
}

QCoro::Task<> NewAccountDialogController::loadDivisionChoices() {
  auto only = appDb().getDefaultDivision();
  const auto one = co_await std::move(only);
  std::vector<db::DivisionData> all;
  if (!one) {
    auto reading = appDb().getDivisionsAssigned().get();
    all = co_await std::move(reading);
  }
  fillChoices(
      one, all, divisionChoices, selectedDivision, [](const db::DivisionData& r) { return r.divisionId; },
      [](const db::DivisionData& r) { return r.divisionName; });
}

QCoro::Task<> NewAccountDialogController::loadMarketChoices() {
  auto only = appDb().getDefaultMarket();
  const auto one = co_await std::move(only);
  std::vector<db::MarketData> all;
  if (!one) {
    auto reading = appDb().getMarketsAssigned().get();
    all = co_await std::move(reading);
  }
  fillChoices(
      one, all, marketChoices, selectedMarket, [](const db::MarketData& r) { return r.marketId; },
      [](const db::MarketData& r) { return r.marketName; });
}

QCoro::Task<std::vector<Suggestion>> NewAccountDialogController::searchMarkets(QString text) {
  co_return filterChoices(marketChoices.get(), text);
}

QCoro::Task<std::vector<Suggestion>> NewAccountDialogController::searchDivisions(QString text) {
  co_return filterChoices(divisionChoices.get(), text);
}

QCoro::Task<std::vector<Suggestion>> NewAccountDialogController::searchAccountMasters(QString text) {
  co_return filterChoices(accountMasterChoices.get(), text);
}

void NewAccountDialogController::onAccountNameChanged(const QString& text) {
  accountName = text;
  updateButtonState();
}

void NewAccountDialogController::onSelectedMarketChanged(std::optional<IdName> market) {
  selectedMarket.set(std::move(market));
  updateButtonState();
}

void NewAccountDialogController::onSelectedDivisionChanged(std::optional<IdName> division) {
  selectedDivision.set(std::move(division));
  updateButtonState();
}

void NewAccountDialogController::onSelectedNationalAccountChanged(std::optional<IdName> accountMaster) {
  selectedAccountMaster.set(std::move(accountMaster));
  updateButtonState();
}

bool NewAccountDialogController::updateButtonState() {
  const bool can = !accountName.isEmpty() && selectedMarket.get().has_value();
  state.enable.set(can);
  return can;
}

QCoro::Task<bool> NewAccountDialogController::saveAccount() {
  const auto market = selectedMarket.get();
  if (!market) {
    state.errorText.set(QStringLiteral("Please select a market."));
    co_return false;
  }
  AccountCreateBuilder builder;
  builder.marketId(market->id).accountName(accountName);
  if (const auto division = selectedDivision.get()) builder.divisionId(division->id);
  // External users never see the national builder field, so never send one.
  if (const auto master = selectedAccountMaster.get(); master && !userIsExternal()) builder.accountMasterId(master->id);
  const AccountCreate request = builder.build();
  auto call = [request]() { return appApi().getAccountApi().newAccount(request); };
  auto has = [](const AccountCreateResult& r) { return r.account().has_value(); };
  auto store = [](const AccountCreateResult& r) -> QCoro::Task<> {
    db::AppDb& db = appDb();
    db::Batch batch;
    db.account().insertOnConflictUpdateIn(batch, api::toCompanion(*r.account()));
    if (const auto& link = r.divisionAccountConfig()) {
      db.divisionAccountConfig().insertOnConflictUpdateIn(batch, api::toCompanion(*link));
    }
    auto writing = db.batch(std::move(batch));
    co_await std::move(writing);
    pushRoute(QStringLiteral("/accounts/detail"), QVariant::fromValue<qlonglong>(r.account()->accountId()));
  };
  auto saving = runSave<AccountCreateResult>(state, kFailure, call, has, store);
  co_return co_await std::move(saving);
}

namespace {

// A selector over one of the loaded choice lists, following its selection.
SearchChooseField* selector(const std::shared_ptr<NewAccountDialogController>& controller, const QString& things,
                            const QString& hint, char32_t icon, const QString& objectName,
                            QCoro::Task<std::vector<Suggestion>> (NewAccountDialogController::*search)(QString),
                            void (NewAccountDialogController::*changed)(std::optional<IdName>),
                            Observable<std::optional<IdName>>& selected, QWidget* parent) {
  auto* field = idNameChooser<NewAccountDialogController>(
      things, hint, icon, controller, search,
      [changed](NewAccountDialogController& c, std::optional<IdName> chosen) { (c.*changed)(std::move(chosen)); },
      parent);
  field->setObjectName(objectName);
  field->lineEdit()->setAccessibleName(hint);
  const auto show = [field](const std::optional<IdName>& value) {
    field->setChoice(value ? std::optional<QString>(value->name) : std::nullopt);
  };
  show(selected.get());
  selected.watch(field, show);
  return field;
}

QWidget* buildNewAccountFields(const std::shared_ptr<NewAccountDialogController>& controller) {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("newBuilderBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  const std::weak_ptr<NewAccountDialogController> weak = controller;

  auto* name = new QLineEdit(body);
  name->setObjectName(QStringLiteral("builderNameField"));
  name->setPlaceholderText(QStringLiteral("Enter a new builder name"));
  name->setAccessibleName(QStringLiteral("Enter a new builder name"));
  name->setMaxLength(kNameLimit);
  name->setMinimumHeight(40);
  column->addWidget(name);
  QObject::connect(name, &QLineEdit::textChanged, body, [weak](const QString& text) {
    if (auto c = weak.lock()) c->onAccountNameChanged(text);
  });

  auto* market = selector(controller, QStringLiteral("markets"), QStringLiteral("Select a market"), glyphs::markets,
                          QStringLiteral("marketField"), &NewAccountDialogController::searchMarkets,
                          &NewAccountDialogController::onSelectedMarketChanged, controller->selectedMarket, body);
  column->addWidget(market);
  auto* line = new QFrame(body);
  line->setFrameShape(QFrame::HLine);
  column->addWidget(line);
  auto* division = selector(controller, QStringLiteral("divisions"), QStringLiteral("Select a division (optional)"),
                            glyphs::divisions, QStringLiteral("divisionField"),
                            &NewAccountDialogController::searchDivisions,
                            &NewAccountDialogController::onSelectedDivisionChanged, controller->selectedDivision, body);
  column->addWidget(division);
  QWidget* last = division;
  if (!userIsExternal()) {
    auto* master = selector(controller, QStringLiteral("builders"), QStringLiteral("Select a national builder (optional)"),
                            glyphs::builders, QStringLiteral("nationalBuilderField"),
                            &NewAccountDialogController::searchAccountMasters,
                            &NewAccountDialogController::onSelectedNationalAccountChanged,
                            controller->selectedAccountMaster, body);
    column->addWidget(master);
    last = master;
  }
  QObject::connect(name, &QLineEdit::returnPressed, market, [market] { market->setFocus(); });
  QWidget::setTabOrder(name, market);
  QWidget::setTabOrder(market, division);
  if (last != division) QWidget::setTabOrder(division, last);
  QTimer::singleShot(0, name, [name] { name->setFocus(); });
  return body;
}

}  // namespace

QCoro::Task<> openNewAccountDialog() {
  DialogControllerScope<NewAccountDialogController> scope(std::make_shared<NewAccountDialogController>());
  const auto controller = scope.shared();
  // Its choices are in before it shows: a lone market or division chosen for
  // the user once they had reached its field would take the field from them.
  auto loading = controller->onInit();
  co_await std::move(loading);
  StandardDialog dialog;
  dialog.title = QStringLiteral("Create new builder");
  dialog.body = buildNewAccountFields(controller);
  dialog.confirm = [controller]() { return controller->saveAccount(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

}  // namespace veltrix
