/*
 * Holds the state behind a lot's page and turns its edits into queued updates. The watched lot
 * query delivers rows to onRows, mapResults overlays the outbox edits through mapRow, and the
 * result fills jobSite and the card's texts, selections and keys. Input handlers compare a new
 * value with the lot and set change marks, from which updateSaveButton decides on saving and
 * buildJobSiteUpdate picks what to send. saveJobSite shows the update at once, queues it, and puts
 * the edits back if queueing fails. Coroutines that go on using the controller after a suspension
 * check the shared alive_ flag first.
 */
#include "modules/lot_detail/lot_detail_controller.h"

#include <QDateTime>

#include <algorithm>
#include <stdexcept>

#include "core/async.h"
#include "core/disk_full.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "helpers/helpers.h"
#include "helpers/suggestion.h"
#include "model/entity_type.h"
#include "model/sync_status.h"
#include "modules/common/column_provider.h"
#include "modules/common/pending_lot_updates.h"
#include "modules/lotgrid/lot_grid_controller.h"
#include "modules/lotgrid/lot_grid_rows.h"
#include "outgoing_dispatcher/handlers.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"

namespace veltrix {

namespace {

// The two overloads let the macro in storedText treat a plain column and an optional one alike. A
// plain string always comes back as a present value, even when it is empty.
std::optional<QString> optionalText(const QString& text) { return text; }
std::optional<QString> optionalText(const std::optional<QString>& text) { return text; }

QString orEmpty(const std::optional<QString>& text) { return text.value_or(QString()); }
bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }
bool hasTrimmedText(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// The text field's member in the lot update: whether it is set, and its value.
bool queuedFlag(const JobSiteUpdate& u, LotTextField field) {
  switch (field) {
// The field list expands to one case per text field, here and in the switches below, so a field
// added to the list is handled in all of them. An update whose flag is absent counts as not
// touching the field.
#define VELTRIX_LOT_TEXT_FLAG(name, member, Member)                                                                    \
  case LotTextField::name:                                                                                             \
    return u.has##Member().value_or(false);
    VELTRIX_LOT_TEXT_FIELDS(VELTRIX_LOT_TEXT_FLAG)
#undef VELTRIX_LOT_TEXT_FLAG
  }
  return false;
}

std::optional<QString> queuedText(const JobSiteUpdate& u, LotTextField field) {
  switch (field) {
#define VELTRIX_LOT_TEXT_QUEUED(name, member, Member)                                                                  \
  case LotTextField::name:                                                                                             \
    return u.member();
    VELTRIX_LOT_TEXT_FIELDS(VELTRIX_LOT_TEXT_QUEUED)
#undef VELTRIX_LOT_TEXT_QUEUED
  }
  return std::nullopt;
}

// Sets the flag together with the value, so a null value still counts as written: queuedFlag
// answers true and the null replaces the stored text on the page.
void writeText(JobSiteUpdateBuilder& b, LotTextField field, const std::optional<QString>& value) {
  switch (field) {
#define VELTRIX_LOT_TEXT_WRITE(name, member, Member)                                                                   \
  case LotTextField::name:                                                                                             \
    b.has##Member(true).member(value);                                                                                 \
    return;
    VELTRIX_LOT_TEXT_FIELDS(VELTRIX_LOT_TEXT_WRITE)
#undef VELTRIX_LOT_TEXT_WRITE
  }
}

constexpr std::array<LotTextField, kLotTextFieldCount> kTextFields{
#define VELTRIX_LOT_TEXT_MEMBER(name, member, Member) LotTextField::name,
    VELTRIX_LOT_TEXT_FIELDS(VELTRIX_LOT_TEXT_MEMBER)
#undef VELTRIX_LOT_TEXT_MEMBER
};

// Both sides must exist to be the same row; a cleared selection therefore counts as different from
// whatever the lot has. The comparison is by content, not by pointer.
template <typename Row>
bool sameRow(const std::optional<Row>& selection, const std::shared_ptr<const Row>& shown) {
  return selection && shown && *selection == *shown;
}

template <typename Row>
std::optional<Row> rowOf(const std::shared_ptr<const Row>& shown) {
  return shown ? std::optional<Row>(*shown) : std::nullopt;
}

// The co_return makes this a coroutine, so the exception is kept in the task and rises where the
// task is awaited. saveJobSite relies on that: it calls queueUpdate outside its try block and
// awaits the result inside it.
QCoro::Task<> noOutbox() {
  throw std::logic_error("no outbox dispatcher");
  co_return;
}

}  // namespace

std::optional<QString> storedText(const db::JobSiteData& lot, LotTextField field) {
  switch (field) {
#define VELTRIX_LOT_TEXT_STORED(name, member, Member)                                                                  \
  case LotTextField::name:                                                                                             \
    return optionalText(lot.member);
    VELTRIX_LOT_TEXT_FIELDS(VELTRIX_LOT_TEXT_STORED)
#undef VELTRIX_LOT_TEXT_STORED
  }
  return std::nullopt;
}

// The flag decides, not the value: with "12 Oak" stored and a pending update that sets the address
// to null, the page shows no address. Without the flag the stored column is shown.
std::optional<QString> shownText(const db::JobSiteGridData& row, LotTextField field) {
  if (row.pendingUpdate && queuedFlag(*row.pendingUpdate, field)) return queuedText(*row.pendingUpdate, field);
  return storedText(row, field);
}

// These four fields are written by their own rules in buildJobSiteUpdate, and its general loop
// skips them.
bool isIdentifierPart(LotTextField field) {
  switch (field) {
    case LotTextField::identifier:
    case LotTextField::address:
    case LotTextField::lot:
    case LotTextField::block:
      return true;
    default:
      return false;
  }
}

IdentifierMethod shownIdentifierMethod(const db::JobSiteGridData& row) {
  return db::shownLotName(row).identifierMethod;
}

LotDetailServices LotDetailServices::fromLocator() {
  return {.db = locator().get<db::AppDb>(),
          .settings = getStorageInstance(),
          .dispatcher = &locator().get<OutgoingDispatcher>(),
          .drawer = LotGridDrawerServices::fromLocator()};
}

LotDetailController::LotDetailController(QString id, LotDetailServices services)
    : jobSiteIdExternal(std::move(id)),
      services_(services),
      drawer_(std::make_shared<LotGridDrawerController>(services_.drawer)) {}

// Running coroutines hold their own copy of this shared flag, so they can still read it after the
// controller is gone and stop before using a member.
LotDetailController::~LotDetailController() { *alive_ = false; }

// --- the lot

void LotDetailController::onInit() {
  subscription_ = services_.db.getJobSite(jobSiteIdExternal)
                      .watch([this](const std::vector<db::JobSiteGridData>& rows) { onRows(rows); },
                             [this](std::exception_ptr error) {
                               // A failed query still ends the loading state; with no lot read so
                               // far, pageState then answers missing instead of loading forever.
                               logFailure(logPages, "Lot query failed", error);
                               isLoaded.set(true);
                             });
}

void LotDetailController::onClose() { subscription_.reset(); }

LotPageState LotDetailController::pageState() const {
  if (!isLoaded.get()) return LotPageState::loading;
  return jobSite.get() ? LotPageState::shown : LotPageState::missing;
}

void LotDetailController::onRows(std::vector<db::JobSiteGridData> rows) {
  // Results are mapped one after another, in arrival order.
  if (mapping_) {
    // Replaces a result that is still waiting: if B and then C arrive while A is being mapped, B
    // is dropped and C is mapped next. The running loop in mapResults picks it up, so no second
    // one is started.
    waiting_ = std::move(rows);
    return;
  }
  waiting_ = std::move(rows);
  spawn(mapResults());
}

namespace {
// Whether a read of the lot shows what the page shows already. The lot is
// read again at every step of the outbox (its edits and refusals live
// there); a read that changes nothing must not build the page's cards anew,
// which would move the keyboard and drop an edit under way.
bool showsTheSame(const std::optional<db::JobSiteGridData>& shown, std::optional<db::JobSiteGridData> read) {
  if (!shown || !read) return shown.has_value() == read.has_value();
  // Comparing two shared pointers compares addresses, and a new read may carry equal rows in new
  // objects. Where the contents match, the read takes over the shown pointer, so that the final
  // comparison does not report a difference for the address alone.
  const auto samePointee = [](const auto& a, const auto& b) { return a == b || (a && b && *a == *b); };
  if (samePointee(shown->account, read->account)) read->account = shown->account;
  if (samePointee(shown->community, read->community)) read->community = shown->community;
  return *shown == *read;
}
}  // namespace

QCoro::Task<> LotDetailController::mapResults() {
  mapping_ = true;
  const auto alive = alive_;
  while (waiting_) {
    std::vector<db::JobSiteGridData> rows = std::move(*waiting_);
    // Emptied before the mapping suspends, so that anything found here on the next round arrived
    // in the meantime.
    waiting_.reset();
    if (rows.empty()) {
      // An empty result means that the lot's row is gone, and the page turns to its missing state.
      jobSite.set(std::nullopt);
      isLoaded.set(true);
      continue;
    }
    std::optional<db::JobSiteGridData> mapped;
    try {
      auto mapping = mapRow(std::move(rows.front()));
      mapped = co_await std::move(mapping);
    } catch (...) {
      // The controller may have been destroyed during the wait, so this check comes before any
      // member is used, the log text included. Leaving mapping_ set is fine here, as its owner no
      // longer exists.
      if (!*alive) co_return;
      // The page keeps what it showed.
      logFailure(logPages, QStringLiteral("Lot %1 could not be read").arg(jobSiteIdExternal), std::current_exception());
      isLoaded.set(true);
      continue;
    }
    if (!*alive) co_return;
    if (!isLoaded.get() || !showsTheSame(jobSite.get(), mapped)) {
      jobSite.forceSet(mapped);
      if (mapped) initJobSiteFields(*mapped);
    }
    // Comes after the lot is set: in the other order, a first read would make pageState answer
    // missing for a moment.
    isLoaded.set(true);
  }
  mapping_ = false;
}

// Completes a row in three steps: the outbox edits, the overdue state, then the builder and
// community that a queued edit names. The row is a copy held by the coroutine, so the page sees
// nothing until all the steps have succeeded.
QCoro::Task<std::optional<db::JobSiteGridData>> LotDetailController::mapRow(db::JobSiteGridData row) {
  db::AppDb& db = services_.db;
  auto readingEdits = readLotEdits(db, row.jobSiteIdExternal);
  LotEdits edits = co_await std::move(readingEdits);
  row.pendingUpdate = std::move(edits.shown);
  row.notSentEdits = std::move(edits.notSent);

  auto readingDays = db.getMinStatusOverdueDays().getSingleOrNull();
  const std::optional<std::optional<std::int64_t>> days = co_await std::move(readingDays);
  std::vector<db::JobSiteGridData> one{std::move(row)};
  // The outer optional is empty when the query has no row, the inner one when its value is null;
  // both give 0 days. A stored 3 gives 3. The helper works on a list, hence the vector of one.
  db::setJobSitesOverdueStatus(one, days && *days ? **days : 0);
  row = std::move(one.front());

  if (!row.pendingUpdate) co_return row;
  const JobSiteUpdate& u = *row.pendingUpdate;
  // A queued change of builder or community shows the new one's row; the
  // names in the card come from those rows, the market stays the stored one.
  if (u.hasAccountId().value_or(false) && u.accountId() && *u.accountId() != row.accountId) {
    const std::int64_t accountId = *u.accountId();
    auto reading = db.account().select(QStringLiteral("account_id = ?1"), {accountId}).getSingleOrNull();
    const std::optional<db::AccountData> account = co_await std::move(reading);
    // Throwing makes mapResults keep what the page showed, rather than pair the new id with the
    // old builder's name. The id and the row are replaced together for the same reason; the
    // community below follows the same rule.
    if (!account) throw std::runtime_error("queued builder " + std::to_string(accountId) + " is not stored");
    row.accountId = accountId;
    row.account = std::make_shared<const db::AccountData>(*account);
  }
  if (u.hasCommunityId().value_or(false) && u.communityId() && *u.communityId() != row.communityId) {
    const std::int64_t communityId = *u.communityId();
    auto reading = db.community().select(QStringLiteral("community_id = ?1"), {communityId}).getSingleOrNull();
    const std::optional<db::CommunityData> community = co_await std::move(reading);
    if (!community) throw std::runtime_error("queued community " + std::to_string(communityId) + " is not stored");
    row.communityId = communityId;
    row.community = std::make_shared<const db::CommunityData>(*community);
  }
  co_return row;
}

// --- the card's values

void LotDetailController::setText(LotTextField field, std::optional<QString> value, bool renew) {
  auto& slot = texts_[std::size_t(field)];
  const bool differs = slot != value;
  slot = std::move(value);
  // A field whose value did not change keeps its widget (and the focus in it).
  if (renew && differs) renewKey(field);
}

// The field's key tells the card that its widget is out of date, and the revision is the one
// observable that announces a change to any key.
void LotDetailController::renewKey(LotTextField field) {
  ++keys_[std::size_t(field)];
  keysRevision.set(keysRevision.get() + 1);
}

// Overwrites all the values, edited ones too, and leaves the keys alone; endEditing, which calls
// it, renews them itself.
void LotDetailController::resetJobSiteFields(const db::JobSiteGridData& row) {
  for (LotTextField field : kTextFields) setText(field, shownText(row, field), false);
  selectedBuilder.set(rowOf(row.account));
  selectedCommunity.set(rowOf(row.community));
  identifierMethod.set(shownIdentifierMethod(row));
}

// Takes over a fresh read without losing an edit under way. If the address is marked as changed
// while editing and a read brings a new address and a new city, the address keeps its typed text
// and the city is replaced. Outside editing every value follows the read, marked or not.
void LotDetailController::initJobSiteFields(const db::JobSiteGridData& row) {
  const bool editing = isEditing.get();
  for (LotTextField field : kTextFields) {
    if (editing && isChanged(changeOf(field))) continue;
    setText(field, shownText(row, field), true);
  }
  if (!editing || !isChanged(LotChange::builder)) selectedBuilder.set(rowOf(row.account));
  if (!editing || !isChanged(LotChange::community)) selectedCommunity.set(rowOf(row.community));
  if (!editing || !isChanged(LotChange::identifierMethod)) identifierMethod.set(shownIdentifierMethod(row));
  updateSaveButton();
}

void LotDetailController::onTextChanged(LotTextField field, const QString& text) {
  // No key is renewed here: the widget already shows this text, and making it again would take the
  // focus from the person typing.
  texts_[std::size_t(field)] = text;
  // Compared with the stored column, not with a queued value: typing the
  // stored value back leaves the field out of the next save.
  const auto& row = jobSite.get();
  // A null column compares as empty text, so clearing a field that had nothing stored does not
  // mark it as changed.
  const QString stored = row ? orEmpty(storedText(*row, field)) : QString();
  changed(changeOf(field)).set(text != stored);
  updateSaveButton();
}

void LotDetailController::onSelectedAccountChanged(std::optional<db::AccountData> account) {
  const auto& row = jobSite.get();
  // Compared with the lot's row as mapped, which already carries a queued builder. Picking that
  // same builder again therefore clears the mark.
  changed(LotChange::builder).set(!sameRow(account, row ? row->account : nullptr));
  selectedBuilder.set(std::move(account));
  updateSaveButton();
}

void LotDetailController::onSelectedCommunityChanged(std::optional<db::CommunityData> community) {
  const auto& row = jobSite.get();
  changed(LotChange::community).set(!sameRow(community, row ? row->community : nullptr));
  selectedCommunity.set(std::move(community));
  updateSaveButton();
}

void LotDetailController::onIdentifierMethodChanged(std::optional<IdentifierMethod> method) {
  const auto& row = jobSite.get();
  // A cleared method, or a lot that is not there, counts as a difference. The comparison uses the
  // row's stored method, while initJobSiteFields displays the one from shownIdentifierMethod,
  // which can differ.
  const bool differs = !row || !method || *method != row->identifierMethod;
  identifierMethod.set(method);
  changed(LotChange::identifierMethod).set(differs);
  // Choosing a different method outside editing opens the editor, since canSave stays false
  // without it.
  if (differs) isEditing.set(true);
  updateSaveButton();
}

void LotDetailController::toggleEditing() {
  // Toggling off keeps the values and marks; a save still sends them.
  isEditing.set(!isEditing.get());
  updateSaveButton();
}

// Has to run after a change to any of its inputs: the marks, the editing flag, the two selections,
// the method or the texts. The method in force decides which text is required; for lot and block
// the lot alone is enough. Blanks do not count, so a lot of "  " keeps saving off, and so does an
// undefined method.
void LotDetailController::updateSaveButton() {
  bool anyChange = false;
  for (const auto& flag : changed_) anyChange = anyChange || flag.get();
  bool identified = false;
  if (const auto method = identifierMethod.get()) {
    switch (*method) {
      case IdentifierMethod::address:
        identified = hasTrimmedText(text(LotTextField::address));
        break;
      case IdentifierMethod::lotBlock:
        identified = hasTrimmedText(text(LotTextField::lot));
        break;
      case IdentifierMethod::manual:
        identified = hasTrimmedText(text(LotTextField::identifier));
        break;
      default:
        break;
    }
  }
  canSave.set(isEditing.get() && anyChange && selectedBuilder.get() && selectedCommunity.get() && identified);
}

bool LotDetailController::editingOrNotEmpty(const std::optional<QString>& value) const {
  return isEditing.get() || hasText(value);
}

bool LotDetailController::hasAddressText() const {
  return hasText(text(LotTextField::address)) || hasText(text(LotTextField::city)) ||
         hasText(text(LotTextField::state)) || hasText(text(LotTextField::zip));
}

// --- pickers

QCoro::Task<std::vector<db::AccountData>> LotDetailController::searchAccount(QString typed) {
  // The chosen community goes into the builder query next to the typed text, and searchCommunity
  // does the same with the chosen builder. With nothing chosen, the query gets null in that place.
  const auto& community = selectedCommunity.get();
  auto query = services_.db.searchAccountForCommunity(
      community ? std::optional<std::int64_t>(community->communityId) : std::nullopt, likePattern(typed));
  auto reading = query.get();
  co_return co_await std::move(reading);
}

QCoro::Task<std::vector<db::CommunityData>> LotDetailController::searchCommunity(QString typed) {
  const auto& builder = selectedBuilder.get();
  auto query = services_.db.searchCommunityForAccount(
      builder ? std::optional<std::int64_t>(builder->accountId) : std::nullopt, likePattern(typed));
  auto reading = query.get();
  co_return co_await std::move(reading);
}

// --- saving

JobSiteUpdate LotDetailController::buildJobSiteUpdate() const {
  const auto method = identifierMethod.get();
  // Throws instead of returning an empty update; saveJobSite catches this before it has changed
  // any state.
  if (!method || *method == IdentifierMethod::undefined) throw std::invalid_argument("No identifier method");
  const IdentifierMethod m = *method;
  const bool methodChanged = isChanged(LotChange::identifierMethod);
  JobSiteUpdateBuilder b;
  b.jobSiteIdExternal(jobSiteIdExternal);
  // Tells whether the identifier must be built anew: when the method changed, or when a part that
  // the current method uses did. An identifier text marked as changed under another method does
  // not count and is not sent by itself.
  bool regenerate = m == IdentifierMethod::manual && (isChanged(LotChange::identifier) || methodChanged);
  // A switch to the address method sends the address even if its text was not touched, so the
  // update carries the part that its new identifier is built from. Under another method a changed
  // address is sent without a new identifier.
  if (isChanged(LotChange::address) || (m == IdentifierMethod::address && methodChanged)) {
    writeText(b, LotTextField::address, text(LotTextField::address));
    regenerate = regenerate || m == IdentifierMethod::address;
  }
  // Lot and block always travel together.
  if (isChanged(LotChange::lot) || isChanged(LotChange::block) || (m == IdentifierMethod::lotBlock && methodChanged)) {
    writeText(b, LotTextField::lot, text(LotTextField::lot));
    writeText(b, LotTextField::block, text(LotTextField::block));
    regenerate = regenerate || m == IdentifierMethod::lotBlock;
  }
  // Every other text field travels on its own.
  for (LotTextField field : kTextFields) {
    if (!isIdentifierPart(field) && isChanged(changeOf(field))) writeText(b, field, text(field));
  }
  if (isChanged(LotChange::builder)) {
    if (!selectedBuilder.get()) throw std::invalid_argument("No builder chosen");
    b.hasAccountId(true).accountId(selectedBuilder.get()->accountId);
  }
  if (isChanged(LotChange::community)) {
    if (!selectedCommunity.get()) throw std::invalid_argument("No community chosen");
    b.hasCommunityId(true).communityId(selectedCommunity.get()->communityId);
  }
  // The method and the identifier are sent together. With the lot and block method and a block
  // changed from 2 to 3, the update carries lot, block, method and identifier; a changed address
  // alone would carry just the address.
  if (regenerate || methodChanged) {
    const QString identifier = getIdentifierForParts(m, text(LotTextField::identifier), text(LotTextField::address),
                                                     text(LotTextField::lot), text(LotTextField::block));
    b.hasIdentifierMethod(true).identifierMethod(m);
    b.hasIdentifier(true).identifier(identifier);
  }
  return b.build();
}

namespace {
// A lot edit written after one found the disk full: the disk has room again.
QCoro::Task<> wroteLotEdit(QCoro::Task<> inserting) {
  // If the insert throws, the next line is not reached and the disk is not reported as recovered.
  co_await std::move(inserting);
  DiskFullNotices::instance().recovered(QString::fromLatin1(kLotEditDiskPlace));
}
}  // namespace

QCoro::Task<> LotDetailController::queueUpdate(const JobSiteUpdate& update) {
  if (!services_.dispatcher) return noOutbox();
  return wroteLotEdit(services_.dispatcher->insertOutgoingItem(update, update.jobSiteIdExternal(), EntityType::jobSite,
                                                               db::OutgoingType::jobSiteUpdate));
}

bool LotDetailController::isNotSent() const {
  const auto& lot = jobSite.get();
  return lot && lot->syncStatus == SyncStatus::failed;
}

QString LotDetailController::notSentReason() const {
  const auto& lot = jobSite.get();
  return lot && lot->sendRefusal ? *lot->sendRefusal : QString();
}

QCoro::Task<LotGridConfig> LotDetailController::readColumnConfig() const {
  return getMergedUserLotGridConfig(services_.db, services_.settings);
}

bool LotDetailController::hasNotSentEdits() const {
  const auto& lot = jobSite.get();
  return lot && !lot->notSentEdits.empty();
}

QString LotDetailController::notSentEditsReason() const {
  const auto& lot = jobSite.get();
  QStringList reasons;
  if (lot) {
    // Equal reasons are listed once, in the order of their first edit: three edits refused for A,
    // B and A give two lines, A and B.
    for (const auto& edit : lot->notSentEdits)
      if (!edit.reason.isEmpty() && !reasons.contains(edit.reason)) reasons << edit.reason;
  }
  return reasons.join(QLatin1Char('\n'));
}

std::optional<QString> LotDetailController::notSentReason(LotTextField field) const {
  const auto& lot = jobSite.get();
  if (!lot) return std::nullopt;
  // The latest given-up edit of the field is the one shown.
  const auto& edits = lot->notSentEdits;
  // Searches from the end of the list. No value means that the field has no refused edit, while an
  // empty string means that it has one without a reason, so callers must not treat the two alike.
  const auto it = std::find_if(edits.rbegin(), edits.rend(),
                               [field](const db::NotSentEdit& edit) { return queuedFlag(edit.update, field); });
  if (it == edits.rend()) return std::nullopt;
  return it->reason;
}

namespace {
std::vector<std::int64_t> notSentItemIds(const std::optional<db::JobSiteGridData>& lot) {
  std::vector<std::int64_t> ids;
  if (lot) {
    for (const auto& edit : lot->notSentEdits) ids.push_back(edit.itemId);
  }
  return ids;
}
}  // namespace

QCoro::Task<> LotDetailController::retryEdits() {
  // The dispatcher and the item ids are read before the wait, and nothing after it uses a member,
  // so the controller may go away meanwhile. A pass is started when at least one item was put
  // back.
  OutgoingDispatcher* dispatcher = services_.dispatcher;
  auto sending = sendNotSentAgain(services_.db, notSentItemIds(jobSite.get()));
  if (co_await std::move(sending) > 0 && dispatcher) dispatcher->startPass();
}

QCoro::Task<> LotDetailController::discardEdits() {
  auto discarding = discardNotSent(services_.db, notSentItemIds(jobSite.get()));
  co_await std::move(discarding);
}

QCoro::Task<> LotDetailController::retryCreate() {
  db::AppDb& db = services_.db;
  OutgoingDispatcher* dispatcher = services_.dispatcher;
  // Follows the same pattern as retryEdits, with the whole lot put back instead of single edits.
  // When nothing was requeued, no pass is started.
  auto requeueing = requeueGivenUpLot(db, jobSiteIdExternal);
  if (co_await std::move(requeueing) && dispatcher) dispatcher->startPass();
}

void LotDetailController::queueFailed(const QString& what, std::exception_ptr error) {
  logFailure(logPages, QStringLiteral("%1 of lot %2 could not be queued").arg(what, jobSiteIdExternal), error);
  saveError.set(DiskFullNotices::instance().tell(QString::fromLatin1(kLotEditDiskPlace), error,
                                                 QString::fromUtf8(kEditNotSavedMessage)));
  // The page already shows the update that could not be queued. Running the lot query again maps
  // the row from what the outbox really holds.
  notifyLotChanged();
}

// Announces a change to the JobSite table without writing to it: the edits live in the outbox, and
// this makes the watched lot query deliver again so that mapRow reads them.
void LotDetailController::notifyLotChanged() {
  services_.db.notifyUpdates({db::TableUpdate{QStringLiteral("JobSite"), db::UpdateKind::Update}});
}

// Copies what endEditing resets, so that restore can bring a failed save back. The lot itself is
// not part of it.
LotDetailController::EditState LotDetailController::editState() const {
  EditState state;
  state.texts = texts_;
  for (int i = 0; i < kLotChangeCount; ++i) state.changed[std::size_t(i)] = changed_[std::size_t(i)].get();
  state.builder = selectedBuilder.get();
  state.community = selectedCommunity.get();
  state.method = identifierMethod.get();
  return state;
}

void LotDetailController::restore(const EditState& state) {
  for (LotTextField field : kTextFields) {
    texts_[std::size_t(field)] = state.texts[std::size_t(field)];
    // Renewed for each field, even one whose text is the same, because the widgets made after
    // endEditing show the reset values.
    renewKey(field);
  }
  for (int i = 0; i < kLotChangeCount; ++i) changed_[std::size_t(i)].set(state.changed[std::size_t(i)]);
  selectedBuilder.set(state.builder);
  selectedCommunity.set(state.community);
  identifierMethod.set(state.method);
  isEditing.set(true);
  updateSaveButton();
}

QCoro::Task<> LotDetailController::saveJobSite() {
  std::optional<JobSiteUpdate> update;
  try {
    update = buildJobSiteUpdate();
  } catch (const std::exception& error) {
    // Nothing is queued; the card stays in editing mode.
    qCDebug(logPages) << "Lot" << jobSiteIdExternal << "not saved:" << error.what();
    co_return;
  }
  // Must be taken before endEditing, which overwrites the texts and clears the marks.
  const EditState before = editState();
  saveError.set(QString());
  // The insert reaches the database before the change notice below, so the
  // lot query that the notice runs again finds the new item.
  auto inserting = queueUpdate(*update);
  if (auto row = jobSite.get()) {
    // Put on the row before endEditing, whose reset reads the shown values: the card leaves
    // editing with the new texts instead of dropping back to the old ones until the next read.
    row->pendingUpdate = *update;
    jobSite.forceSet(std::move(row));
  }
  endEditing();
  notifyLotChanged();
  const auto alive = alive_;
  try {
    co_await std::move(inserting);
    co_return;
  } catch (...) {
    // The page is gone, so the failure is logged without a member and there is no card to restore.
    // Otherwise the error is reported first and the edits are put back after it; their marks then
    // protect them from the read that the report set off.
    if (!*alive) {
      logFailure(logPages, "Lot update of a closed page could not be queued", std::current_exception());
      co_return;
    }
    queueFailed(QStringLiteral("Update"), std::current_exception());
  }
  // The edits are not lost: the card is back in editing mode with them.
  restore(before);
}

void LotDetailController::endEditing() {
  // A lot that disappeared has nothing to reset to: editing just ends.
  if (const auto& row = jobSite.get()) resetJobSiteFields(*row);
  for (auto& flag : changed_) flag.set(false);
  // The reset above changes the texts without renewing keys, so the widgets would go on showing
  // what was typed.
  for (LotTextField field : kTextFields) renewKey(field);
  isEditing.set(false);
  updateSaveButton();
}

bool LotDetailController::submitStatusEdit(const ColumnDefinition& column, const ColumnValue& value) {
  auto row = jobSite.get();
  if (!row) return false;
  const std::optional<JobSiteUpdate> update = column.editFor(db::toLotGridRow(*row), value);
  // False means that nothing was queued: there is no lot, or the column offers no edit for this
  // value. True means that the edit was handed over; a later failure to store it arrives through
  // saveError.
  if (!update) return false;
  auto inserting = queueUpdate(*update);
  // Merged into the pending update, so that edits already waiting stay visible next to this one.
  row->mergePendingUpdate(*update);
  jobSite.forceSet(std::move(row));
  const auto alive = alive_;
  // The lambda captures nothing and takes all it needs as parameters. Parameters are kept in the
  // coroutine's frame, while captures would live in the lambda object, which is destroyed when
  // this method returns and the task may still be waiting.
  auto waiting = [](QCoro::Task<> task, std::shared_ptr<bool> alive, LotDetailController* self) -> QCoro::Task<> {
    try {
      co_await std::move(task);
    } catch (...) {
      if (*alive) self->queueFailed(QStringLiteral("Status edit"), std::current_exception());
    }
  };
  spawn(waiting(std::move(inserting), alive, this));
  return true;
}

// --- texts

QString LotDetailController::displayDateUpdated() const {
  const auto& row = jobSite.get();
  if (!row) return QStringLiteral("Last updated: N/A");
  // Converted to local time before formatting; the AP mark makes the hours run on a 12-hour clock,
  // so 14:05:09 reads 02:05:09 PM.
  const QDateTime local = row->updatedAt.toQDateTime().toLocalTime();
  return QStringLiteral("Last updated: ") + local.toString(QStringLiteral("MM-dd-yyyy hh:mm:ss AP"));
}

db::Query<db::GetJobSiteTasksForJobSiteResult> LotDetailController::getJobSiteTasks() const {
  return services_.db.getJobSiteTasksForJobSite(jobSiteIdExternal);
}

QString LotDetailController::displayTaskCompletedDate(const db::GetJobSiteTasksForJobSiteResult& task) {
  return task.taskCompletedAt ? getLocalDateString(*task.taskCompletedAt) : QStringLiteral("Pending");
}

}  // namespace veltrix
