/*
 * Holds the rules for creating one lot or a numbered range and stores the result locally. The
 * input handlers keep the raw text and end in updateSaveButton, which enables or disables Save;
 * saveLot relies on that decision. Saving turns the input into JobSiteCreate values, and
 * doOfflineCreate writes each as a local row plus an outgoing item before it starts the
 * dispatcher. The outcome is kept in createdLotId or rangeCreated, which openCreated reads after
 * the dialog. The chosen builder's pad length decides how lot numbers are filled with zeros.
 */
#include "modules/community/lot_create_dialog_controller.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

#include "core/async.h"
#include "core/disk_full.h"
#include "core/failure_log.h"
#include "database/app_db.h"
#include "database/sqlite.h"
#include "helpers/helpers.h"
#include "model/entity_type.h"
#include "model/sync_status.h"
#include "modules/common/org_common.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"

namespace veltrix {

namespace {

constexpr int kIdLength = 21;
// SQLite's extended result code for a violated UNIQUE constraint, so it has to be compared with
// extendedCode(), not with the primary code.
constexpr int kUniqueFailed = 2067;
const QString kFailureText = QStringLiteral("Failed to create new lot.");

// A whole number: digits only.
std::optional<std::int64_t> wholeNumber(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
  // The pattern comes first because toLongLong alone would also accept a sign, as in "-5".
  if (!digits.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  // Digits alone can still overflow 64 bits; ok is false then and the text counts as no number.
  return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

// Fills with zeros on the left and never cuts: 12 at width 4 gives "0012", 12345 at width 4 stays
// "12345".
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
  // The number behind the text: "0012" gives 12, while "12A" leaves it unset.
  row.lotNumeric = create.lot() ? wholeNumber(*create.lot()) : std::nullopt;
  row.block = create.block();
  row.jobAddress = create.jobAddress();
  row.createdAt = nowUtc();
  row.updatedAt = nowUtc();
  // Starts as pending, since the matching outgoing item has yet to be sent.
  row.syncStatus = SyncStatus::pending;
  return row;
}

}  // namespace

QString newClientId() {
  static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-");
  QString id;
  id.reserve(kIdLength);
  QRandomGenerator* random = QRandomGenerator::system();
  // The alphabet has exactly 64 characters, so each is equally likely and the index cannot run
  // past the end. The bound and the alphabet must change together.
  for (int i = 0; i < kIdLength; ++i) id.append(alphabet.at(static_cast<int>(random->bounded(64u))));
  return id;
}

LotCreateDialogController::LotCreateDialogController(IdName community, std::optional<IdName> account,
                                                     std::optional<IdentifierMethod> method, bool range,
                                                     std::optional<std::int64_t> padLength, LotCreateServices services)
    : selectedAccount(std::move(account)),
      selectedCommunity(std::optional<IdName>(std::move(community))),
      identifierMethod(method),
      rangeMode(range),
      services_(services),
      padLength_(padLength) {}

int LotCreateDialogController::padWidth() const {
  // The stored length counts only while a builder is chosen. With a length of 3, lot 7 becomes
  // "007"; with none, the default of 4 makes it "0007".
  return selectedAccount.get() && padLength_ ? static_cast<int>(*padLength_) : kDefaultLotPad;
}

QCoro::Task<> LotCreateDialogController::onSelectedAccountChanged(std::optional<IdName> account) {
  // The builder shows as chosen once the lot is checked against its pad
  // length: the dialog then offers what the choice makes possible (Save) at once.
  std::optional<std::int64_t> pad;
  if (account) {
    try {
      auto reading = services_.db.getMaxLotPadLengthForAccount(account->id).getSingleOrNull();
      const auto stored = co_await std::move(reading);
      // A length can be missing in two ways, no row or a row holding null; both leave pad empty,
      // which means the default width.
      if (stored && *stored) pad = **stored;
    } catch (const std::exception& e) {
      // A failed read is only logged: the builder is still chosen, with the default width.
      logFailure(logCommunityPages, "Lot pad length could not be read", std::current_exception());
    }
  }
  // padWidth reads both the pad length and the builder, so both are set before the lot or range is
  // formatted again.
  padLength_ = pad;
  selectedAccount.set(account);
  // Sends the unchanged text through its handler again to redo the preview at the new width.
  if (lot) onLotChanged(*lot);
  if (rangeMode) validateLotRange();
  updateSaveButton();
}

void LotCreateDialogController::onSelectedCommunityChanged(std::optional<IdName> community) {
  selectedCommunity.set(std::move(community));
  updateSaveButton();
}

void LotCreateDialogController::onIdentifierMethodChanged(IdentifierMethod method) {
  // Each method's text has a member of its own and is not cleared here, so switching back finds it
  // again.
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
  // Only whole numbers get a preview: at width 4, "12" shows "Lot will be created as 0012" and
  // "12A" shows nothing.
  preview.set(wholeNumber(text) && formatted ? QStringLiteral("Lot will be created as ") + *formatted : QString());
  updateSaveButton();
}

void LotCreateDialogController::onBlockChanged(const QString& text) {
  block = text;
  updateSaveButton();
}

void LotCreateDialogController::onLotStartChanged(const QString& text) {
  lotStartText = text;
  // -1 stands for text that is no number and fails the lower bound in rangeIsValid. The text is
  // kept as well, because its length counts in rangeNumber.
  lotStart = wholeNumber(text).value_or(-1);
  validateLotRange();
}

void LotCreateDialogController::onLotEndChanged(const QString& text) {
  lotEndText = text;
  lotEnd = wholeNumber(text).value_or(-1);
  validateLotRange();
}

bool LotCreateDialogController::rangeIsValid() const {
  // The difference is one less than the number of lots: 1 to 333 gives 332 and passes, 1 to 334
  // gives 333 and fails. Both ends are known to be positive by then, so the subtraction cannot
  // overflow.
  return lotStart >= 1 && lotEnd >= 1 && lotEnd >= lotStart && lotEnd - lotStart <= kMaxRangeLots - 1;
}

QString LotCreateDialogController::rangeNumber(std::int64_t number) const {
  // One width serves the whole range, and typed leading zeros count. With a pad width of 4,
  // "00001" to "20" gives width 5, so the last lot is "00020".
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
  // The error waits until both ends are numbers, so a half-typed range is not flagged; 20 to 10
  // is. Otherwise the empty text clears an earlier message.
  state.errorText.set(bothNumbers && !rangeIsValid() ? QStringLiteral("Invalid lot range") : QString());
  updateSaveButton();
}

void LotCreateDialogController::updateSaveButton() {
  // Required in both modes: the build methods call value() on both choices, which throws when one
  // is empty.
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
      // The block is optional, so the lot alone decides.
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
    // The typed length is a lower limit for the width, so "000012" keeps all its zeros even at pad
    // width 4.
    return padded(*number, std::max(padWidth(), static_cast<int>(lot->size())));
  }
  return lot->trimmed();
}

// Throws std::invalid_argument when the current method's text or the method itself is missing;
// saveLot turns that into its general error text. Each call draws a new client id, so a repeated
// save does not reuse the previous one.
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
  // Expects a range that rangeIsValid has accepted, which limits the loop to kMaxRangeLots rounds.
  // The lots share one block and use the lotBlock method whatever identifierMethod holds.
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
  db::AppDb& db = services_.db;
  OutgoingDispatcher& dispatcher = services_.dispatcher;
  db::Batch batch;
  for (const JobSiteCreate& create : creates) {
    db.jobSite().insertIn(batch, localRow(create));
    // The outgoing item carries the same external id as the local row and goes into the same
    // batch.
    dispatcher.insertOutgoingItemBatch(create, batch, create.jobSiteIdExternal(), EntityType::jobSite,
                                       db::OutgoingType::jobSiteCreate);
  }
  auto writing = db.batch(std::move(batch));
  co_await std::move(writing);
  // Started only after the batch is written, so that the pass can find the new items. If the write
  // throws, neither this nor the result members below are reached.
  dispatcher.startPass();
  // A range of one lot, such as 5 to 5, also lands here and is then opened like a single lot.
  if (creates.size() == 1) {
    createdLotId = creates.front().jobSiteIdExternal();
  } else {
    rangeCreated = true;
  }
}

QCoro::Task<bool> LotCreateDialogController::saveLot() {
  // The Enter key calls this without going through the Save button, so the state is checked here
  // as well.
  if (!state.enable.get() || state.saving.get()) co_return false;
  SavingScope scope(state.saving);
  try {
    // Built inside the try block, so that an exception from the build methods also ends up as
    // error text.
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
    // Handlers are tried from the top, so this broad one has to stay below the specific ones.
    state.errorText.set(kFailureText);
  }
  co_return false;
}

QCoro::Task<std::vector<Suggestion>> LotCreateDialogController::searchAccount(QString text) {
  // The two searches mirror each other: this one passes the chosen community's id to its query,
  // searchCommunity the chosen builder's id, and either passes nullopt while nothing is chosen.
  const auto community = selectedCommunity.get();
  auto reading = services_.db
                     .searchAccountForCommunity(community ? std::optional<std::int64_t>(community->id) : std::nullopt,
                                                likePattern(text))
                     .get();
  const auto rows = co_await std::move(reading);
  using Row = std::decay_t<decltype(rows)>::value_type;
  co_return suggestionsOf(rows, &Row::accountName, &Row::accountId);
}

QCoro::Task<std::vector<Suggestion>> LotCreateDialogController::searchCommunity(QString text) {
  const auto account = selectedAccount.get();
  auto reading = services_.db
                     .searchCommunityForAccount(account ? std::optional<std::int64_t>(account->id) : std::nullopt,
                                                likePattern(text))
                     .get();
  const auto rows = co_await std::move(reading);
  using Row = std::decay_t<decltype(rows)>::value_type;
  co_return suggestionsOf(rows, &Row::communityName, &Row::communityId);
}

QCoro::Task<std::shared_ptr<LotCreateDialogController>> LotCreateDialogController::forCommunity(
    LotCreateServices services, std::int64_t communityId, bool rangeMode, std::function<void()> onRangeCreated) {
  db::AppDb& db = services.db;
  auto readingCommunity = db.community().select(QStringLiteral("community_id = ?1"), {communityId}).getSingle();
  const db::CommunityData community = co_await std::move(readingCommunity);
  auto readingBuilders = db.getAccountsForCommunity(communityId).get();
  const auto builders = co_await std::move(readingBuilders);
  std::optional<db::AccountData> only;
  // With no builder or several, none is preselected, and the method lookup below gets an empty
  // value.
  if (builders.size() == 1) only = builders.front();
  auto readingMethod = db.getDefaultIdentifierMethod(only);
  const IdentifierMethod method = co_await std::move(readingMethod);
  std::optional<std::int64_t> pad;
  if (only) {
    auto readingPad = db.getMaxLotPadLengthForAccount(only->accountId).getSingleOrNull();
    // Unlike in onSelectedAccountChanged, a failed read is not caught here and reaches the caller.
    if (const auto found = co_await std::move(readingPad); found && *found) pad = **found;
  }
  auto controller = std::make_shared<LotCreateDialogController>(
      IdName{community.communityId, community.communityName},
      only ? std::optional<IdName>(IdName{only->accountId, only->accountName}) : std::nullopt, method, rangeMode, pad,
      services);
  controller->onRangeCreated = std::move(onRangeCreated);
  co_return controller;
}

void LotCreateDialogController::openCreated() const {
  if (rangeCreated) {
    // Without a callback a created range opens nothing; it does not fall through to the single
    // lot's page.
    if (onRangeCreated) onRangeCreated();
  } else if (!createdLotId.isEmpty()) {
    pushRoute(QStringLiteral("/lots/detail"), createdLotId);
  }
}

}  // namespace veltrix
