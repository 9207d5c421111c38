/*
 * Reviews crawler findings: reads them from the service, holds the one under review with the
 * decision being prepared, and sends that decision. The setters replace the selected config as a
 * whole through edit, and canSubmit and optionAvailable read it to gate the controls. submit runs
 * the cycle: submitChoice picks one of four free functions by the choice, and a success clears the
 * selection and reads the lists again. Create and alias also store the answer locally and open the
 * community. The counts live in the navigation rail, not in the controller.
 */
#include "modules/crawlers/crawler_controller.h"

#include <QDebug>

#include "api/conversions.h"
#include "api/crawler_api.h"
#include "api/veltrix_api.h"
#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "core/failure_log.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "model/community_alias_result.h"
#include "model/community_create_result.h"
#include "model/success_response.h"
#include "modules/common/community_common.h"

namespace veltrix {

namespace {
const QString kFailure = QStringLiteral("Failed to update crawler community");

void openCommunity(std::int64_t communityId) {
  locator().get<NavigationService>().push(QStringLiteral("/community/detail"),
                                          QVariant::fromValue<qlonglong>(communityId));
}

// No answer becomes a failure with an empty message, which submit replaces with kFailure.
DecisionResult fromAnswer(const std::optional<SuccessResponse>& answer) {
  if (!answer) return buildResponse(false);
  return buildResponse(answer->success(), answer->message().value_or(QString()));
}
}  // namespace

// A single market choice is preselected; with none or several the market stays empty, which keeps
// alias and create unavailable until one is picked. The entered name starts as the found one. An
// already ignored finding starts on ignore, which canSubmit rejects, so another choice is needed
// before it can be sent.
CrawlerCommunityConfig CrawlerCommunityConfig::fromCrawlerCommunity(const CrawlerCommunity& entry) {
  const auto& markets = entry.marketChoices();
  return {entry,
          markets.size() == 1 ? markets[0] : QString(),
          std::nullopt,
          std::nullopt,
          entry.communityName(),
          entry.status() == CrawlerCommunityStatus::ignored ? CrawlerChoice::ignore : CrawlerChoice::none};
}

DecisionResult buildResponse(bool success, const QString& message) { return {success, message}; }

// The titles mirror what submitCreate sends: an entered name that differs from the found one adds
// the found one as an alias. Names are escaped because they are put into markup.
QString newCommunityTitle(const CrawlerCommunityConfig& config) {
  const QString& entered = config.enteredCommunity;
  const QString& found = config.crawlerCommunity.communityName();
  if (entered.isEmpty()) return QStringLiteral("Create a new community.");
  if (entered == found) return QStringLiteral("Create a new community called <b>%1</b>.").arg(entered.toHtmlEscaped());
  // Both names go through one arg call, so a "%2" inside the entered name is not taken for the
  // second placeholder.
  return QStringLiteral("Create a new community <b>%1</b> and add <b>%2</b> as an alias.")
      .arg(entered.toHtmlEscaped(), found.toHtmlEscaped());
}

QString marketChipText(const CrawlerCommunity& entry) {
  const auto& markets = entry.marketChoices();
  return markets.size() == 1 ? markets[0] : QStringLiteral("%1 Markets").arg(markets.size());
}

CrawlerServices CrawlerServices::fromLocator() {
  return {locator().get<db::AppDb>(), locator().get<api::VeltrixApi>(), locator().get<NavigationController>()};
}

CrawlerController::CrawlerController(CrawlerServices services) : services_(services) {}

// Every status but ignored counts as pending: five findings with two ignored give counts of 3 and
// 2. An answer without data empties both lists and sets the pending count to 0, yet leaves the
// ignored count as it was.
QCoro::Task<> CrawlerController::getCrawlerCommunities() {
  listState.set(ListState::loading);
  try {
    auto reading = services_.api.getCrawlerApi().crawlerCommunityList();
    const auto answer = co_await std::move(reading);
    CrawlerCommunityLists lists;
    if (answer.data) {
      for (const auto& entry : *answer.data) {
        (entry.status() == CrawlerCommunityStatus::ignored ? lists.ignored : lists.pending).push_back(entry);
      }
    }
    NavigationController& rail = services_.rail;
    rail.pendingCrawlerCount.set(static_cast<int>(lists.pending.size()));
    if (answer.data) rail.ignoredCrawlerCount.set(static_cast<int>(lists.ignored.size()));
    // lists_ is a plain member that notifies nobody, so it is replaced before the state turns
    // ready; watchers of the state then find the new lists.
    lists_ = std::move(lists);
    listState.forceSet(ListState::ready);
  } catch (const std::exception& e) {
    // lists_ and the rail's counts keep their earlier values when the read fails.
    logFailure(logCommunityPages, "Crawler communities could not be read", std::current_exception());
    listState.set(ListState::failed);
  }
}

template <typename Edit>
void CrawlerController::edit(Edit change) {
  // Works on a copy and sets it back, so watchers get the change as one new config. With no
  // finding selected the edit is dropped.
  auto config = selectedCrawlerConfig.get();
  if (!config) return;
  change(*config);
  selectedCrawlerConfig.set(std::move(config));
}

void CrawlerController::fromCrawlerCommunity(const CrawlerCommunity& entry) {
  selectedCrawlerConfig.set(CrawlerCommunityConfig::fromCrawlerCommunity(entry));
}

void CrawlerController::setChoice(CrawlerChoice choice) {
  if (!optionAvailable(choice)) return;
  edit([choice](CrawlerCommunityConfig& c) {
    // Choosing the current option again takes it back to none.
    c.selectedChoice = c.selectedChoice == choice ? CrawlerChoice::none : choice;
  });
}

void CrawlerController::setSelectedMarket(const QString& market) {
  edit([&market](CrawlerCommunityConfig& c) { c.selectedMarket = market; });
}

void CrawlerController::setEnteredCommunityName(const QString& name) {
  edit([&name](CrawlerCommunityConfig& c) { c.enteredCommunity = name; });
}

void CrawlerController::setExistingCommunity(std::int64_t communityId, const QString& communityName) {
  edit([&](CrawlerCommunityConfig& c) {
    c.existingCommunityId = communityId;
    c.existingCommunityName = communityName;
  });
}

void CrawlerController::resetExistingCommunity() {
  edit([](CrawlerCommunityConfig& c) {
    c.existingCommunityId.reset();
    c.existingCommunityName.reset();
  });
}

void CrawlerController::clear() {
  selectedCrawlerConfig.set(std::nullopt);
  message.set(QString());
}

bool CrawlerController::optionAvailable(CrawlerChoice choice) const {
  const auto& config = selectedCrawlerConfig.get();
  if (!config) return false;
  if (choice == CrawlerChoice::alias || choice == CrawlerChoice::create) return !config->selectedMarket.isEmpty();
  return true;
}

// A decision in flight blocks another. The market is not tested here: setChoice needs one for
// alias and create, and submitAlias and submitCreate refuse an empty one.
bool CrawlerController::canSubmit() const {
  const auto& config = selectedCrawlerConfig.get();
  if (!config || isSubmitting.get()) return false;
  switch (config->selectedChoice) {
    case CrawlerChoice::alias:
      return config->existingCommunityId && config->existingCommunityName;
    case CrawlerChoice::create:
      return !config->enteredCommunity.isEmpty();
    case CrawlerChoice::ignore:
      return config->crawlerCommunity.status() != CrawlerCommunityStatus::ignored;
    case CrawlerChoice::remove:
      return true;
    case CrawlerChoice::none:
      return false;
  }
  return false;
}

QCoro::Task<DecisionResult> CrawlerController::submitChoice() {
  // A copy, so edits made while the request is running do not alter what is sent.
  const auto config = selectedCrawlerConfig.get();
  if (!config) co_return buildResponse(false);
  // Clears isSubmitting on every way out, whether by an early return or an exception; left set, it
  // would keep canSubmit false.
  struct Flag {
    Observable<bool>& flag;
    explicit Flag(Observable<bool>& f) : flag(f) { flag.set(true); }
    ~Flag() { flag.set(false); }
  } flag(isSubmitting);
  QCoro::Task<DecisionResult> (*decide)(CrawlerServices, CrawlerCommunityConfig) = nullptr;
  switch (config->selectedChoice) {
    case CrawlerChoice::alias:
      decide = &submitAlias;
      break;
    case CrawlerChoice::create:
      decide = &submitCreate;
      break;
    case CrawlerChoice::ignore:
      decide = &submitIgnore;
      break;
    case CrawlerChoice::remove:
      decide = &submitDelete;
      break;
    case CrawlerChoice::none:
      co_return buildResponse(false);
  }
  auto sending = decide(services_, *config);
  co_return co_await std::move(sending);
}

QCoro::Task<> CrawlerController::submit() {
  if (!canSubmit()) co_return;
  message.set(QString());
  try {
    auto sending = submitChoice();
    const DecisionResult result = co_await std::move(sending);
    if (result.success) {
      clear();
      // getCrawlerCommunities catches its own read failures, so a failed reload shows in listState
      // and not as a failed decision.
      auto reading = getCrawlerCommunities();
      co_await std::move(reading);
      co_return;
    }
    message.set(result.message.isEmpty() ? kFailure : result.message);
  } catch (const std::exception& e) {
    logFailureUnlessRefused(logCommunityPages, "Crawler decision failed", std::current_exception());
    message.set(kFailure);
  }
}

// Points at the rail's own counter, so a change made through it shows there too, and it is valid
// only as long as the rail.
Observable<int>* CrawlerController::pendingCount() const { return &services_.rail.pendingCrawlerCount; }

Observable<int>* CrawlerController::ignoredCount() const { return &services_.rail.ignoredCrawlerCount; }

QCoro::Task<std::vector<db::CommunityData>> CrawlerController::communitiesMatching(QString pattern,
                                                                                   QString market) const {
  auto reading = services_.db.getCommunitiesForMarketName(std::move(pattern), std::move(market)).get();
  co_return co_await std::move(reading);
}

// Takes its config by value because it suspends: entry refers into that copy for the whole call.
QCoro::Task<DecisionResult> submitCreate(CrawlerServices services, CrawlerCommunityConfig config) {
  if (config.selectedMarket.isEmpty()) co_return buildResponse(false);
  const auto& entry = config.crawlerCommunity;
  // The comparison is exact. Found "Oak Hill" entered as "Oak Hills" sends "Oak Hill" as the
  // alias; an unchanged name sends none.
  const std::optional<QString> alias =
      entry.communityName() == config.enteredCommunity ? std::nullopt : std::optional<QString>(entry.communityName());
  auto sending = services.api.getCrawlerApi().crawlerCommunityNew(entry.crawlerCommunityId(), config.selectedMarket,
                                                                  entry.builderName(), config.enteredCommunity, alias);
  const auto answer = co_await std::move(sending);
  if (!answer.data) co_return buildResponse(false);
  const CommunityCreateResult& result = *answer.data;
  // A success without a community stores and opens nothing but is still reported as a success.
  if (result.success() && result.community()) {
    db::AppDb& db = services.db;
    db::Batch batch;
    db.community().insertOnConflictUpdateIn(batch, api::toCompanion(*result.community()));
    if (result.alias()) db.communityAlias().insertOnConflictUpdateIn(batch, api::toCompanion(*result.alias()));
    if (const auto links = result.communityAccounts(); links && !links->empty()) {
      std::vector<db::CommunityAccountCompanion> rows;
      for (const auto& link : *links) rows.push_back(api::toCompanion(link));
      db.communityAccount().insertAllOnConflictUpdateIn(batch, std::move(rows));
    }
    auto writing = db.batch(std::move(batch));
    co_await std::move(writing);
    openCommunity(result.community()->communityId());
  }
  co_return buildResponse(result.success(), result.message().value_or(QString()));
}

QCoro::Task<DecisionResult> submitAlias(CrawlerServices services, CrawlerCommunityConfig config) {
  // The id is dereferenced below, so a missing one ends here as a failure before anything is sent.
  if (config.selectedMarket.isEmpty() || !config.existingCommunityId) co_return buildResponse(false);
  auto sending = services.api.getCrawlerApi().crawlerCommunityAlias(config.crawlerCommunity.crawlerCommunityId(),
                                                                    *config.existingCommunityId, config.selectedMarket);
  const auto answer = co_await std::move(sending);
  if (!answer.data) co_return buildResponse(false);
  const CommunityAliasResult& result = *answer.data;
  if (result.success() && result.communityAlias()) {
    auto writing = services.db.communityAlias().insertOnConflictUpdate(api::toCompanion(*result.communityAlias()));
    co_await std::move(writing);
    openCommunity(result.communityAlias()->communityId());
  }
  co_return buildResponse(result.success(), result.message().value_or(QString()));
}

// Only the outcome is taken from the answer, so nothing is stored locally and no page opens.
QCoro::Task<DecisionResult> submitIgnore(CrawlerServices services, CrawlerCommunityConfig config) {
  auto sending = services.api.getCrawlerApi().crawlerCommunityIgnore(config.crawlerCommunity.crawlerCommunityId());
  const auto answer = co_await std::move(sending);
  co_return fromAnswer(answer.data);
}

QCoro::Task<DecisionResult> submitDelete(CrawlerServices services, CrawlerCommunityConfig config) {
  auto sending = services.api.getCrawlerApi().crawlerCommunityDelete(config.crawlerCommunity.crawlerCommunityId());
  const auto answer = co_await std::move(sending);
  co_return fromAnswer(answer.data);
}

}  // namespace veltrix
