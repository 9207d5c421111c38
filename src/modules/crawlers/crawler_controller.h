#pragma once
// The crawler review page's state: the pending and ignored crawler findings
// read from the service, the finding under review with the decision being
// prepared, and the sending of that decision.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/organisation_rows.h"
#include "model/crawler_community.h"

namespace veltrix {

namespace api {
class VeltrixApi;
}
namespace db {
class AppDb;
}
class NavigationController;

// The services the crawler review works with: the local database, the
// service's API and the rail that shows the findings' counts.
struct CrawlerServices {
  db::AppDb& db;
  api::VeltrixApi& api;
  NavigationController& rail;
  // The registered ones.
  static CrawlerServices fromLocator();
};

enum class CrawlerChoice { none, alias, create, ignore, remove };

struct CrawlerCommunityLists {
  std::vector<CrawlerCommunity> pending;
  std::vector<CrawlerCommunity> ignored;
  bool operator==(const CrawlerCommunityLists&) const = default;
};

struct CrawlerCommunityConfig {
  CrawlerCommunity crawlerCommunity;
  QString selectedMarket;
  std::optional<std::int64_t> existingCommunityId;
  std::optional<QString> existingCommunityName;
  QString enteredCommunity;
  CrawlerChoice selectedChoice = CrawlerChoice::none;
  bool operator==(const CrawlerCommunityConfig&) const = default;

  static CrawlerCommunityConfig fromCrawlerCommunity(const CrawlerCommunity& entry);
};

// A decision's outcome: success and the service's message ("" when none).
struct DecisionResult {
  bool success = false;
  QString message;
};
DecisionResult buildResponse(bool success, const QString& message = {});

enum class ListState { loading, failed, ready };

class CrawlerController {
 public:
  // The route's: the registered services.
  explicit CrawlerController(CrawlerServices services);

  Observable<std::optional<CrawlerCommunityConfig>> selectedCrawlerConfig;
  Observable<ListState> listState{ListState::loading};
  Observable<bool> isSubmitting{false};
  // The footer's message.
  Observable<QString> message{QString()};

  const CrawlerCommunityLists& lists() const { return lists_; }
  // The rail's counts of pending and ignored findings.
  Observable<int>* pendingCount() const;
  Observable<int>* ignoredCount() const;
  // The communities of `market` whose names match the LIKE `pattern`, from the local database.
  QCoro::Task<std::vector<db::CommunityData>> communitiesMatching(QString pattern, QString market) const;

  // Reads the lists from the service and sets the rail's counts.
  QCoro::Task<> getCrawlerCommunities();
  void fromCrawlerCommunity(const CrawlerCommunity& entry);
  void setChoice(CrawlerChoice choice);
  void setSelectedMarket(const QString& market);
  void setEnteredCommunityName(const QString& name);
  void setExistingCommunity(std::int64_t communityId, const QString& communityName);
  void resetExistingCommunity();
  void clear();
  // Whether the Submit button may be pressed.
  bool canSubmit() const;
  // Whether an option may be chosen (alias and create need a market).
  bool optionAvailable(CrawlerChoice choice) const;
  QCoro::Task<DecisionResult> submitChoice();
  // Submit: sends the decision and shows its outcome; a success clears the
  // selection and reads the lists again.
  QCoro::Task<> submit();

 private:
  template <typename Edit>
  void edit(Edit change);

  CrawlerServices services_;
  CrawlerCommunityLists lists_;
};

QCoro::Task<DecisionResult> submitCreate(CrawlerServices services, CrawlerCommunityConfig config);
QCoro::Task<DecisionResult> submitAlias(CrawlerServices services, CrawlerCommunityConfig config);
QCoro::Task<DecisionResult> submitIgnore(CrawlerServices services, CrawlerCommunityConfig config);
QCoro::Task<DecisionResult> submitDelete(CrawlerServices services, CrawlerCommunityConfig config);

// The title of the create option for a config.
QString newCommunityTitle(const CrawlerCommunityConfig& config);
// The market chip's text of an entry.
QString marketChipText(const CrawlerCommunity& entry);

}  // namespace veltrix
