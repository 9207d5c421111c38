#include "longest_names.h"

#include <vector>

#include "core/settings_store.h"
#include "fake_service/fake_service.h"
#include "fake_service/sample_answers.h"
#include "fake_service/sample_data.h"
#include "fake_service/sample_store.h"
#include "helpers/storage_extensions.h"
#include "helpers/task_filter_prefs.h"
#include "model/crawler_community.h"
#include "model/identifier_method.h"
#include "model/serializers.h"

namespace veltrix::test {

namespace {

using Json = sample::SampleStore::Json;

struct NamedList {
  const char* list;
  const char* nameKey;
  int limit;
};

// Every kept record's name, by the list that keeps it.
constexpr NamedList kNamedLists[] = {
    {"accounts", "account_name", kLongestName},
    {"communities", "community_name", kLongestName},
    {"community_aliases", "alias_name", kLongestName},
    {"divisions", "division_name", kLongestName},
    {"markets", "market_name", kLongestMarketName},
    {"teams", "team_name", kLongestName},
    {"account_masters", "account_master_name", kLongestName},
    {"users", "first_name", kLongestPersonName},
    {"users", "last_name", kLongestPersonName},
};

std::string longest(const Json& name, int limit) {
  return longestName(QString::fromStdString(name.get<std::string>()), limit).toStdString();
}

void lengthenKeptNames(sample::SampleStore& store) {
  for (const NamedList& named : kNamedLists) {
    const Json records = store.records(named.list);
    for (Json record : records) {
      record[named.nameKey] = longest(record.at(named.nameKey), named.limit);
      store.keep(named.list, record);
    }
  }
  Json lot = *store.find("job_sites", kLongestNamedLot);
  lot["identifier_method"] = static_cast<int>(IdentifierMethod::manual);
  lot["identifier"] = longest(lot.at("identifier"), kLongestName);
  lot["job_address"] = longest(lot.at("job_address"), kLongestName);
  store.keep("job_sites", lot);
}

// The crawler's findings as the sample's, their builders and communities
// named as long, offered in the markets as they are now named.
Json longestFindings(sample::SampleStore& store) {
  const auto market = [&store](std::int64_t id) {
    return QString::fromStdString(store.find("markets", id)->at("market_name").get<std::string>());
  };
  const struct {
    const char* builder;
    const char* community;
    std::vector<QString> markets;
    CrawlerCommunityStatus status;
  } findings[] = {
      {"Acme Homes", "Oak Ridge Estates", {market(1)}, CrawlerCommunityStatus::pending},
      {"Brightline Builders", "Cedar Park Commons", {market(1), market(2)}, CrawlerCommunityStatus::pending},
      {"Cedar Crest Homes", "Trinity Landing", {market(2)}, CrawlerCommunityStatus::pending},
      {"Dune Homes", "Sandy Hollow", {}, CrawlerCommunityStatus::ignored},
  };
  Json list = Json::array();
  std::int64_t id = 1;
  for (const auto& finding : findings) {
    CrawlerCommunityBuilder b;
    b.crawlerCommunityId(id++)
        .builderName(longestName(QString::fromUtf8(finding.builder)))
        .communityName(longestName(QString::fromUtf8(finding.community)))
        .marketChoices(wire::List<QString>(finding.markets))
        .status(finding.status);
    list.push_back(standardSerializers().toJson(sample::RecordStamp(Timestamp::utc({2024, 1, 15, 9}))(b).build()));
  }
  return list;
}

}  // namespace

QString longestName(const QString& start, int limit) {
  QString name = start;
  while (name.size() < limit) name += QStringLiteral(" Long Name");
  name.truncate(limit);
  // A typed name ends in a letter: the dialogs trim blanks.
  if (name.endsWith(QLatin1Char(' '))) name[limit - 1] = QLatin1Char('x');
  return name;
}

void giveLongestNames(FakeService& service) {
  sample::SampleStore& store = sample::SampleStore::world();
  lengthenKeptNames(store);
  const Json findings = longestFindings(store);
  service.on("GET", QStringLiteral("/crawler/community/list"),
             sample::signedIn([findings](const RecordedRequest&) { return sample::jsonAnswer(findings); }));
}

void filterTasksByLongestNames(const QString& dataFolder) {
  SettingsStore store(QStringLiteral("veltrix"), dataFolder);
  TaskFilterPrefs prefs;
  prefs.markets = {1, 2};
  prefs.builders = {100};
  StorageExtensions::writeTaskFilterPrefs(store, prefs);
  store.flush();
}

}  // namespace veltrix::test
