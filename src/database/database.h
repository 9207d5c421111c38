#pragma once
// The database engine: one SQLite connection on one background worker that
// runs jobs strictly in the order they were sent; callers on the UI thread
// await them. Watched queries re-run after every job that wrote a table they
// read and deliver their rows on the UI thread.

#include "core/observable.h"
#include "database/db_context.h"
#include "database/table_update.h"

#include <QObject>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace veltrix::db {

class Worker;

// Statements collected on the UI thread and run later in one transaction.
class Batch {
 public:
  using Step = std::function<void(DbContext&)>;
  void add(Step step) { steps_.push_back(std::move(step)); }
  // A statement given as SQL text; it reports the writes it is told of, none by default.
  void customStatement(QString sql, std::vector<SqlValue> args = {}, std::vector<TableUpdate> writes = {});
  bool isEmpty() const { return steps_.empty(); }
  std::size_t size() const { return steps_.size(); }
  void runIn(DbContext& context) const;

 private:
  std::vector<Step> steps_;
};

class Database : public QObject {
  Q_OBJECT
 public:
  // Given the open connection, before any job runs; may throw to fail the opening.
  using OpenStep = std::function<void(DbContext&)>;
  // Tells where the file is; asked on the worker at the first job.
  using PathProvider = std::function<QString()>;

  Database(PathProvider path, OpenStep onOpen, QObject* parent = nullptr);
  ~Database() override;

  // Runs the function on the worker as one job.
  template <typename R>
  QCoro::Task<R> run(std::function<R(DbContext&)> work);
  // Runs the function on the worker in one transaction.
  template <typename R>
  QCoro::Task<R> transaction(std::function<R(DbContext&)> work);
  // Runs the batch's statements in one transaction.
  QCoro::Task<> batch(Batch batch);
  // Opens the file on the worker now, so the first job does not wait for it.
  // A failure is left for the first job, which tries again and reports it.
  void openAhead();

  // Starts a watch: `job` runs on the worker and gives back what to do with
  // its result on the UI thread. It runs at once and again after writes to
  // any of the tables (coalesced: one run at a time, one more queued at most).
  // A failure outside the job (the file cannot be opened) goes to `onFailure`.
  Subscription watchTables(QSet<QString> tables, std::function<std::function<void()>(DbContext&)> job,
                           std::function<void(std::exception_ptr)> onFailure = {});

  // Tells the watchers that tables changed (the propagation rules apply).
  void notifyUpdates(const std::vector<TableUpdate>& updates);
  void setPropagationRules(std::vector<PropagationRule> rules) { rules_ = std::move(rules); }
  const std::vector<PropagationRule>& propagationRules() const { return rules_; }

  // Low level: sends a job to the worker. `done` runs on this object's thread
  // after the job, with its error if it failed.
  void submit(bool inTransaction, std::function<void(DbContext&)> work, std::function<void(std::exception_ptr)> done);

  // Number of watches alive (for tests).
  std::size_t watchCount() const { return watches_.size(); }

 protected:
  // Runs the jobs already sent and stops the worker; no watch runs again. A
  // derived class calls it first in its destructor: the jobs use what it
  // holds (its tables), which goes before this base's destructor runs.
  void finishJobs();

 private:
  struct Watch;
  struct OpenState;
  void schedule(const std::shared_ptr<Watch>& watch);

  std::shared_ptr<OpenState> open_;
  std::unique_ptr<Worker> worker_;
  std::vector<PropagationRule> rules_;
  std::map<std::uint64_t, std::shared_ptr<Watch>> watches_;
  std::uint64_t nextWatchId_ = 0;
};

namespace detail {
template <typename R>
struct JobOutcome {
  std::optional<R> value;
  std::exception_ptr error;
};
template <>
struct JobOutcome<void> {
  std::exception_ptr error;
};

template <typename R>
class JobAwaiter {
 public:
  JobAwaiter(Database* db, bool inTransaction, std::function<R(DbContext&)> work)
      : db_(db), inTransaction_(inTransaction), work_(std::move(work)), out_(std::make_shared<JobOutcome<R>>()) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    auto out = out_;
    auto work = std::move(work_);
    db_->submit(
        inTransaction_,
        [out, work = std::move(work)](DbContext& context) {
          if constexpr (std::is_void_v<R>) {
            work(context);
          } else {
            out->value.emplace(work(context));
          }
        },
        [out, handle](std::exception_ptr error) {
          out->error = error;
          handle.resume();
        });
  }
  R await_resume() {
    if (out_->error) std::rethrow_exception(out_->error);
    if constexpr (!std::is_void_v<R>) return std::move(*out_->value);
  }

 private:
  Database* db_;
  bool inTransaction_;
  std::function<R(DbContext&)> work_;
  std::shared_ptr<JobOutcome<R>> out_;
};
}  // namespace detail

template <typename R>
QCoro::Task<R> Database::run(std::function<R(DbContext&)> work) {
  detail::JobAwaiter<R> awaiter(this, false, std::move(work));
  co_return co_await awaiter;
}

template <typename R>
QCoro::Task<R> Database::transaction(std::function<R(DbContext&)> work) {
  detail::JobAwaiter<R> awaiter(this, true, std::move(work));
  co_return co_await awaiter;
}

}  // namespace veltrix::db
