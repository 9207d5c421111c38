// Database throughput: typed upserts against bare prepared statements, and
// the outbox claim as the pending items and the history of sent items grow
// (the aim: a claim costs the same with 10 or 10,000 pending items).
//
//   build/bench/database/bench_database

#include "database/app_db.h"
#include "database/schema.h"

#include "bench_support.h"
#include "common/run_figures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>

using namespace veltrix;
using namespace veltrix::db;
using veltrix::bench::runTask;

namespace {

Timestamp at(std::int64_t s) { return Timestamp::fromUnixSeconds(s, true); }

// Rows are filled where they are stored, as a caller filling a batch would.
void fillLot(JobSiteCompanion& c, int i) {
  // The id is the key tasks refer back to: fillTask builds the same "lot-%1" text, so a change of
  // format has to be made in both, and in the two bare binders as well.
  c.jobSiteIdExternal = QStringLiteral("lot-%1").arg(i);
  // Cycles through 1 to 50, the ids seedCommunities inserts: lot 49 gets community 50 and lot 50
  // is back at community 1. A wider range here would name communities that were not seeded.
  c.communityId = 1 + i % 50;
  c.accountId = 1 + i % 20;
  c.identifier = QStringLiteral("Lot %1").arg(i);
  c.identifierMethod = IdentifierMethod::lotBlock;
  c.lot = std::optional<QString>(QString::number(i));
  c.lotNumeric = std::optional<std::int64_t>(i);
  c.jobAddress = std::optional<QString>(QStringLiteral("%1 Main Street").arg(i));
  c.foundationStatus = FoundationStatus::complete;
  c.foundationUpdatedAt = std::optional<Timestamp>(at(1'700'000'000 + i));
  c.framingStatus = FramingStatus::roof;
  c.drywallStatus = DrywallStatus::hung;
  c.cabinetStatus = ProductStatus::ready;
  c.maxStatusUpdatedAt = std::optional<Timestamp>(at(1'700'000'000 + i));
  c.createdAt = at(1'600'000'000);
  c.createdBy = 3;
  c.updatedAt = at(1'700'000'000);
  c.updatedBy = 3;
  c.syncStatus = SyncStatus::synced;
}

// `lots` must be above zero, as it is the divisor that spreads the tasks over the lots. With
// 200,000 tasks over 50,000 lots, tasks 0, 50,000, 100,000 and 150,000 all belong to lot-0, so a
// lot has four tasks.
void fillTask(JobSiteTaskCompanion& c, int i, int lots) {
  // Ids start at 1 while the loop index starts at 0; bindTaskBare shifts its id the same way.
  c.jobSiteTaskId = i + 1;
  c.divisionId = 1;
  c.jobSiteIdExternal = QStringLiteral("lot-%1").arg(i % lots);
  c.stageType = StageType::framing;
  c.taskName = QStringLiteral("Task %1").arg(i % 40);
  c.createdAt = at(1'600'000'000);
  c.createdBy = 3;
  c.updatedAt = at(1'700'000'000);
  c.updatedBy = 3;
  c.syncStatus = SyncStatus::synced;
}

// A schema with the communities the lots need.
void seedCommunities(DbContext& c) {
  // The upper bound goes with the `1 + i % 50` in fillLot and bindLotBare; all three change
  // together.
  for (int i = 1; i <= 50; ++i) {
    c.execute(QStringLiteral("INSERT INTO Community (community_id, market_id, community_name, created_at, updated_at) "
                             "VALUES (?1, 1, ?2, '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z')"),
              {std::int64_t(i), QStringLiteral("Community %1").arg(i)});
  }
}

// Binds every column of a lot the way hand-written code would.
void bindLotBare(Statement& st, int i) {
  // Parameter numbers follow the column list of the JobSite insert in bareSeconds, so moving a
  // column there means renumbering here. The columns are those fillLot sets, with enum fields
  // written as plain integers; a field added to one side alone would make the two sides write
  // different rows.
  const QString id = QStringLiteral("lot-%1").arg(i);
  st.bindText(1, id);
  st.bindInt(2, 1 + i % 50);
  st.bindInt(3, 1 + i % 20);
  st.bindText(4, QStringLiteral("Lot %1").arg(i));
  st.bindInt(5, 2);
  st.bindText(6, QString::number(i));
  st.bindInt(7, i);
  st.bindText(8, QStringLiteral("%1 Main Street").arg(i));
  st.bindInt(9, 1);
  // Timestamps are turned into text for each row, inside the timed loop, so the bare side pays for
  // this conversion too.
  st.bindText(10, Iso8601Converter::toSql(at(1'700'000'000 + i)));
  st.bindInt(11, 4);
  st.bindInt(12, 3);
  st.bindInt(13, 2);
  st.bindText(14, Iso8601Converter::toSql(at(1'700'000'000 + i)));
  st.bindText(15, Iso8601Converter::toSql(at(1'600'000'000)));
  st.bindInt(16, 3);
  st.bindText(17, Iso8601Converter::toSql(at(1'700'000'000)));
  st.bindInt(18, 3);
  st.bindInt(19, 1);
}

// The counterpart of fillTask, numbered after the column list of the JobSiteTask insert in
// bareSeconds. `lots` must be above zero here as well.
void bindTaskBare(Statement& st, int i, int lots) {
  st.bindInt(1, i + 1);
  st.bindInt(2, 1);
  st.bindText(3, QStringLiteral("lot-%1").arg(i % lots));
  st.bindInt(4, 1);
  st.bindText(5, QStringLiteral("Task %1").arg(i % 40));
  st.bindText(6, Iso8601Converter::toSql(at(1'600'000'000)));
  st.bindInt(7, 3);
  st.bindText(8, Iso8601Converter::toSql(at(1'700'000'000)));
  st.bindInt(9, 3);
  st.bindInt(10, 1);
}

// Both sides loop over these two sizes, and the rates divide their sum by the seconds, so a run of
// either side has to write exactly kLots + kTasks rows.
const int kLots = bench::scaled(50'000);
const int kTasks = bench::scaled(200'000);

double typedSeconds(const QString& file) {
  AppDb db([file] { return file; });
  // Seeding is waited for before the clock starts, so opening the database and inserting the
  // communities stay out of the figure.
  runTask(db.run<int>([](DbContext& c) {
    seedCommunities(c);
    return 0;
  }));
  // The clock covers filling the companions as well as writing them, because the bare side also
  // formats its strings and dates within its timing.
  const auto start = std::chrono::steady_clock::now();
  std::vector<JobSiteCompanion> lots;
  // Room for all rows up front: without it the growing vector would move the companions already
  // filled, and that cost would land in the timed part.
  lots.reserve(kLots);
  for (int i = 0; i < kLots; ++i) fillLot(lots.emplace_back(), i);
  std::vector<JobSiteTaskCompanion> tasks;
  tasks.reserve(kTasks);
  for (int i = 0; i < kTasks; ++i) fillTask(tasks.emplace_back(), i, kLots);
  Batch batch;
  // The vectors are handed over to the batch, so neither `lots` nor `tasks` may be read after
  // these two calls.
  db.jobSite().insertAllOnConflictUpdateIn(batch, std::move(lots));
  db.jobSiteTask().insertAllOnConflictUpdateIn(batch, std::move(tasks));
  runTask(db.batch(std::move(batch)));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The journal of a bare file: the program's (a write-ahead log synced at
// every commit), so the comparison is like with like, or SQLite's default.
enum class Journal { writeAheadLog, defaultJournal };

struct BareRun {
  double seconds = 0;
  double commitSeconds = 0;  // the COMMIT alone, within `seconds`
};

BareRun bareSeconds(const QString& file, Journal journal) {
  Connection connection = Connection::open(file);
  // The journal is chosen before the schema is created and before BEGIN, since SQLite cannot
  // switch to a write-ahead log inside a transaction.
  if (journal == Journal::writeAheadLog) connection.useDurableJournal();
  StatementCache cache;
  {
    DbContext context(connection, cache);
    // The bare file gets its schema from the program's own set-up code, so the inserts below meet
    // the tables that set-up defines. The context lives in a block of its own and is gone before
    // its cache is cleared.
    openAppDatabase(context);
    seedCommunities(context);
  }
  // Drops whatever statements the set-up left in the cache, ahead of the clock.
  cache.clear();
  const auto start = std::chrono::steady_clock::now();
  // One transaction around all the inserts. Without it SQLite would commit after each row, 250,000
  // times at full size, and the commits would drown the cost of the inserts.
  connection.exec(QStringLiteral("BEGIN"));
  Statement lots = connection.prepare(QStringLiteral(
      "INSERT INTO JobSite (job_site_id_external, community_id, account_id, identifier, identifier_method, lot, "
      "lot_numeric, job_address, foundation_status, foundation_updated_at, framing_status, drywall_status, "
      "cabinet_status, max_status_updated_at, created_at, created_by, updated_at, updated_by, sync_status) VALUES "
      "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)"));
  for (int i = 0; i < kLots; ++i) {
    bindLotBare(lots, i);
    lots.run();
    // SQLite takes no new bindings on a statement that has been run until it is reset. A reset
    // keeps the old values, which does no harm here because the binder sets all 19 parameters
    // again for the next row.
    lots.reset();
  }
  Statement tasks = connection.prepare(QStringLiteral(
      "INSERT INTO JobSiteTask (job_site_task_id, division_id, job_site_id_external, stage_type, task_name, "
      "created_at, created_by, updated_at, updated_by, sync_status) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
  for (int i = 0; i < kTasks; ++i) {
    bindTaskBare(tasks, i, kLots);
    tasks.run();
    tasks.reset();
  }
  // Read between the last insert and COMMIT, so the cost of making the data durable can be told
  // apart from the cost of the inserts.
  const auto committing = std::chrono::steady_clock::now();
  connection.exec(QStringLiteral("COMMIT"));
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(end - start).count(), std::chrono::duration<double>(end - committing).count()};
}

// Takes a copy, so sorting leaves the caller's runs in the order they happened. Five values give
// the one at index 2; four give the mean of those at 1 and 2. The list must not be empty: with n =
// 0 the index `n / 2 - 1` would wrap round.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Typed and bare runs take turns going first, so a busy moment of the
// machine hits them alike; the counters come from the median run of each.
// The typed upserts write the program's file (a write-ahead log): their
// ratio is against bare inserts into a write-ahead log too, and the bare
// inserts under SQLite's default journal are printed beside it.
void BM_UpsertLotsAndTasks(benchmark::State& state) {
  std::vector<double> typedRuns;
  std::vector<double> walRuns;
  std::vector<double> defaultRuns;
  for (auto _ : state) {
    // A new folder for each iteration, so the three databases start as new files and no run
    // upserts over rows left by an earlier one.
    QTemporaryDir dir;
    // Counts the runs finished so far: 0, 2 and 4 put the typed side first, 1 and 3 the bare side.
    // It has to be read before this run's figure is added below.
    const bool typedFirst = typedRuns.size() % 2 == 0;
    double typed = 0;
    BareRun walRun;
    BareRun plainRun;
    const auto runTyped = [&] { typed = typedSeconds(dir.filePath(QStringLiteral("typed.db"))); };
    const auto runBare = [&] {
      walRun = bareSeconds(dir.filePath(QStringLiteral("bare-wal.db")), Journal::writeAheadLog);
      plainRun = bareSeconds(dir.filePath(QStringLiteral("bare-default.db")), Journal::defaultJournal);
    };
    if (typedFirst) {
      runTyped();
      runBare();
    } else {
      runBare();
      runTyped();
    }
    const double wal = walRun.seconds;
    const double plain = plainRun.seconds;
    typedRuns.push_back(typed);
    walRuns.push_back(wal);
    defaultRuns.push_back(plain);
    // Ratios are bare time over typed time, so a higher figure favours the typed side: 400 ms bare
    // against 500 ms typed prints 0.80.
    std::printf(
        "run %zu: typed %.0f ms, bare write-ahead log %.0f ms (ratio %.2f, its commit %.0f ms), bare default "
        "journal %.0f ms (ratio %.2f, its commit %.0f ms) | load %s\n",
        typedRuns.size(), typed * 1e3, wal * 1e3, wal / typed, walRun.commitSeconds * 1e3, plain * 1e3, plain / typed,
        plainRun.commitSeconds * 1e3, qPrintable(bench::loadAverage()));
    // The benchmark's own time is that of the typed upserts; the bare runs show up in the counters
    // and the printed lines.
    state.SetIterationTime(typed);
  }
  const double rows = double(kLots + kTasks);
  state.counters["typed_rows_per_s"] = rows / median(typedRuns);
  state.counters["bare_wal_rows_per_s"] = rows / median(walRuns);
  state.counters["bare_default_rows_per_s"] = rows / median(defaultRuns);
  // The row count cancels out: typed rows per second over bare rows per second is bare seconds
  // over typed seconds. This is a ratio of two medians, which may come from different iterations,
  // not the median of the printed ratios.
  state.counters["typed_to_bare_wal"] = median(walRuns) / median(typedRuns);
  state.counters["typed_to_bare_default"] = median(defaultRuns) / median(typedRuns);
  std::printf(
      "typed upserts to bare inserts, medians: %.2f against a write-ahead log (like with like), %.2f against "
      "the default journal\n",
      median(walRuns) / median(typedRuns), median(defaultRuns) / median(typedRuns));
}
BENCHMARK(BM_UpsertLotsAndTasks)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Apply(bench::briefWhenSmoke);

// The outbox with `pending` queued items over `sent` items sent long ago.
std::unique_ptr<AppDb> outboxDatabase(const QString& file, int pending, int sent) {
  auto db = std::make_unique<AppDb>([file] { return file; });
  runTask(db->run<int>([pending, sent](DbContext& c) {
    // One transaction for the whole seeding, up to 110,000 rows, so they are not committed one by
    // one.
    c.transaction([&](DbContext& t) {
      const QString insert = QStringLiteral(
          "INSERT INTO OutgoingItem (group_key, type, outgoing_type, entity_type, entity_id, priority, status, data) "
          "VALUES (?1, 'JobSiteUpdate', ?2, ?3, ?4, ?5, ?6, '[]')");
      for (int i = 0; i < sent; ++i) {
        // Every third sent item carries a group key, the rest have null. Keys repeat every 5,000,
        // so in a long history many sent items share one: items 0 and 15,000 both get note-0.
        const bool note = i % 3 == 0;
        t.execute(insert, {note ? SqlValue(QStringLiteral("note-%1").arg(i % 5000)) : SqlValue(SqlNull{}),
                           std::int64_t(note ? 3 : 1), std::int64_t(note ? 18 : 7),
                           QStringLiteral("entity-%1").arg(i % 5000), std::int64_t(50), std::int64_t(1)});
      }
      for (int i = 0; i < pending; ++i) {
        // Every fourth pending item has a group key and priority 25, the others null and 50; of 10
        // items these are 0, 4 and 8. Pending keys are not repeated among themselves but can match
        // those of sent items, as note-0 does. Status 0 is what sets pending rows apart from the
        // sent ones, which have 1.
        const bool upload = i % 4 == 0;
        t.execute(insert, {upload ? SqlValue(QStringLiteral("note-%1").arg(i)) : SqlValue(SqlNull{}),
                           std::int64_t(upload ? 5 : 1), std::int64_t(upload ? 19 : 7),
                           QStringLiteral("pending-%1").arg(i), std::int64_t(upload ? 25 : 50), std::int64_t(0)});
      }
    });
    return 0;
  }));
  return db;
}

// The claim's sizes: pending items (at least one to claim) by sent items.
const std::vector<std::vector<std::int64_t>> kClaimSizes{bench::scaledEach({10, 1'000, 10'000}, 10),
                                                         bench::scaledEach({0, 10'000, 100'000}, 0)};

// Undoes the locks of a committed claim, so the next iteration finds the same items free. Rows
// without a lock are left alone.
const QString kUnlock =
    QStringLiteral("UPDATE OutgoingItem SET lock_time = NULL, lock_expires_time = NULL WHERE lock_time IS NOT NULL");

// The claim statement alone, on the worker, rolled back so every run sees the same rows.
void BM_OutboxClaimStatement(benchmark::State& state) {
  QTemporaryDir dir;
  auto db = outboxDatabase(dir.filePath(QStringLiteral("outbox.db")), int(state.range(0)), int(state.range(1)));
  // Built once and run again through getIn in each iteration. The job holds it by reference, which
  // works because runTask waits for the job's result.
  const auto claim = db->getNextOutgoingItems(50, 100, 2);
  for (auto _ : state) {
    // The clock is read inside the job, so the time to reach the worker and come back is not
    // counted.
    const double seconds = runTask(db->run<double>([&claim](DbContext& c) {
      c.connection().exec(QStringLiteral("BEGIN"));
      // A first write opens the journal, so the timing holds the claim alone.
      c.connection().exec(QStringLiteral("INSERT INTO DbSetting (name, value) VALUES ('bench', '')"));
      const auto start = std::chrono::steady_clock::now();
      auto rows = claim.getIn(c);
      const auto end = std::chrono::steady_clock::now();
      // Undoes both the claim's locks and the DbSetting row. It comes before the check for an
      // empty result, so that the exception does not leave a transaction open on the connection.
      c.connection().exec(QStringLiteral("ROLLBACK"));
      // Timing a claim that found nothing would give a figure that looks fast and means little, so
      // the run stops instead.
      if (rows.empty()) throw std::runtime_error("nothing claimed");
      return std::chrono::duration<double>(end - start).count();
    }));
    state.SetIterationTime(seconds);
  }
}
// Runs each pending size against each sent size, nine pairs at full scale. The first argument is
// range(0), pending, and the second range(1), sent.
BENCHMARK(BM_OutboxClaimStatement)
    ->ArgsProduct(kClaimSizes)
    ->ArgNames({"pending", "sent"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::briefWhenSmoke);

// As the dispatcher sees it: a job of its own that commits its locks to disk.
void BM_OutboxClaimCommitted(benchmark::State& state) {
  QTemporaryDir dir;
  auto db = outboxDatabase(dir.filePath(QStringLiteral("outbox.db")), int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    auto claimed = runTask(db->getNextOutgoingItems(50, 100, 2).get());
    benchmark::DoNotOptimize(claimed);
    // The unlock is a write with a commit of its own, so the timer is stopped around it; it only
    // prepares the next iteration.
    state.PauseTiming();
    runTask(db->run<std::int64_t>([](DbContext& c) { return c.execute(kUnlock); }));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OutboxClaimCommitted)
    ->ArgsProduct(kClaimSizes)
    ->ArgNames({"pending", "sent"})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::briefWhenSmoke);

}  // namespace

int main(int argc, char** argv) { return veltrix::bench::runBenchmarksIn<QCoreApplication>(argc, argv); }
