// The tasks and task triggers of the sample world: open tasks on the sample
// lots (some completed today, some long ago), the service's task names and
// the central division's triggers, with the answers of the task completion
// and trigger endpoints. Ids 25000-25999.

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>

#include "fake_service/fake_service.h"
#include "fake_service/sample_data.h"
#include "model/job_site.h"
#include "model/job_site_task.h"
#include "model/job_site_task_name.h"
#include "model/job_site_task_trigger.h"
#include "model/serializers.h"
#include "model/sync_results.h"

namespace veltrix::sample {
namespace {

using Json = nlohmann::json;
using test::FakeResponse;
using test::RecordedRequest;

// Each kind has its own id range: tasks count up from 25000, seeded triggers start at 25800,
// triggers added through the endpoint at 25850, and names at 25900.
constexpr std::int64_t kFirstTaskId = 25000;
constexpr std::int64_t kFirstNameId = 25900;
constexpr std::int64_t kFirstTriggerId = 25800;
constexpr std::int64_t kSampleDivision = 1;
// Fixed, so audit fields that carry it are the same in each run, unlike the dates daysAgo makes.
const Timestamp kStamp = Timestamp::parse("2024-01-15T09:00:00Z");

struct NameSeed {
  const char* name;
  StageType stage;
};
// The position is part of the identity: a name's id is kFirstNameId plus its index, so "Book HVAC
// Startup" is 25903. Reordering the rows changes the ids and what the index arguments in
// sampleTriggers refer to.
const NameSeed kNames[] = {
    {"Order Cabinets", StageType::framing},       {"Schedule Drywall", StageType::mechanical},
    {"Order Countertops", StageType::drywall},    {"Book HVAC Startup", StageType::hvac},
    {"Confirm Slab Pour", StageType::foundation}, {"Pre-inspection Walk", StageType::preinspection},
};

// Counts back from the current clock and takes fractions: 1.0 / 48 is thirty minutes, 0 is now.
Timestamp daysAgo(double days) {
  return Timestamp::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() - qint64(days * 86400000.0));
}

template <typename Builder>
Builder& audited(Builder& b) {
  b.createdAt(kStamp).createdBy(1).updatedAt(kStamp).updatedBy(1);
  return b;
}

// The stand-in's own copy, changed by the endpoints.
struct TaskWorld {
  // Held by whatever reads or changes tasks or triggers. It is not recursive, so code that holds
  // it must not call addTaskSamples or renameTaskSamples.
  std::mutex lock;
  // Ordered by id, which also gives the synced task list its order.
  std::map<std::int64_t, JobSiteTask> tasks;
  std::vector<JobSiteTaskTrigger> triggers;
  // Not reset when the samples are filled again, so an added trigger's id is not handed out twice
  // in one process.
  std::int64_t nextTriggerId = kFirstTriggerId + 50;
};

// Built on the first call; the language makes that initialization safe between threads. The
// contents still need the lock.
TaskWorld& world() {
  static TaskWorld w;
  return w;
}

// Built from the seeds on each call, so servedName is applied at the time of the request and no
// lock is needed.
std::vector<JobSiteTaskName> taskNames() {
  std::vector<JobSiteTaskName> names;
  std::int64_t id = kFirstNameId;
  for (const NameSeed& seed : kNames) {
    JobSiteTaskNameBuilder b;
    b.jobSiteTaskNameId(id++).taskName(servedName(QString::fromUtf8(seed.name)));
    names.push_back(b.build());
  }
  return names;
}

// The index picks name id, task name and stage together from one seed row. It is not checked here,
// so callers must pass a valid one; triggerFromBody tests the range first.
JobSiteTaskTrigger trigger(std::int64_t id, std::int64_t nameIndex, std::optional<std::int64_t> market,
                           std::optional<std::int64_t> account, bool skip, std::int64_t value) {
  const NameSeed& seed = kNames[nameIndex];
  JobSiteTaskTriggerBuilder b;
  b.jobSiteTaskTriggerId(id)
      .divisionId(kSampleDivision)
      .productType(ProductType::none)
      .shouldSkipTask(skip)
      .stageType(seed.stage)
      .stageValue(value)
      .jobSiteTaskNameId(kFirstNameId + nameIndex)
      .taskName(servedName(QString::fromUtf8(seed.name)));
  // Market 1 is written as Austin and any other id as Dallas; without a market both the id and the
  // name stay unset.
  if (market)
    b.marketId(*market).marketName(servedName(*market == 1 ? QStringLiteral("Austin") : QStringLiteral("Dallas")));
  if (account) b.accountId(*account).accountName(servedName(QStringLiteral("Acme Homes")));
  return audited(b).build();
}

// Covers triggers for the whole division, for one market, and for one account in a market. The
// third repeats the first one's task name, but for market 1 and account 100 with the skip flag
// set.
std::vector<JobSiteTaskTrigger> sampleTriggers() {
  return {
      trigger(kFirstTriggerId, 0, std::nullopt, std::nullopt, false, 4),
      trigger(kFirstTriggerId + 1, 1, 1, std::nullopt, false, 3),
      trigger(kFirstTriggerId + 2, 0, 1, 100, true, 0),
      trigger(kFirstTriggerId + 3, 3, std::nullopt, std::nullopt, false, 1),
      trigger(kFirstTriggerId + 4, 2, 2, std::nullopt, false, 4),
  };
}

FakeResponse jsonAnswer(const Json& body) { return FakeResponse::json(QByteArray::fromStdString(body.dump())); }

template <typename T>
Json wireJson(const T& value) {
  return standardSerializers().toJson(value);
}

// The caller names the field that holds the record, so the task and trigger endpoints share one
// success envelope.
Json outcome(const char* key, const Json& record) {
  Json body;
  body["success"] = true;
  body["message"] = "";
  body[key] = record;
  return body;
}

// Builds a trigger from a request body under the id the caller chose. The division is
// kSampleDivision whatever the body says; nullopt means the body is no JSON object or names an
// unknown task.
std::optional<JobSiteTaskTrigger> triggerFromBody(const RecordedRequest& request, std::int64_t id) {
  // With exceptions switched off, broken JSON gives a discarded value, which the object test below
  // refuses.
  Json sent = Json::parse(request.body.toStdString(), nullptr, false);
  if (!sent.is_object()) return std::nullopt;
  const std::int64_t nameId = sent.value("job_site_task_name_id", std::int64_t(0));
  // Turns the name id back into a seed index: 25903 gives 3. A missing id reads as 0, gives a
  // negative index and is refused.
  const std::int64_t index = nameId - kFirstNameId;
  if (index < 0 || index >= std::int64_t(std::size(kNames))) return std::nullopt;
  std::optional<std::int64_t> market, account;
  // A missing or null market or account stays unset, which makes the trigger apply without that
  // restriction.
  if (sent.contains("market_id") && sent["market_id"].is_number()) market = sent["market_id"].get<std::int64_t>();
  if (sent.contains("account_id") && sent["account_id"].is_number()) account = sent["account_id"].get<std::int64_t>();
  JobSiteTaskTrigger made = trigger(id, index, market, account, sent.value("should_skip_task", false),
                                    sent.value("stage_value", std::int64_t(0)));
  JobSiteTaskTriggerBuilder b = made.toBuilder();
  // trigger() filled in the stage of the seed row; the stage that was sent replaces it, or code 0
  // when none was sent.
  b.stageType(StageType(int(sent.value("stage_type", std::int64_t(0)))));
  return b.build();
}

}  // namespace

// Starts the task world afresh from the given lots and puts the same tasks into the sync results.
// Earlier completions and trigger changes are dropped.
void addTaskSamples(SyncResultsBuilder& results, const std::vector<JobSite>& lots) {
  TaskWorld& w = world();
  std::lock_guard guard(w.lock);
  w.tasks.clear();
  std::int64_t id = kFirstTaskId;
  // Takes every second lot and starts no further lot once the ids reach 25700, which keeps tasks
  // below the trigger ids.
  for (std::size_t i = 0; i < lots.size() && id < kFirstTaskId + 700; i += 2) {
    const JobSite& lot = lots[i];
    // One or two tasks per lot; a few completed today, a few long ago (never listed).
    for (std::size_t n = 0; n < 1 + (i / 2) % 2; ++n) {
      // Walks the names in a ring. Lot 0 gets one task, name 0; lot 2 gets two, names 1 and 2; lot
      // 10 gets names 5 and 0.
      const NameSeed& seed = kNames[(i / 2 + n) % std::size(kNames)];
      JobSiteTaskBuilder b;
      b.jobSiteTaskId(id)
          .divisionId(kSampleDivision)
          .jobSiteId(lot.jobSiteId())
          .stageType(seed.stage)
          .taskName(QString::fromUtf8(seed.name))
          .jobSiteIdExternal(lot.jobSiteIdExternal());
      // Written out instead of using audited(), because the creation date varies: i is even, so it
      // lies 3 to 21 days back.
      b.createdAt(daysAgo(3 + double(i % 20))).createdBy(1).updatedAt(kStamp).updatedBy(1);
      // The remainder spreads completed tasks evenly: 25000 leaves 3 and was completed half an
      // hour ago, 25002 leaves 5 and was completed twenty days ago.
      if (id % 7 == 3) b.taskCompletedAt(daysAgo(1.0 / 48)).taskCompletedBy(1);
      if (id % 7 == 5) b.taskCompletedAt(daysAgo(20)).taskCompletedBy(1);
      w.tasks.emplace(id, b.build());
      ++id;
    }
  }
  std::vector<JobSiteTask> tasks;
  for (const auto& [taskId, task] : w.tasks) tasks.push_back(task);
  results.jobSiteTasks(wire::List<JobSiteTask>(tasks));
  w.triggers = sampleTriggers();
}

// Passes the task names through servedName in place, so completions survive. Triggers are rebuilt
// from the seeds, which apply servedName themselves; changes made through the endpoints are lost.
void renameTaskSamples() {
  TaskWorld& w = world();
  std::lock_guard guard(w.lock);
  for (auto& [id, task] : w.tasks) task = task.toBuilder().taskName(servedName(task.taskName())).build();
  w.triggers = sampleTriggers();
}

// Registers the handlers, each wrapped by signedIn. They capture nothing and reach the shared
// state through world(), so they see what earlier requests changed.
void serveTaskSample(test::FakeService& service, const SignedInGuard& signedIn) {
  service.on("POST", QStringLiteral("/jobsite/tasks/complete"), signedIn([](const RecordedRequest& request) {
               TaskWorld& w = world();
               std::lock_guard guard(w.lock);
               // A missing or non-numeric id converts to 0, which no task has, so it ends in the
               // same refusal as an unknown id.
               auto it = w.tasks.find(request.queryValue(QStringLiteral("job_site_task_id")).toLongLong());
               if (it == w.tasks.end()) return jsonAnswer({{"success", false}, {"message", "No such task"}});
               JobSiteTaskBuilder b = it->second.toBuilder();
               // Only the exact text "true" completes the task; any other value, or none, reopens
               // it by clearing both the date and the user.
               if (request.queryValue(QStringLiteral("is_complete")) == QStringLiteral("true")) {
                 b.taskCompletedAt(daysAgo(0)).taskCompletedBy(1);
               } else {
                 b.taskCompletedAt(std::nullopt).taskCompletedBy(std::nullopt);
               }
               it->second = b.build();
               return jsonAnswer(outcome("job_site_task", wireJson(it->second)));
             }));
  service.on("GET", QStringLiteral("/division/triggers/jobsite/names"), signedIn([](const RecordedRequest&) {
               return jsonAnswer(wireJson(wire::List<JobSiteTaskName>(taskNames())));
             }));
  service.on("GET", QStringLiteral("/division/triggers/jobsite"), signedIn([](const RecordedRequest& request) {
               TaskWorld& w = world();
               std::lock_guard guard(w.lock);
               // A missing division reads as 0 and gives an empty list, not an error.
               const std::int64_t division = request.queryValue(QStringLiteral("division_id")).toLongLong();
               std::vector<JobSiteTaskTrigger> mine;
               for (const auto& t : w.triggers) {
                 if (t.divisionId() == division) mine.push_back(t);
               }
               return jsonAnswer(wireJson(wire::List<JobSiteTaskTrigger>(mine)));
             }));
  service.on("POST", QStringLiteral("/division/triggers/jobsite/add"), signedIn([](const RecordedRequest& request) {
               TaskWorld& w = world();
               std::lock_guard guard(w.lock);
               // The id is taken before the body is checked, so a refused request leaves a gap: if
               // 25850 is refused, the next one gets 25851.
               auto made = triggerFromBody(request, w.nextTriggerId++);
               if (!made) return jsonAnswer({{"success", false}, {"message", "Invalid trigger"}});
               w.triggers.push_back(*made);
               return jsonAnswer(outcome("job_site_task_trigger", wireJson(*made)));
             }));
  service.on("POST", QStringLiteral("/division/triggers/jobsite/update"), signedIn([](const RecordedRequest& request) {
               TaskWorld& w = world();
               std::lock_guard guard(w.lock);
               Json sent = Json::parse(request.body.toStdString(), nullptr, false);
               // An unreadable body or a missing id becomes 0, matches no trigger and falls
               // through to the refusal at the end.
               const std::int64_t id = sent.is_object() ? sent.value("job_site_task_trigger_id", std::int64_t(0)) : 0;
               for (auto& t : w.triggers) {
                 if (t.jobSiteTaskTriggerId() != id) continue;
                 // The trigger is replaced as a whole, not merged: a body without market_id clears
                 // the market it had.
                 auto made = triggerFromBody(request, id);
                 if (!made) break;
                 t = *made;
                 return jsonAnswer(outcome("job_site_task_trigger", wireJson(t)));
               }
               return jsonAnswer({{"success", false}, {"message", "Invalid trigger"}});
             }));
  service.on("POST", QStringLiteral("/division/triggers/jobsite/delete"), signedIn([](const RecordedRequest& request) {
               TaskWorld& w = world();
               std::lock_guard guard(w.lock);
               const std::int64_t id = request.queryValue(QStringLiteral("job_site_task_trigger_id")).toLongLong();
               // An unknown id removes nothing and gets the same empty object as a successful
               // delete.
               std::erase_if(w.triggers, [id](const JobSiteTaskTrigger& t) { return t.jobSiteTaskTriggerId() == id; });
               return FakeResponse::json("{}");
             }));
}

}  // namespace veltrix::sample
