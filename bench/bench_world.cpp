/*
 * Builds the database world the page benchmarks read, and times scrolling a view. Seeding inserts
 * markets, communities and lots before the rows that name them, and derives ids and statuses from
 * loop counters, so equal settings give equal rows. lotWorldFile() seeds a file or returns the one
 * named in the environment. scrollEndToEnd() touches no database: it drives the scroll bar and
 * keeps the longest frames.
 */
#include "bench_world.h"

#include "bench_support.h"
#include "common/stall_probe.h"

#include "database/app_db.h"
#include "widgets/stepped_rows_model.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>

namespace veltrix::bench {

namespace {

const char* const kTaskNames[] = {"Order Cabinets", "Schedule Drywall", "Order Countertops", "Book HVAC Startup"};

const QString kInsertMarket = QStringLiteral(R"(
INSERT INTO Market (market_id, market_name, is_user_assigned, created_at, updated_at)
VALUES (?1, ?2, 1, ?3, ?3))");

const QString kInsertUser = QStringLiteral(R"(
INSERT INTO User (user_id, user_type, username, email, first_name, last_name, full_name, is_enabled)
VALUES (1, 0, 'ann', 'ann@example.com', 'Ann', 'Lee', 'Ann Lee', 1))");

const QString kInsertBuilder = QStringLiteral(R"(
INSERT INTO Account (account_id, market_id, account_name, created_at, updated_at)
VALUES (?1, ?2, ?3, ?4, ?4))");

const QString kInsertCommunity = QStringLiteral(R"(
INSERT INTO Community (community_id, market_id, community_name, created_at, updated_at)
VALUES (?1, 1, ?2, ?3, ?3))");

// ?1 is both the assignment's id and the community's, so one number ties the two; the assigned
// entity is the fixed user 1 of kInsertUser.
const QString kAssignUser = QStringLiteral(R"(
INSERT INTO CommunityAssignment (community_assignment_id, assignment_role, assignment_type, community_id,
  assigned_entity_id, created_at, created_by, updated_at, updated_by)
VALUES (?1, 1, 0, ?1, 1, ?2, 1, ?2, 1))");

const QString kInsertLot = QStringLiteral(R"(
INSERT INTO JobSite (job_site_id_external, community_id, account_id, identifier, identifier_method, lot, block,
  job_address, foundation_status, framing_status, mechanical_status, drywall_status, foundation_updated_at,
  max_status_updated_at, created_at, created_by, updated_at, updated_by, sync_status)
VALUES (?1, ?2, ?3, ?4, 2, ?5, 'A', ?6, ?7, ?8, ?9, ?10, ?11, ?11, ?11, 1, ?11, 1, 1))");

const QString kInsertTask = QStringLiteral(R"(
INSERT INTO JobSiteTask (job_site_task_id, division_id, job_site_id_external, stage_type, task_name, created_at,
  created_by, updated_at, updated_by, sync_status)
VALUES (?1, 1, ?2, ?3, ?4, ?5, 1, ?5, 1, 1))");

}  // namespace

void seedLotWorld(db::AppDb& db, const LotWorld& world) {
  // The lambda holds its own copy of the world, and the whole world is one transaction.
  runTask(db.transaction<int>([world](db::DbContext& c) {
    const QString at = QStringLiteral("2024-01-01T00:00:00.000Z");
    for (int m = 1; m <= world.markets; ++m) {
      c.execute(kInsertMarket, {std::int64_t(m), QStringLiteral("Market %1").arg(m), at});
    }
    if (world.assignedUser) c.execute(kInsertUser);
    for (int b = 1; b <= world.builders; ++b) {
      // With 3 markets, builders 1, 2 and 3 go to markets 2, 3 and 1. Padding to three digits
      // keeps names in number order when sorted as text, up to 999.
      c.execute(kInsertBuilder, {std::int64_t(b), std::int64_t(1 + b % world.markets),
                                 QStringLiteral("Builder %1").arg(b, 3, 10, QLatin1Char('0')), at});
    }
    for (int i = 1; i <= world.communities; ++i) {
      c.execute(kInsertCommunity, {std::int64_t(i), QStringLiteral("Community %1").arg(i), at});
      if (world.assignedUser) c.execute(kAssignUser, {std::int64_t(i), at});
    }
    // Runs on across lots so that no two tasks share an id: at 4 tasks a lot, lot 0 takes 1 to 4
    // and lot 1 takes 5 to 8.
    std::int64_t taskId = 1;
    for (int i = 0; i < world.lots; ++i) {
      const QString lot = QStringLiteral("lot-%1").arg(i);
      // With 1,000 communities and 50 builders, lot 2500 lands in community 501 as number 3, under
      // builder 2.
      const std::int64_t community = 1 + i % world.communities;
      const int number = i / world.communities + 1;
      c.execute(kInsertLot,
                {lot, community, std::int64_t(1 + community % world.builders), QStringLiteral("%1-A").arg(number),
                 QString::number(number), QStringLiteral("%1 Main Street").arg(i), std::int64_t(i % 3),
                 std::int64_t(i % 5), std::int64_t(i % 6), std::int64_t(i % 6), at});
      for (int t = 0; t < world.tasksPerLot; ++t) {
        c.execute(kInsertTask,
                  {taskId++, lot, std::int64_t(t % 6), QString::fromUtf8(kTaskNames[t % std::size(kTaskNames)]), at});
      }
    }
    return 0;
  }));
}

// Aims at one and a half steps, rounded down to whole lots: if a step were 100 rows, 4 rows a lot
// would give 37 lots, 148 rows.
int smokeLotsPastOneStep(int rowsPerLot) { return SteppedRowsModel::kRowsPerStep * 3 / 2 / rowsPerLot; }

QString lotWorldFile(const QTemporaryDir& dir, const QString& name, const LotWorld& world) {
  // A file named here wins: nothing is seeded, and the arguments go unused.
  const QString made = qEnvironmentVariable(kWorldFileVariable);
  if (!made.isEmpty()) return made;
  const QString file = dir.filePath(name);
  db::AppDb seed([file] { return file; });
  seedLotWorld(seed, world);
  return file;
}

ScrollFrames scrollEndToEnd(QAbstractScrollArea& view, int pageStep) {
  using Clock = std::chrono::steady_clock;
  constexpr int kDragSteps = 200;
  // A smoke run walks the list in this many longer moves each way.
  constexpr int kSmokeMoves = 20;
  ScrollFrames frames;
  QScrollBar* bar = view.verticalScrollBar();
  // With a maximum of 10,000 and a page step of 300, a smoke run moves 500 at a time. The step
  // must be above zero, or the paging loop would not advance.
  const int step = smokeMode() ? std::max(pageStep, bar->maximum() / kSmokeMoves) : pageStep;
  const int dragSteps = scaled(kDragSteps, kSmokeMoves);
  const auto moveTo = [&](int value, double& longest) {
    const auto t0 = Clock::now();
    const double cpu0 = threadCpuMillis();
    bar->setValue(value);
    // repaint() draws before it returns, so the drawing falls inside both timings; update() would
    // only queue it.
    view.viewport()->repaint();
    longest = std::max(longest, millis(Clock::now() - t0));
    frames.longestBusyMs = std::max(frames.longestBusyMs, threadCpuMillis() - cpu0);
  };
  for (int value = 0; value < bar->maximum(); value += step) moveTo(value, frames.longestPageMs);
  // The first move jumps back to the top, and that frame counts as a drag frame; the last lands on
  // the maximum, which paging stops short of. The product is taken in double, as a tall list's
  // maximum times 200 can exceed int.
  for (int i = 0; i <= dragSteps; ++i) moveTo(int(double(bar->maximum()) * i / dragSteps), frames.longestDragMs);
  return frames;
}

}  // namespace veltrix::bench
