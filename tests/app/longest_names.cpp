/*
 * Rewrites the sample world in place so that its names fill their limits. Kept records come first,
 * and the map from each old name to its new one then goes on to the service's task names and to
 * the sample renaming. The crawler findings are built last because they read market names back
 * from the store, which must already be lengthened. All lengthening goes through one filler that
 * repeats words and cuts at an exact length. The task filters are separate: they go into the
 * client's settings by id, so renaming does not touch them.
 */
#include "longest_names.h"

#include <QStringList>

#include <map>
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

// One name field of one list. A list with two such fields, like "users", takes two rows, and the
// second row reads the records as the first row stored them.
struct NamedList {
  const char* list;
  const char* nameKey;
  int limit;
  // Whether only the service names it: words, emoji and right-to-left text.
  bool service = false;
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
    {"users", "first_name", kLongestServiceName, true},
    {"users", "last_name", kLongestServiceName, true},
    {"job_site_tasks", "task_name", kLongestServiceName, true},
    {"job_site_notes", "content", kLongestServiceName, true},
};

// The longest lot's fields, as long as the lot page's fields take them.
constexpr struct {
  const char* key;
  int limit;
} kLotFields[] = {
    {"identifier", kLongestName},
    {"job_address", kLongestName},
    {"job_city", kLongestName},
    {"lot", 10},
    {"block", 10},
    {"job_number", 40},
    {"buyer_name", 48},
};

// A missing, null or non-string value comes back as an empty string, which the callers replace
// with a starting word of their own.
QString textOf(const Json& value) {
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Lengthens the kept names; the renamed ones, by their sample name.
std::map<QString, QString> lengthenKeptNames(sample::SampleStore& store) {
  // Keyed by the old name across all lists, so records that share a name share one entry and the
  // later row of kNamedLists wins.
  std::map<QString, QString> renamed;
  for (const NamedList& named : kNamedLists) {
    // A copy, so that keep() can change the list while the loop walks it.
    const Json records = store.records(named.list);
    for (Json record : records) {
      const QString was = textOf(record.value(named.nameKey, Json()));
      const QString start = was.isEmpty() ? QStringLiteral("Named") : was;
      const QString now = named.service ? longestServiceName(start, named.limit) : longestName(start, named.limit);
      renamed[was] = now;
      record[named.nameKey] = now.toStdString();
      store.keep(named.list, record);
    }
  }
  // The lot must exist in the store, as the result is dereferenced at once. It is a copy too, so
  // the changes count only once keep() runs below.
  Json lot = *store.find("job_sites", kLongestNamedLot);
  lot["identifier_method"] = static_cast<int>(IdentifierMethod::manual);
  for (const auto& field : kLotFields) {
    const QString was = textOf(lot.value(field.key, Json()));
    // An empty field starts from "9": with the limit of 10 it grows to "9 Long Name", 11 long, and
    // is cut to "9 Long Nam".
    lot[field.key] = longestName(was.isEmpty() ? QStringLiteral("9") : was, field.limit).toStdString();
  }
  store.keep("job_sites", lot);
  return renamed;
}

// The service's task names by their seed's, lengthened as it may send them.
void lengthenTaskNames(std::map<QString, QString> renamed) {
  for (const char* seed : {"Order Cabinets", "Schedule Drywall", "Order Countertops", "Book HVAC Startup",
                           "Confirm Slab Pour", "Pre-inspection Walk"}) {
    // A seed name that a kept task already put in the map gets the same value again, since both
    // fill the same start to 300.
    renamed[QString::fromUtf8(seed)] = longestServiceName(QString::fromUtf8(seed));
  }
  sample::renameSamples(renamed);
}

// The crawler's findings as the sample's, their builders and communities
// named as long, offered in the markets as they are now named.
Json longestFindings(sample::SampleStore& store) {
  // Needs a market with that id and a name in the store; at() throws when the name is absent.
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
        .builderName(longestServiceName(QString::fromUtf8(finding.builder)))
        .communityName(longestServiceName(QString::fromUtf8(finding.community)))
        .marketChoices(wire::List<QString>(finding.markets))
        .status(finding.status);
    // Goes through the model's builder and serializers, so the JSON has the model's own form. Ids
    // run from 1 in table order, and the findings share one timestamp.
    list.push_back(standardSerializers().toJson(sample::RecordStamp(Timestamp::utc({2024, 1, 15, 9}))(b).build()));
  }
  return list;
}

}  // namespace

namespace {
// Lengths are UTF-16 code units, so an emoji outside the basic plane counts as two. The limit must
// be at least 1 and the words not empty; a start longer than the limit is cut.
QString filled(const QString& start, int limit, const QStringList& words) {
  QString name = start;
  for (qsizetype next = 0; name.size() < limit; ++next) name += QLatin1Char(' ') + words[next % words.size()];
  name.truncate(limit);
  // Never half an emoji's pair of code units.
  if (name.back().isHighSurrogate()) name.back() = QLatin1Char('x');
  // A typed name ends in a letter: the dialogs trim blanks.
  if (name.endsWith(QLatin1Char(' '))) name.back() = QLatin1Char('x');
  // The last unit is replaced rather than removed, so the length stays exactly the limit.
  return name;
}
}  // namespace

QString longestName(const QString& start, int limit) { return filled(start, limit, {QStringLiteral("Long Name")}); }

QString longestServiceName(const QString& start, int limit) {
  // One round of the five words adds 43 units with their blanks. "Order Cabinets" (14) reaches 272
  // after six rounds and 296 after three more words, then ends in " Wid" at 300.
  return filled(start, limit,
                {QStringLiteral("Long Name"), QStringLiteral("\U0001F3D7\uFE0F\U0001F3E1"),
                 QStringLiteral("\u05E9\u05DD \u05D0\u05E8\u05D5\u05DA"), QStringLiteral("Wide Name"),
                 QStringLiteral("\u0627\u0633\u0645 \u0637\u0648\u064A\u0644")});
}

void giveLongestNames(FakeService& service) {
  sample::SampleStore& store = sample::SampleStore::world();
  lengthenTaskNames(lengthenKeptNames(store));
  const Json findings = longestFindings(store);
  // The handler holds its own copy of the findings, so later changes to the store do not alter
  // this answer.
  service.on("GET", QStringLiteral("/crawler/community/list"),
             sample::signedIn([findings](const RecordedRequest&) { return sample::jsonAnswer(findings); }));
}

void filterTasksByLongestNames(const QString& dataFolder) {
  SettingsStore store(QStringLiteral("veltrix"), dataFolder);
  TaskFilterPrefs prefs;
  prefs.markets = {1, 2};
  prefs.builders = {100};
  StorageExtensions::writeTaskFilterPrefs(store, prefs);
  // Written out here, so that a client opened on the folder afterwards finds the filters.
  store.flush();
}

}  // namespace veltrix::test
