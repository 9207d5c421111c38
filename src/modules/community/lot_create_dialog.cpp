#include "modules/community/lot_create_dialog.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/async.h"
#include "core/disk_full.h"
#include "database/app_db.h"
#include "database/sqlite.h"
#include "helpers/helpers.h"
#include "model/entity_type.h"
#include "model/sync_status.h"
#include "modules/common/org_common.h"
#include "modules/community/community_detail_controller.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {

namespace {

constexpr int kIdLength = 21;
constexpr int kUniqueFailed = 2067;
constexpr int kShortLimit = 10;
constexpr int kLongLimit = 100;
const QString kFailureText = QStringLiteral("Failed to create new lot.");

// A whole number: digits only.
std::optional<std::int64_t> wholeNumber(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

QString padded(std::int64_t number, int width) { return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0')); }

Timestamp nowUtc() { return Timestamp::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), true); }

db::JobSiteCompanion localRow(const JobSiteCreate& create) {
  db::JobSiteCompanion row;
  row.jobSiteIdExternal = create.jobSiteIdExternal();
  row.communityId = create.communityId();
  row.accountId = create.accountId();
  row.identifier = getIdentifierForParts(create.identifierMethod(), create.identifier(), create.jobAddress(),
                                         create.lot(), create.block());
  row.identifierMethod = create.identifierMethod();
  row.lot = create.lot();
  row.lotNumeric = create.lot() ? wholeNumber(*create.lot()) : std::nullopt;
  row.block = create.block();
  row.jobAddress = create.jobAddress();
  row.createdAt = nowUtc();
  row.updatedAt = nowUtc();
  row.syncStatus = SyncStatus::pending;
  return row;
}

}  // namespace

QString newClientId() {
  static const QString alphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-");
  QString id;
  id.reserve(kIdLength);
  QRandomGenerator* random = QRandomGenerator::system();
  for (int i = 0; i < kIdLength; ++i) id.append(alphabet.at(static_cast<int>(random->bounded(64u))));
  return id;
}

LotCreateDialogController::LotCreateDialogController(IdName community, std::optional<IdName> account,
                                                     std::optional<IdentifierMethod> method, bool range,
                                                     std::optional<std::int64_t> padLength)
    : selectedAccount(std::move(account)),
      selectedCommunity(std::optional<IdName>(std::move(community))),
      identifierMethod(method),
      rangeMode(range),
      padLength_(padLength) {}

int LotCreateDialogController::padWidth() const {
  return selectedAccount.get() && padLength_ ? static_cast<int>(*padLength_) : kDefaultLotPad;
}

QCoro::Task<> LotCreateDialogController::onSelectedAccountChanged(std::optional<IdName> account) {
  selectedAccount.set(account);
  padLength_ = std::nullopt;
  if (account) {
    try {
      auto reading = appDb().getMaxLotPadLengthForAccount(account->id).getSingleOrNull();
      const auto pad = co_await std::move(reading);
      if (pad && *pad) padLength_ = **pad;
    } catch (const std::exception& e) {
      qCDebug(logCommunityPages) << "Lot pad length could not be read:" << e.what();
    }
  }
  if (lot) onLotChanged(*lot);
  if (rangeMode) validateLotRange();
  updateSaveButton();
}

void LotCreateDialogController::onSelectedCommunityChanged(std::optional<IdName> community) {
  selectedCommunity.set(std::move(community));
  updateSaveButton();
}

void LotCreateDialogController::onIdentifierMethodChanged(IdentifierMethod method) {
  identifierMethod.set(method);
  updateSaveButton();
}

void LotCreateDialogController::onIdentifierManualChanged(const QString& text) {
  identifier = text;
  updateSaveButton();
}

void LotCreateDialogController::onIdentifierAddressChanged(const QString& text) {
  address = text;
  updateSaveButton();
}

void LotCreateDialogController::onLotChanged(const QString& text) {
  lot = text;
  const auto formatted = getFormattedLot();
  preview.set(wholeNumber(text) && formatted ? QStringLiteral("Lot will be created as ") + *formatted : QString());
  updateSaveButton();
}

void LotCreateDialogController::onBlockChanged(const QString& text) {
  block = text;
  updateSaveButton();
}

void LotCreateDialogController::onLotStartChanged(const QString& text) {
  lotStartText = text;
  lotStart = wholeNumber(text).value_or(-1);
  validateLotRange();
}

void LotCreateDialogController::onLotEndChanged(const QString& text) {
  lotEndText = text;
  lotEnd = wholeNumber(text).value_or(-1);
  validateLotRange();
}

bool LotCreateDialogController::rangeIsValid() const {
  return lotStart >= 1 && lotEnd >= 1 && lotEnd >= lotStart && lotEnd - lotStart <= kMaxRangeLots - 1;
}

QString LotCreateDialogController::rangeNumber(std::int64_t number) const {
  const int width = std::max({padWidth(), static_cast<int>(lotStartText.size()), static_cast<int>(lotEndText.size())});
  return padded(number, width);
}

void LotCreateDialogController::validateLotRange() {
  if (rangeIsValid()) {
    preview.set(QStringLiteral("%1 lots will be created from %2 - %3")
                    .arg(lotEnd - lotStart + 1)
                    .arg(rangeNumber(lotStart), rangeNumber(lotEnd)));
  } else {
    preview.set(QString());
  }
  const bool bothNumbers = wholeNumber(lotStartText) && wholeNumber(lotEndText);
  state.errorText.set(bothNumbers && !rangeIsValid() ? QStringLiteral("Invalid lot range") : QString());
  updateSaveButton();
}

void LotCreateDialogController::updateSaveButton() {
  if (!selectedAccount.get() || !selectedCommunity.get()) {
    state.enable.set(false);
    return;
  }
  if (rangeMode) {
    state.enable.set(rangeIsValid());
    return;
  }
  const auto filled = [](const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); };
  switch (identifierMethod.get().value_or(IdentifierMethod::undefined)) {
    case IdentifierMethod::address:
      state.enable.set(filled(address));
      break;
    case IdentifierMethod::lotBlock:
      state.enable.set(filled(lot));
      break;
    case IdentifierMethod::manual:
      state.enable.set(filled(identifier));
      break;
    default:
      break;
  }
}

std::optional<QString> LotCreateDialogController::getFormattedLot() const {
  if (!lot) return std::nullopt;
  if (const auto number = wholeNumber(*lot)) {
    return padded(*number, std::max(padWidth(), static_cast<int>(lot->size())));
  }
  return lot->trimmed();
}

JobSiteCreate LotCreateDialogController::buildSingleJobSite() const {
  const IdentifierMethod method = identifierMethod.get().value_or(IdentifierMethod::undefined);
  JobSiteCreateBuilder b;
  b.jobSiteIdExternal(newClientId()).identifierMethod(method);
  switch (method) {
    case IdentifierMethod::manual:
      if (!identifier) throw std::invalid_argument("`Identifier` cannot be empty.");
      b.identifier(identifier->trimmed());
      break;
    case IdentifierMethod::lotBlock:
      if (!lot) throw std::invalid_argument("`Lot` cannot be empty.");
      b.lot(getFormattedLot());
      if (block) b.block(block->trimmed());
      break;
    case IdentifierMethod::address:
      if (!address) throw std::invalid_argument("`Address` cannot be empty.");
      b.jobAddress(address->trimmed());
      break;
    default:
      throw std::invalid_argument("no identifier method");
  }
  b.accountId(selectedAccount.get().value().id).communityId(selectedCommunity.get().value().id);
  return b.build();
}

std::vector<JobSiteCreate> LotCreateDialogController::buildRangeJobSites() const {
  std::vector<JobSiteCreate> creates;
  for (std::int64_t number = lotStart; number <= lotEnd; ++number) {
    JobSiteCreateBuilder b;
    b.jobSiteIdExternal(newClientId()).identifierMethod(IdentifierMethod::lotBlock).lot(rangeNumber(number));
    if (block) b.block(block->trimmed());
    b.accountId(selectedAccount.get().value().id).communityId(selectedCommunity.get().value().id);
    creates.push_back(b.build());
  }
  return creates;
}

QCoro::Task<> LotCreateDialogController::doOfflineCreate(std::vector<JobSiteCreate> creates) {
  db::AppDb& db = appDb();
  auto& dispatcher = locator().get<OutgoingDispatcher>();
  db::Batch batch;
  for (const JobSiteCreate& create : creates) {
    db.jobSite().insertIn(batch, localRow(create));
    dispatcher.insertOutgoingItemBatch(create, batch, create.jobSiteIdExternal(), EntityType::jobSite,
                                       db::OutgoingType::jobSiteCreate);
  }
  auto writing = db.batch(std::move(batch));
  co_await std::move(writing);
  dispatcher.startPass();
  if (creates.size() == 1) {
    createdLotId = creates.front().jobSiteIdExternal();
  } else {
    rangeCreated = true;
  }
}

QCoro::Task<bool> LotCreateDialogController::saveLot() {
  if (!state.enable.get() || state.saving.get()) co_return false;
  SavingScope scope(state.saving);
  try {
    std::vector<JobSiteCreate> creates = rangeMode ? buildRangeJobSites() : std::vector{buildSingleJobSite()};
    auto storing = doOfflineCreate(std::move(creates));
    co_await std::move(storing);
    co_return true;
  } catch (const db::SqliteError& e) {
    state.errorText.set(e.extendedCode() == kUniqueFailed ? kFailureText + QStringLiteral(" Duplicate data.")
                                                          : kFailureText);
  } catch (const DiskFullError&) {
    state.errorText.set(QString::fromUtf8(kDiskFullMessage));
  } catch (const std::exception&) {
    state.errorText.set(kFailureText);
  }
  co_return false;
}

QCoro::Task<std::vector<Suggestion>> LotCreateDialogController::searchAccount(QString text) {
  const auto community = selectedCommunity.get();
  auto reading = appDb()
                     .searchAccountForCommunity(community ? std::optional<std::int64_t>(community->id) : std::nullopt,
                                                likePattern(text))
                     .get();
  const auto rows = co_await std::move(reading);
  std::vector<Suggestion> found;
  for (const auto& row : rows) found.push_back({row.accountName, QVariant::fromValue<qlonglong>(row.accountId)});
  co_return found;
}

QCoro::Task<std::vector<Suggestion>> LotCreateDialogController::searchCommunity(QString text) {
  const auto account = selectedAccount.get();
  auto reading =
      appDb()
          .searchCommunityForAccount(account ? std::optional<std::int64_t>(account->id) : std::nullopt, likePattern(text))
          .get();
  const auto rows = co_await std::move(reading);
  std::vector<Suggestion> found;
  for (const auto& row : rows) found.push_back({row.communityName, QVariant::fromValue<qlonglong>(row.communityId)});
  co_return found;
}

namespace {

QString methodLabel(IdentifierMethod method) {
  switch (method) {
    case IdentifierMethod::address:
      return QStringLiteral("Address");
    case IdentifierMethod::lotBlock:
      return QStringLiteral("Lot/Block");
    case IdentifierMethod::manual:
      return QStringLiteral("Manual");
    default:
      return QString();
  }
}

QLineEdit* lotField(const QString& hint, int limit, bool digitsOnly, bool noBlanks, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(hint);
  field->setPlaceholderText(hint);
  field->setAccessibleName(hint);
  field->setMaxLength(limit);
  field->setMinimumHeight(36);
  if (digitsOnly) {
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
  } else if (noBlanks) {
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\S*")), field));
  }
  return field;
}

// The button that heads a single lot's identifier row and changes the method.
QPushButton* identifierButton(const std::shared_ptr<LotCreateDialogController>& controller, const QString& label,
                              QWidget* parent) {
  auto* button = new QPushButton(label + QStringLiteral("  ID"), parent);
  button->setObjectName(QStringLiteral("identifierButton"));
  button->setAccessibleName(QStringLiteral("Set identifier type, now ") + label);
  auto* menu = new QMenu(button);
  menu->setTitle(QStringLiteral("Set identifier type"));
  menu->addSection(QStringLiteral("Set identifier type"));
  const std::weak_ptr<LotCreateDialogController> weak = controller;
  for (IdentifierMethod method : {IdentifierMethod::address, IdentifierMethod::lotBlock, IdentifierMethod::manual}) {
    QAction* action = menu->addAction(methodLabel(method));
    action->setCheckable(true);
    action->setChecked(controller->identifierMethod.get() == method);
    QObject::connect(action, &QAction::triggered, button, [weak, method] {
      if (auto c = weak.lock()) c->onIdentifierMethodChanged(method);
    });
  }
  button->setMenu(menu);
  return button;
}

QWidget* buildLotCreateBody(const std::shared_ptr<LotCreateDialogController>& controller) {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("lotCreateBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 0);
  column->setSpacing(10);
  const std::weak_ptr<LotCreateDialogController> weak = controller;
  LotCreateDialogController* c = controller.get();
  const auto saveOnEnter = [weak](QLineEdit* field) {
    QObject::connect(field, &QLineEdit::returnPressed, field, [weak, field] {
      const auto self = weak.lock();
      if (!self) return;
      auto save = [](std::shared_ptr<LotCreateDialogController> kept, QPointer<QLineEdit> guard) -> QCoro::Task<> {
        auto saving = kept->saveLot();
        if (co_await std::move(saving) && guard) closeDialog(guard);
      };
      spawn(save(self, QPointer<QLineEdit>(field)));
    });
  };

  // The identifier rows, rebuilt when the method changes.
  auto* identifiers = new QWidget(body);
  identifiers->setObjectName(QStringLiteral("identifierRows"));
  auto* idLayout = new QVBoxLayout(identifiers);
  idLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(identifiers);
  const auto buildIdentifiers = [=] {
    while (QLayoutItem* item = idLayout->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    auto* rows = new QWidget(identifiers);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    if (c->rangeMode) {
      auto* start = lotField(QStringLiteral("Lot start"), kShortLimit, true, false, rows);
      auto* end = lotField(QStringLiteral("Lot end"), kShortLimit, true, false, rows);
      auto* blockField = lotField(QStringLiteral("Block"), kShortLimit, false, true, rows);
      grid->addWidget(new QLabel(QStringLiteral("Lot Range"), rows), 0, 0);
      grid->addWidget(start, 0, 1);
      grid->addWidget(new QLabel(QStringLiteral("–"), rows), 0, 2);
      grid->addWidget(end, 0, 3);
      grid->addWidget(new QLabel(QStringLiteral("Block"), rows), 1, 0);
      grid->addWidget(blockField, 1, 1, 1, 3);
      QObject::connect(start, &QLineEdit::textChanged, rows, [c](const QString& t) { c->onLotStartChanged(t); });
      QObject::connect(end, &QLineEdit::textChanged, rows, [c](const QString& t) { c->onLotEndChanged(t); });
      QObject::connect(blockField, &QLineEdit::textChanged, rows, [c](const QString& t) { c->onBlockChanged(t); });
      for (QLineEdit* f : {start, end, blockField}) saveOnEnter(f);
      QTimer::singleShot(0, start, [start] { start->setFocus(); });
    } else {
      const IdentifierMethod method = c->identifierMethod.get().value_or(IdentifierMethod::undefined);
      QLineEdit* first = nullptr;
      switch (method) {
        case IdentifierMethod::address: {
          grid->addWidget(identifierButton(controller, QStringLiteral("Address"), rows), 0, 0);
          first = lotField(QStringLiteral("Address"), kLongLimit, false, false, rows);
          first->setText(c->address.value_or(QString()));
          QObject::connect(first, &QLineEdit::textEdited, rows, [c](const QString& t) { c->onIdentifierAddressChanged(t); });
          grid->addWidget(first, 0, 1, 1, 2);
          break;
        }
        case IdentifierMethod::lotBlock: {
          grid->addWidget(identifierButton(controller, QStringLiteral("Lot/Block"), rows), 0, 0);
          first = lotField(QStringLiteral("Lot"), kShortLimit, false, true, rows);
          first->setText(c->lot.value_or(QString()));
          auto* blockField = lotField(QStringLiteral("Block"), kShortLimit, false, true, rows);
          blockField->setText(c->block.value_or(QString()));
          QObject::connect(first, &QLineEdit::textEdited, rows, [c](const QString& t) { c->onLotChanged(t); });
          QObject::connect(blockField, &QLineEdit::textEdited, rows, [c](const QString& t) { c->onBlockChanged(t); });
          grid->addWidget(first, 0, 1);
          grid->addWidget(blockField, 0, 2);
          saveOnEnter(blockField);
          break;
        }
        case IdentifierMethod::manual: {
          grid->addWidget(identifierButton(controller, QStringLiteral("Identifier"), rows), 0, 0);
          first = lotField(QStringLiteral("Custom identifier"), kLongLimit, false, false, rows);
          first->setText(c->identifier.value_or(QString()));
          QObject::connect(first, &QLineEdit::textEdited, rows, [c](const QString& t) { c->onIdentifierManualChanged(t); });
          grid->addWidget(first, 0, 1, 1, 2);
          break;
        }
        default:
          break;
      }
      if (first) {
        saveOnEnter(first);
        QTimer::singleShot(0, first, [first] { first->setFocus(); });
      }
    }
    idLayout->addWidget(rows);
  };
  buildIdentifiers();
  controller->identifierMethod.watch(identifiers, [identifiers, buildIdentifiers](const std::optional<IdentifierMethod>&) {
    QTimer::singleShot(0, identifiers, buildIdentifiers);
  });

  auto* builder = idNameChooser<LotCreateDialogController>(
      QStringLiteral("builders"), QStringLiteral("Select builder"), glyphs::builders, controller,
      &LotCreateDialogController::searchAccount,
      [](LotCreateDialogController& c, std::optional<IdName> chosen) {
        spawnKept(keptController(c), [chosen](LotCreateDialogController& kept) { return kept.onSelectedAccountChanged(chosen); });
      },
      body);
  builder->setObjectName(QStringLiteral("builderField"));
  auto* community = idNameChooser<LotCreateDialogController>(
      QStringLiteral("communities"), QStringLiteral("Select community"), glyphs::communities, controller,
      &LotCreateDialogController::searchCommunity,
      [](LotCreateDialogController& c, std::optional<IdName> chosen) { c.onSelectedCommunityChanged(chosen); }, body);
  community->setObjectName(QStringLiteral("communityField"));
  auto* choices = new QGridLayout;
  choices->addWidget(new QLabel(QStringLiteral("Builder"), body), 0, 0);
  choices->addWidget(builder, 0, 1);
  choices->addWidget(new QLabel(QStringLiteral("Community"), body), 1, 0);
  choices->addWidget(community, 1, 1);
  column->addLayout(choices);
  const auto showChoice = [](SearchChooseField* field, const std::optional<IdName>& chosen) {
    field->setChoice(chosen ? std::optional<QString>(chosen->name) : std::nullopt);
  };
  showChoice(builder, controller->selectedAccount.get());
  showChoice(community, controller->selectedCommunity.get());
  controller->selectedAccount.watch(builder, [builder, showChoice](const std::optional<IdName>& v) { showChoice(builder, v); });
  controller->selectedCommunity.watch(community,
                                      [community, showChoice](const std::optional<IdName>& v) { showChoice(community, v); });

  auto* preview = new QLabel(body);
  preview->setObjectName(QStringLiteral("lotPreview"));
  preview->setAlignment(Qt::AlignCenter);
  const auto showPreview = [preview](const QString& text) {
    preview->setText(text);
    preview->setAccessibleName(text);
    preview->setVisible(!text.isEmpty());
  };
  showPreview(controller->preview.get());
  controller->preview.watch(preview, showPreview);
  column->addWidget(preview);
  return body;
}

}  // namespace

QCoro::Task<QString> openCreateLotDialog(std::int64_t communityId, bool navigateAfterCreate, bool useLotRangeMode) {
  db::AppDb& db = appDb();
  auto readingCommunity = db.community().select(QStringLiteral("community_id = ?1"), {communityId}).getSingle();
  const db::CommunityData community = co_await std::move(readingCommunity);
  auto readingBuilders = db.getAccountsForCommunity(communityId).get();
  const auto builders = co_await std::move(readingBuilders);
  std::optional<db::AccountData> only;
  if (builders.size() == 1) only = builders.front();
  auto readingMethod = db.getDefaultIdentifierMethod(only);
  const IdentifierMethod method = co_await std::move(readingMethod);
  std::optional<std::int64_t> pad;
  if (only) {
    auto readingPad = db.getMaxLotPadLengthForAccount(only->accountId).getSingleOrNull();
    if (const auto found = co_await std::move(readingPad); found && *found) pad = **found;
  }

  DialogControllerScope<LotCreateDialogController> scope(std::make_shared<LotCreateDialogController>(
      IdName{community.communityId, community.communityName},
      only ? std::optional<IdName>(IdName{only->accountId, only->accountName}) : std::nullopt, method, useLotRangeMode,
      pad));
  const auto controller = scope.shared();
  StandardDialog dialog;
  dialog.title = useLotRangeMode ? QStringLiteral("Create Lots From Range") : QStringLiteral("Create New Lot");
  dialog.body = buildLotCreateBody(controller);
  dialog.confirm = [controller]() { return controller->saveLot(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);

  if (navigateAfterCreate) {
    if (controller->rangeCreated) {
      // Opened from the lot grid, the dialog has no community page behind it.
      if (auto* page = locator().find<CommunityDetailController>(communityTag(communityId))) {
        page->navigateLotGridForCommunity();
      }
    } else if (!controller->createdLotId.isEmpty()) {
      pushRoute(QStringLiteral("/lots/detail"), controller->createdLotId);
    }
  }
  co_return controller->createdLotId;
}

}  // namespace veltrix
