#include "modules/lotgrid/lot_grid_controller.h"

#include <QPointer>
#include <QTimer>

#include "api/conversions.h"
#include "controllers/auth_service.h"
#include "controllers/background.h"
#include "controllers/local_state.h"
#include "controllers/navigation_service.h"
#include "core/clock.h"
#include "core/disk_full.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "database/taking_watch.h"
#include "helpers/storage_extensions.h"
#include "modules/common/column_provider.h"
#include "modules/common/pending_lot_updates.h"
#include "modules/community/lot_create_dialog_controller.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"

namespace veltrix {

namespace {

constexpr std::int64_t kNoUser = -1;
constexpr double kScrollMargin = 80;
constexpr int kScrollRequestLifeMs = 1000;
// Where the route entry keeps the scroll offset between visits.
const QString kOffsetState = QStringLiteral("initialVerticalOffset");

// Lots read first, before the whole result: some screens' worth.
constexpr std::int64_t kFirstLots = 100;
// A result this small is mapped on the UI thread at once: the round trip to
// the thread pool would cost a turn of the event loop, and the first page
// shows its first lots in the frame that shows it only when no turn is left.
constexpr std::size_t kRowsMappedAtOnce = 1000;

// The lots, the empty-community read and the cut-off of a lot-grid query.
struct QueryChoice {
  db::LotScope scope;
  db::Query<db::EmptyCommunity> empties;
  std::optional<Timestamp> cutoff;
};

QueryChoice chooseQuery(const db::AppDb& db, const LotGridQuery& query, std::optional<Timestamp> cutoff) {
  using Kind = db::LotScope::Kind;
  if (const auto* user = std::get_if<UserLotGridQuery>(&query)) {
    return {{Kind::user, user->userId}, db.getEmptyCommunitiesForUser(user->userId), cutoff};
  }
  if (const auto* account = std::get_if<AccountLotGridQuery>(&query)) {
    return {{Kind::account, account->accountId}, db.getEmptyCommunitiesForAccount(account->accountId), cutoff};
  }
  if (const auto* community = std::get_if<CommunityLotGridQuery>(&query)) {
    return {{Kind::community, community->communityId}, db.getEmptyCommunityForId(community->communityId), cutoff};
  }
  return {{Kind::user, kNoUser}, db.getEmptyCommunitiesForUser(kNoUser), std::nullopt};
}

}  // namespace

LotGridServices LotGridServices::fromLocator() {
  return {.db = locator().get<db::AppDb>(),
          .store = getStorageInstance(),
          .state = locator().get<LocalState>(),
          .auth = &locator().get<AuthService>(),
          .dispatcher = &locator().get<OutgoingDispatcher>(),
          .drawer = LotGridDrawerServices::fromLocator()};
}

LotGridController::LotGridController(LotGridServices services, double initialOffset, QObject* parent)
    : QObject(parent),
      initialVerticalOffset(initialOffset),
      lastVerticalOffset(initialOffset),
      services_(services),
      drawer_(std::make_shared<LotGridDrawerController>(
          services_.drawer.notes ? services_.drawer : LotGridDrawerServices::ofPage(services_.db, services_.state))) {
  if (std::holds_alternative<NullLotGridQuery>(services_.state.lotGridQuery.get())) {
    services_.state.resetLotGridQuery();
  }
  // The first lots are read while the page is still being built, so they
  // come sooner; the page's own start finds them under way.
  startLotStream();
  spawn(loadUserList());
  notSentWatch_ = services_.db.getNotSentOutgoingItems().watch(
      [this](const std::vector<db::NotSentItem>& items) { onNotSent(items); },
      [](std::exception_ptr error) { logFailure(logPages, "Given-up edits unreadable", error); });
}

void LotGridController::onNotSent(const std::vector<db::NotSentItem>& items) {
  // The first answer comes with the rows' own side reads.
  const bool first = !lastNotSent_;
  if (!first && *lastNotSent_ == items) return;
  lastNotSent_ = items;
  if (!first) spawn(relayEdits(items));
}

QCoro::Task<> LotGridController::relayEdits(std::vector<db::NotSentItem> items) {
  const auto alive = alive_;
  const auto rows = groups_->rows;
  auto reading = services_.db.getPendingOutgoingItems().get();
  const std::vector<db::PendingOutgoingItem> pending = co_await std::move(reading);
  if (!*alive || rows != groups_->rows) co_return;
  const auto queued = mergePendingItems(pending);
  const auto notSent = notSentEditsByLot(items);
  for (std::size_t i = 0; i < rows->size(); ++i) {
    db::LotGridRow& row = (*rows)[i];
    const auto givenUp = notSent.find(row.jobSiteIdExternal);
    if (!row.notSentEdits && givenUp == notSent.end()) continue;
    const auto waiting = queued.find(row.jobSiteIdExternal);
    const db::LotGridRow before = row;
    setLotEdits(row, layEdits(givenUp == notSent.end() ? std::vector<db::NotSentEdit>() : givenUp->second,
                              waiting == queued.end() ? std::nullopt : std::optional(waiting->second)));
    if (!(row == before)) Q_EMIT lotChanged(std::uint32_t(i));
  }
}

LotGridController::LotGridController(LeRouteState& entry)
    : LotGridController(LotGridServices::fromLocator(), entry.state.value(kOffsetState, 0.0).toDouble()) {}

LotGridController::~LotGridController() {
  *alive_ = false;
  // The last lots shown, and the rows of a result still waiting, go off the
  // UI thread (its side reads are coroutines of this thread: they end here).
  releaseInBackground(std::move(groups_));
  if (waiting_) releaseValueInBackground(std::move(waiting_->rows));
}

void LotGridController::openLot(const QString& lotId) const {
  locator().get<NavigationService>().push(QStringLiteral("/lots/detail"), lotId);
}

void LotGridController::openCommunity(std::int64_t communityId) const {
  locator().get<NavigationService>().push(QStringLiteral("/community/detail"),
                                          QVariant::fromValue(qint64(communityId)));
}

QCoro::Task<std::shared_ptr<LotCreateDialogController>> LotGridController::lotCreateDialog(std::int64_t communityId,
                                                                                           bool rangeMode) const {
  if (!services_.dispatcher) throw std::logic_error("no outbox dispatcher");
  return LotCreateDialogController::forCommunity({services_.db, *services_.dispatcher}, communityId, rangeMode);
}

void LotGridController::fitIdentifierWidth(bool phone) {
  if (identifierWidthFitted_) return;
  identifierWidthFitted_ = true;
  if (phone) identifierWidth.set(kPhoneIdentifierWidth);
}

void LotGridController::leave(LeRouteState& entry) const { entry.state.insert(kOffsetState, lastVerticalOffset); }

void LotGridController::startLotStream() {
  const StreamSource source{services_.state.lotGridQuery.get(), services_.state.showCompleted.get()};
  // A stream of the same lots that has shown nothing yet is kept: its
  // result still comes (the page's first start, after its controller's).
  if (status_ == LotGridStatus::loading && source == streamSource_) return;
  streamSource_ = source;
  const std::uint64_t generation = ++generation_;
  status_ = LotGridStatus::loading;
  complete_ = false;
  waiting_.reset();
  subscription_ = {};
  // One cut-off for the first lots and the whole result, so they agree.
  streamCutoff_ = completedCutoff(services_.state.showCompleted.get(), utcNow());
  spawn(readFirstLots(generation));
}

// The lots of the communities that come first are read and shown before the
// whole result is asked for: asked at once, its long read would hold up the
// small reads that map the first ones.
QCoro::Task<> LotGridController::readFirstLots(std::uint64_t generation) {
  const auto alive = alive_;
  const QueryChoice choice = chooseQuery(services_.db, services_.state.lotGridQuery.get(), streamCutoff_);
  // Asked behind the first lots, so they are there when the lots come.
  SideReads sideReads = startSideReads();
  std::vector<db::LotGridRow> rows;
  try {
    auto picker = [](const db::CommunityLots& communities) { return firstCommunityNames(communities, kFirstLots); };
    auto reading = services_.db.getFirstLots(choice.scope, choice.cutoff, picker).get();
    rows = co_await std::move(reading);
  } catch (...) {
    // The whole result follows; its own failure is shown.
    logFailure(logPages, "First lots could not be read", std::current_exception());
  }
  if (!*alive || generation != generation_) co_return;
  if (rows.empty()) {
    watchAllLots(generation);
  } else {
    onRows(generation, std::move(rows), false, std::move(sideReads));
  }
}

void LotGridController::watchAllLots(std::uint64_t generation) {
  const QueryChoice choice = chooseQuery(services_.db, services_.state.lotGridQuery.get(), streamCutoff_);
  // The rows are taken, not copied: a whole result is a hundred thousand lots.
  subscription_ = db::watchTaking<db::LotGridRow>(
      services_.db, services_.db.getLots(choice.scope, choice.cutoff),
      [this, generation](std::vector<db::LotGridRow> rows) { onRows(generation, std::move(rows), true); },
      [this, generation](std::exception_ptr error) { onError(generation, error); });
}

void LotGridController::onRows(std::uint64_t generation, std::vector<db::LotGridRow> rows, bool complete,
                               std::optional<SideReads> sideReads) {
  if (generation != generation_) return;
  // Results are mapped one after another; a result that arrives meanwhile
  // waits, and a newer one replaces it.
  waiting_ = Result{generation, std::move(rows), complete, std::move(sideReads)};
  if (!mapping_) spawn(mapResults());
}

void LotGridController::onError(std::uint64_t generation, std::exception_ptr error) {
  if (generation != generation_) return;
  logFailure(logPages, "Lot query failed", error);
  status_ = LotGridStatus::error;
  Q_EMIT groupsChanged();
}

QCoro::Task<> LotGridController::mapResults() {
  mapping_ = true;
  const auto alive = alive_;
  while (waiting_) {
    Result result = std::move(*waiting_);
    waiting_.reset();
    try {
      SideReads reads = result.sideReads ? std::move(*result.sideReads) : startSideReads();
      auto mapping = mapResult(std::move(result.rows), result.complete, std::move(reads));
      SharedLotGridGroups mapped = co_await std::move(mapping);
      if (!*alive) co_return;
      // A result of an earlier query is dropped; the current one may be waiting.
      if (result.generation != generation_) continue;
      // The groups shown so far may hold the last reference to a whole result.
      releaseInBackground(std::exchange(groups_, std::move(mapped)));
      status_ = LotGridStatus::data;
      complete_ = result.complete;
    } catch (...) {
      if (!*alive) co_return;
      if (result.generation != generation_) continue;
      logFailure(logPages, "Lot grid result could not be mapped", std::current_exception());
      status_ = LotGridStatus::error;
    }
    Q_EMIT groupsChanged();
    if (!result.complete) watchAllLots(result.generation);
  }
  mapping_ = false;
}

// The reads go to the database together: one after another, each would
// wait for the UI thread, busy drawing the first page, to send the next.
LotGridController::SideReads LotGridController::startSideReads() {
  SideReads reads{.pending = services_.db.getPendingOutgoingItems().get(),
                  .empties = chooseQuery(services_.db, services_.state.lotGridQuery.get(), std::nullopt).empties.get(),
                  .notSent = services_.db.getNotSentOutgoingItems().get()};
  if (!columnConfig_) reads.config = getMergedUserLotGridConfig(services_.db, services_.store);
  if (!statusOverdueDays_) reads.overdueDays = services_.db.getMinStatusOverdueDays().getSingleOrNull();
  return reads;
}

QCoro::Task<SharedLotGridGroups> LotGridController::mapResult(std::vector<db::LotGridRow> rows, bool complete,
                                                              SideReads reads) {
  const auto alive = alive_;
  // Both are kept for the controller's life, but only once lots were read:
  // a grid opened before the first sync would otherwise keep the empty
  // database's answers.
  std::optional<LotGridConfig> config = columnConfig_;
  if (reads.config) {
    config = co_await std::move(*reads.config);
    if (!*alive) co_return std::make_shared<const LotGridGroups>();
    if (!rows.empty()) columnConfig_ = config;
  }
  std::optional<std::int64_t> overdueDays = statusOverdueDays_;
  if (reads.overdueDays) {
    const std::optional<std::optional<std::int64_t>> days = co_await std::move(*reads.overdueDays);
    if (!*alive) co_return std::make_shared<const LotGridGroups>();
    overdueDays = days && *days ? **days : 0;
    if (!rows.empty()) statusOverdueDays_ = overdueDays;
  }
  lastConfig_ = *config;
  std::vector<db::PendingOutgoingItem> pending = co_await std::move(reads.pending);
  if (!*alive) co_return std::make_shared<const LotGridGroups>();
  std::vector<db::EmptyCommunity> empties = co_await std::move(reads.empties);
  if (!*alive) co_return std::make_shared<const LotGridGroups>();
  std::vector<db::NotSentItem> notSent = co_await std::move(reads.notSent);
  if (!*alive) co_return std::make_shared<const LotGridGroups>();
  // Ordering, marking, grouping and laying out a whole result takes long: a
  // large one is mapped on the thread pool, over the rows moved there.
  auto input =
      std::make_shared<MapInput>(MapInput{std::move(rows), std::move(pending), std::move(empties), std::move(notSent)});
  std::function<SharedLotGridGroups()> work = [input, days = *overdueDays, complete] {
    auto& lots = input->rows;
    sortLots(lots);
    db::setJobSitesOverdueStatus(lots, days);
    applyPendingUpdates(lots, mergePendingItems(input->pending), notSentEditsByLot(input->notSent));
    // The first lots end at their last community: later empty ones come with the whole result.
    if (!complete && !lots.empty()) keepEmptiesUpTo(input->empties, lots.back().communityName);
    LotGridGroups groups = LotGridGroups::fromJobsAndCommunities(std::move(lots), input->empties);
    for (const auto& item : input->notSent) {
      if (item.outgoingType == db::OutgoingType::jobSiteCreate && item.entityId && item.reason)
        groups.sendRefusals.insert(*item.entityId, *item.reason);
    }
    return std::make_shared<const LotGridGroups>(std::move(groups));
  };
  if (input->rows.size() <= kRowsMappedAtOnce) co_return work();
  auto mapping = computeInBackground(std::move(work));
  co_return co_await std::move(mapping);
}

std::vector<const ColumnDefinition*> LotGridController::getDataColumns() const {
  std::vector<const ColumnDefinition*> columns;
  if (!lastConfig_) return columns;
  for (const auto& c : lastConfig_->columns()) {
    if (!c.isEnabled().value_or(true) || !c.isVisible().value_or(true)) continue;
    if (const ColumnDefinition* d = columnDefinition(c.key()); d && d->kind != ColumnKind::identifier) {
      columns.push_back(d);
    }
  }
  return columns;
}

double LotGridController::getDataColumnsWidth() const {
  double width = 0;
  for (const auto* c : getDataColumns()) width += c->cellWidth;
  return width;
}

QCoro::Task<> LotGridController::loadUserList() {
  if (!services_.auth) co_return;
  const std::optional<User> user = services_.auth->user.get();
  if (!user) co_return;
  const auto alive = alive_;
  std::vector<db::UserDataForLotFilter> users;
  try {
    auto reading = services_.db.getUsersAssignedForAssignedMarkets(user->userId()).get();
    users = co_await std::move(reading);
  } catch (...) {
    logFailure(logPages, "User filter list could not be read", std::current_exception());
    co_return;
  }
  if (!*alive) co_return;
  if (users.empty()) {
    try {
      if (auto stored = StorageExtensions::readUser(services_.store, SettingsKeys::kUser)) {
        users.push_back({stored->userId(), api::fullName(*stored)});
      }
    } catch (const std::exception&) {
      logFailure(logPages, "Stored user unreadable", std::current_exception());
    }
  }
  userList_.insert(userList_.end(), users.begin(), users.end());
  Q_EMIT userListChanged();
}

std::optional<double> LotGridController::scrollTargetOffset() const {
  if (!scrollToJobSiteId) return std::nullopt;
  const auto it = groups_->jobOffsets.constFind(*scrollToJobSiteId);
  if (it == groups_->jobOffsets.constEnd()) return std::nullopt;
  return std::max(0.0, *it - kScrollMargin);
}

void LotGridController::requestScrollTo(const QString& jobSiteIdExternal) {
  if (jobSiteIdExternal.isEmpty()) {
    scrollToJobSiteId.reset();
    return;
  }
  scrollToJobSiteId = jobSiteIdExternal;
  if (status_ == LotGridStatus::data && groups_->jobOffsets.contains(jobSiteIdExternal)) Q_EMIT scrollRequested();
}

void LotGridController::clearScrollRequestLater() {
  QTimer::singleShot(kScrollRequestLifeMs, this, [this] { scrollToJobSiteId.reset(); });
}

bool LotGridController::submitEdit(std::uint32_t lotIndex, const ColumnDefinition& column, const ColumnValue& value) {
  auto& rows = *groups_->rows;
  if (lotIndex >= rows.size()) return false;
  db::LotGridRow& row = rows[lotIndex];
  const std::optional<JobSiteUpdate> update = column.editFor(row, value);
  if (!update) return false;
  row.mergePendingUpdate(*update);
  // The new value takes the place of a given-up one, as in the outbox.
  if (row.notSentEdits) setLotEdits(row, layEdits(withoutFieldsOf(*row.notSentEdits, *update), *row.pendingUpdate));
  Q_EMIT lotChanged(lotIndex);
  spawn(queueEdit(*update, lotIndex));
  return true;
}

QCoro::Task<> LotGridController::queueEdit(JobSiteUpdate update, std::uint32_t lotIndex) {
  const auto alive = alive_;
  const auto rows = groups_->rows;
  const QString lotId = update.jobSiteIdExternal();
  std::exception_ptr failure;
  try {
    if (!services_.dispatcher) throw std::logic_error("no outbox dispatcher");
    auto inserting =
        services_.dispatcher->insertOutgoingItem(update, lotId, EntityType::jobSite, db::OutgoingType::jobSiteUpdate);
    co_await std::move(inserting);
    DiskFullNotices::instance().recovered(QString::fromLatin1(kLotEditDiskPlace));
    co_return;
  } catch (...) {
    failure = std::current_exception();
    logFailure(logPages, QStringLiteral("Lot update of %1 could not be queued").arg(lotId), failure);
  }
  if (!*alive) co_return;
  // The row shows what the outbox holds again: the failed edit is dropped.
  if (rows == groups_->rows && lotIndex < rows->size()) {
    auto reading = readLotEdits(services_.db, lotId);
    LotEdits edits;
    try {
      edits = co_await std::move(reading);
    } catch (...) {
      logFailure(logPages, QStringLiteral("Queued updates of %1 unreadable").arg(lotId), std::current_exception());
    }
    if (!*alive) co_return;
    if (rows == groups_->rows) {
      setLotEdits((*rows)[lotIndex], std::move(edits));
      Q_EMIT lotChanged(lotIndex);
    }
  }
  Q_EMIT editFailed(DiskFullNotices::instance().tell(QString::fromLatin1(kLotEditDiskPlace), failure,
                                                     QString::fromUtf8(kEditNotSavedMessage)));
}

}  // namespace veltrix
