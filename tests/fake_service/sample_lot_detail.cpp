/*
 * Seeds the first lots of a sync result with tasks cut from one short table, and answers the
 * request that deletes a lot. The seeding reads the lots from a snapshot of the builder, so they
 * must have been added beforehand, and puts the tasks into that same builder. The deletion works
 * on the shared SampleStore instead and leaves the builder alone.
 */
#include "fake_service/sample_lot_detail.h"

#include "fake_service/sample_store.h"
#include "model/job_site_task.h"

namespace veltrix::sample {

namespace {

using test::FakeResponse;
using test::RecordedRequest;

const Timestamp kStamp = Timestamp::utc({2024, 2, 1, 9});
constexpr std::int64_t kFirstTaskId = 20000;
constexpr std::int64_t kLotsWithTasks = 12;

struct SampleTask {
  const char* name;
  StageType stage;
  // Days after the stamp it was completed, and by which sample user; 0: open.
  int completedAfterDays;
  std::int64_t completedBy;
};

constexpr SampleTask kTasks[] = {
    {"Order trusses", StageType::framing, 3, 1},
    {"Schedule pre-drywall inspection", StageType::preinspection, 0, 0},
    {"Confirm cabinet order", StageType::cabinet, 9, 2},
    {"Book tile installer", StageType::tile, 0, 0},
};

}  // namespace

void addLotDetailSamples(SyncResultsBuilder& results) {
  const SyncResults built = results.build();
  std::int64_t id = kFirstTaskId;
  std::int64_t lots = 0;
  for (const JobSite& lot : built.jobSites()) {
    // The counter is raised before the share is taken, so in the body it runs from 1 to 12: the
    // first lot gets 1 task, the fourth 4, the fifth and tenth none. With twelve lots or more that
    // makes 23 tasks, ids 20000 to 20022.
    if (lots++ >= kLotsWithTasks) break;
    // Every lot a different share of the tasks, so some lots have none.
    const std::size_t count = std::size_t(lots % 5);
    for (std::size_t i = 0; i < count && i < std::size(kTasks); ++i) {
      const SampleTask& task = kTasks[i];
      JobSiteTaskBuilder b;
      b.jobSiteTaskId(id++)
          .divisionId(1)
          .jobSiteId(lot.jobSiteId())
          .jobSiteIdExternal(lot.jobSiteIdExternal())
          .stageType(task.stage)
          .taskName(QString::fromUtf8(task.name))
          .createdAt(kStamp)
          .createdBy(1)
          .updatedAt(kStamp)
          .updatedBy(1);
      // An open task gets neither a completion time nor a user; its completedBy of 0 is not read.
      if (task.completedAfterDays > 0) {
        b
            .taskCompletedAt(Timestamp::fromMicrosecondsSinceEpoch(
                kStamp.microsecondsSinceEpoch() + std::int64_t(task.completedAfterDays) * 86400'000'000, true))
            .taskCompletedBy(task.completedBy);
      }
      results.jobSiteTasks().add(b.build());
    }
  }
}

void serveLotDetailSamples(test::FakeService& service, const SignedInGuard& signedIn) {
  service.on("POST", QStringLiteral("/jobsite/delete"), signedIn([](const RecordedRequest& request) {
               removeLot(SampleStore::world(),
                         request.queryValue(QStringLiteral("job_site_id_external")).toStdString());
               return FakeResponse::json(R"({"success":true})");
             }));
}

}  // namespace veltrix::sample
