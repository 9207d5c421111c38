#pragma once
// The statements that name the outbox, watched on the database's worker: the
// virtual machine steps each took and the time they ran. The outbox keeps
// every sent item, so a statement whose steps grow with those items reads the
// history; the tests compare steps (exact, whatever the machine's load), the
// benchmarks time the statements themselves.

#include "database/db_context.h"
#include "database/sqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace veltrix::test {

class OutboxStatementProbe {
 public:
  OutboxStatementProbe() = default;
  OutboxStatementProbe(const OutboxStatementProbe&) = delete;
  OutboxStatementProbe& operator=(const OutboxStatementProbe&) = delete;

  // On the worker, in a job; the probe outlives it or is taken off first.
  void installOn(db::DbContext& c) {
    sqlite3_trace_v2(c.connection().handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &onTrace, this);
  }
  static void takeOffFrom(db::DbContext& c) { sqlite3_trace_v2(c.connection().handle(), 0, nullptr, nullptr); }

  void reset() {
    const std::lock_guard lock(mutex_);
    steps_.clear();
    reads_.clear();
    nanoseconds_ = 0;
  }
  // The most steps one run of each statement text took: how often a watched
  // query runs again may follow the timing of the writes it hears of.
  std::map<std::string, std::int64_t> mostStepsByStatement() const {
    const std::lock_guard lock(mutex_);
    return steps_;
  }
  // The same, of the statements that write (a sync's steps), leaving out the
  // queries that pages and services watch.
  std::map<std::string, std::int64_t> mostStepsOfWrites() const {
    const std::lock_guard lock(mutex_);
    std::map<std::string, std::int64_t> writes;
    for (const auto& [sql, steps] : steps_)
      if (!reads_.contains(sql)) writes.emplace(sql, steps);
    return writes;
  }
  // The time all runs took.
  std::int64_t nanoseconds() const {
    const std::lock_guard lock(mutex_);
    return nanoseconds_;
  }

 private:
  using Clock = std::chrono::steady_clock;

  static int onTrace(unsigned event, void* self, void* statement, void* detail) {
    auto& probe = *static_cast<OutboxStatementProbe*>(self);
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    const char* sql = sqlite3_sql(stmt);
    if (!sql || !std::strstr(sql, "OutgoingItem")) return 0;
    const std::lock_guard lock(probe.mutex_);
    if (event == SQLITE_TRACE_STMT) {
      // A trigger's program starts within its statement ("-- ..."): not a new run.
      const char* text = static_cast<const char*>(detail);
      if (!(text && std::strncmp(text, "--", 2) == 0)) probe.started_[stmt] = Clock::now();
      return 0;
    }
    // The statement's run ended (SQLITE_TRACE_PROFILE).
    if (sqlite3_stmt_readonly(stmt)) probe.reads_.insert(sql);
    std::int64_t& most = probe.steps_[sql];
    most = std::max<std::int64_t>(most, sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1));
    const auto started = probe.started_.find(stmt);
    if (started != probe.started_.end()) {
      probe.nanoseconds_ +=
          std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started->second).count();
      probe.started_.erase(started);
    }
    return 0;
  }

  mutable std::mutex mutex_;
  std::map<sqlite3_stmt*, Clock::time_point> started_;
  std::map<std::string, std::int64_t> steps_;
  std::set<std::string> reads_;
  std::int64_t nanoseconds_ = 0;
};

}  // namespace veltrix::test
