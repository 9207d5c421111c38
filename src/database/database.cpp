/*
 * Runs database work on one worker thread and brings the results back to the thread of the
 * Database object. submit() queues a job; the worker opens the connection if needed, runs the job
 * through a DbContext, which handles nested transactions and collects the table updates, and then
 * posts the outcome back. There the updates are widened by the propagation rules and the watches
 * on those tables are queued again, before the job's own callback runs. The connection and its
 * statement cache are used by jobs on the worker alone, so they need no lock.
 */
#include "database/database.h"

#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/owner_only.h"
#include "core/startup_trace.h"

#include <QMetaObject>
#include <QPointer>

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace veltrix::db {

// --- propagation

std::vector<TableUpdate> propagateUpdates(const std::vector<TableUpdate>& reported,
                                          const std::vector<PropagationRule>& rules) {
  // A work list: an update is taken off, recorded in result, and the updates its rules lead to are
  // put on. Since a recorded update is skipped when it turns up again, rules that form a circle (A
  // to B, B to A) still come to an end, and the result holds no duplicates.
  std::vector<TableUpdate> pending = reported;
  std::vector<TableUpdate> result;
  auto known = [&result](const TableUpdate& u) { return std::find(result.begin(), result.end(), u) != result.end(); };
  while (!pending.empty()) {
    TableUpdate update = pending.back();
    pending.pop_back();
    // The check when pushing is not enough: two updates can both queue the same third one before
    // it is recorded.
    if (known(update)) continue;
    result.push_back(update);
    for (const auto& rule : rules) {
      if (rule.table != update.table) continue;
      // An update of kind Any sets off all rules of its table; a specific kind sets off just the
      // rules of that same kind.
      if (update.kind != UpdateKind::Any && update.kind != rule.kind) continue;
      TableUpdate also{rule.alsoTable, rule.alsoKind};
      if (!known(also)) pending.push_back(also);
    }
  }
  return result;
}

// --- result rows

std::int64_t ResultRow::intAt(int index) const {
  // Converts leniently instead of failing: 2.9 gives 2, the text "12" gives 12, and "12abc", a
  // blob or NULL gives 0. A caller that must tell NULL from zero has to ask for that separately.
  const SqlValue v = value(index);
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) return std::int64_t(*d);
  if (auto* s = std::get_if<QString>(&v)) return s->toLongLong();
  return 0;
}

// The view points into scratch, so it ends when the caller changes or destroys that string.
std::string_view ResultRow::utf8At(int index, std::string& scratch) const {
  scratch = textAt(index).toStdString();
  return scratch;
}

QString ResultRow::textAt(int index) const {
  const SqlValue v = value(index);
  if (auto* s = std::get_if<QString>(&v)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&v)) return QString::number(*i);
  // QString::number keeps six significant digits by default, so 1234567.0 becomes "1.23457e+06".
  if (auto* d = std::get_if<double>(&v)) return QString::number(*d);
  if (auto* b = std::get_if<QByteArray>(&v)) return QString::fromUtf8(*b);
  return QString();
}

// Maps the names once, so that reading many rows by name costs no search per row. Going backwards
// lets an earlier column overwrite a later one: for id, name, id the entry for id is first 2 and
// ends as 0.
StatementRow::StatementRow(Statement& statement) : statement_(statement) {
  const int count = statement.columnCount();
  names_.reserve(count);
  // The first column of a name wins, as a lookup by name in SQLite would.
  for (int i = count - 1; i >= 0; --i) names_.insert(statement.columnName(i), i);
}

int StatementRow::indexOf(const QString& name) const { return names_.value(name, -1); }
SqlValue StatementRow::value(int index) const { return statement_.columnValue(index); }
bool StatementRow::isNull(int index) const { return statement_.isNull(index); }
std::int64_t StatementRow::intAt(int index) const { return statement_.columnInt(index); }
QString StatementRow::textAt(int index) const { return statement_.columnText(index); }
// Takes the bytes from the statement and leaves scratch untouched, which spares a conversion per
// value. Use the view before the statement steps on, and do not expect the text in scratch.
std::string_view StatementRow::utf8At(int index, std::string&) const { return statement_.columnUtf8(index); }
// Values are read from the statement on demand, so after this call the same row object shows the
// next row.
bool StatementRow::next() { return statement_.step(); }

// Duplicate names are kept as given; set() and indexOf() both work on the first match.
ValueRow::ValueRow(std::initializer_list<std::pair<QString, SqlValue>> values) : values_(values) {}

// Replaces in place, so an existing name keeps its index; a new name goes to the end and leaves
// earlier indexes valid.
void ValueRow::set(const QString& name, SqlValue value) {
  for (auto& [n, v] : values_) {
    if (n == name) {
      v = std::move(value);
      return;
    }
  }
  values_.emplace_back(name, std::move(value));
}

int ValueRow::indexOf(const QString& name) const {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (values_[i].first == name) return int(i);
  }
  return -1;
}

// The bounds check of at() matters for a missing name: the -1 from indexOf() becomes a huge
// unsigned index and throws std::out_of_range.
SqlValue ValueRow::value(int index) const { return values_.at(std::size_t(index)).second; }

// --- context

Statement& StatementCache::get(const Connection& connection, const QString& sql) {
  // Compares the address and length of the text, not its characters, which is enough when the same
  // QString or literal is used repeatedly. Equal text in another buffer misses here and is found
  // by the hash lookup below.
  if (lastStatement_ && sql.constData() == last_.constData() && sql.size() == last_.size()) return *lastStatement_;
  auto it = statements_.find(sql);
  std::shared_ptr<Statement> statement;
  if (it != statements_.end()) {
    statement = *it;
  } else {
    // Generated texts (lists of different lengths) must not grow the cache without end.
    if (statements_.size() >= 512) statements_.clear();
    // The connection is not part of the key. Statements belong to the connection they were
    // prepared on, so the cache has to be emptied before that connection is given up, as submit()
    // does when the opening steps fail.
    statement = std::make_shared<Statement>(connection.prepare(sql));
    statements_.insert(sql, statement);
  }
  // This copy shares the caller's buffer and keeps it alive, so its address cannot be reused for a
  // different text and match the quick test by mistake.
  last_ = sql;
  lastStatement_ = statement;
  return *statement;
}

DbContext::DbContext(Connection& connection, StatementCache& cache) : connection_(connection), cache_(cache) {}

StatementLease DbContext::prepared(const QString& sql) { return StatementLease(cache_.get(connection_, sql)); }

// Reports the writes only after the statement has run, so a failing one throws without announcing
// a change. The count is read before any other statement can run on the connection.
std::int64_t DbContext::execute(const QString& sql, const std::vector<SqlValue>& args,
                                const std::vector<TableUpdate>& writes) {
  StatementLease st = prepared(sql);
  st->bindAll(args);
  st->run();
  const std::int64_t changed = connection_.changes();
  reportUpdates(writes);
  return changed;
}

// Returns the number of updates reported so far, the mark rollback() needs to forget those of this
// level. The depth rises only after the SQL succeeded, so a begin() that throws must not be
// followed by a rollback().
std::size_t DbContext::begin() {
  if (depth_ == 0) {
    // A transaction this job did not open would swallow its work: whatever
    // left it open was told it failed, so it is undone rather than joined.
    if (connection_.inTransaction()) abandonOpenTransaction(connection_);
    connection_.exec(QStringLiteral("BEGIN"));
  } else {
    // Savepoints are named by depth: the outer begin() runs BEGIN and makes the depth 1, a nested
    // one creates s1 and makes it 2. commit() at depth 2 then releases s1.
    connection_.exec(QStringLiteral("SAVEPOINT s%1").arg(depth_));
  }
  ++depth_;
  return updates_.size();
}

// The depth drops only once the COMMIT or RELEASE went through: a failed one
// leaves the level open for the rollback that follows.
void DbContext::commit() {
  if (depth_ == 1) {
    connection_.exec(QStringLiteral("COMMIT"));
  } else {
    connection_.exec(QStringLiteral("RELEASE s%1").arg(depth_ - 1));
  }
  --depth_;
}

// Lowers the depth first, so that it names the savepoint to undo: from depth 2 it becomes 1, which
// is s1. A failed ROLLBACK is logged and not thrown, so that it does not replace the error that
// led here.
void DbContext::rollback(std::size_t mark) {
  --depth_;
  try {
    if (depth_ == 0) {
      if (connection_.inTransaction()) connection_.exec(QStringLiteral("ROLLBACK"));
    } else {
      // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE has to remove it.
      // The one arg() call fills in both places.
      connection_.exec(QStringLiteral("ROLLBACK TO s%1; RELEASE s%1").arg(depth_));
    }
  } catch (const std::exception& e) {
    // SQLite may already have rolled back on its own (e.g. after a full disk).
    logFailure(logDb, "Rollback failed", std::current_exception());
  }
  if (depth_ == 0 && connection_.inTransaction()) abandonOpenTransaction(connection_);
  // Forgets the updates reported since the matching begin(), as their writes are undone. The min
  // keeps resize() from adding empty updates if the list has become shorter than the mark.
  updates_.resize(std::min(updates_.size(), mark));
}

// Logs a failed ROLLBACK instead of throwing. The worker calls this outside its try block, where
// an exception would leave the thread function and end the program.
void abandonOpenTransaction(const Connection& connection) {
  qCWarning(logDb) << "Rolling back a transaction left open by an earlier job";
  try {
    connection.exec(QStringLiteral("ROLLBACK"));
  } catch (const std::exception&) {
    logFailure(logDb, "Rollback of a left-open transaction failed", std::current_exception());
  }
}

// A new limit of -1 makes sqlite3_limit report the current value without changing it.
int DbContext::variableLimit() const { return sqlite3_limit(connection_.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1); }

// --- batch

void Batch::customStatement(QString sql, std::vector<SqlValue> args, std::vector<TableUpdate> writes) {
  // Nothing runs yet: the step owns its text, arguments and writes until runIn() executes it on
  // the worker.
  steps_.push_back([sql = std::move(sql), args = std::move(args), writes = std::move(writes)](DbContext& c) {
    c.execute(sql, args, writes);
  });
}

// Runs the steps in the order they were added and stops at the first that throws. Undoing the
// earlier ones is up to the surrounding transaction, which Database::batch() asks for.
void Batch::runIn(DbContext& context) const {
  for (const auto& step : steps_) step(context);
}

// --- worker

class Worker {
 public:
  using Job = std::function<void(Connection&, StatementCache&)>;

  Worker() : thread_([this] { loop(); }) {}
  ~Worker() {
    {
      // Set under the lock, so the loop cannot miss it between testing its condition and going to
      // sleep. The join then waits until the queue has been worked off, so destroying a worker can
      // take as long as its remaining jobs.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void post(Job job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void loop() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        // Wakes for a job or for the stop. An empty queue after the wait can therefore only mean
        // that the worker is stopping.
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Jobs already sent still run before the worker stops.
        if (jobs_.empty()) break;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Runs without the lock, so post() does not wait for a long job. A job must not throw, since
      // nothing here would catch it; submit() turns errors into an exception_ptr for that reason.
      job(connection_, cache_);
    }
    // Statements have to be finalized before their connection is closed, so the cache goes first,
    // and both happen on the thread that used them.
    cache_.clear();
    connection_.close();
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  Connection connection_;
  StatementCache cache_;
  std::thread thread_;  // last: starts after the members above exist
};

// --- database

struct Database::Watch {
  // A registered query. At most one run is outstanding at a time, and further writes are merged
  // into the dirty flag. The worker calls job; the flags are changed on the Database's side, so
  // they need no lock.
  std::uint64_t id = 0;
  QSet<QString> tables;
  std::function<std::function<void()>(DbContext&)> job;
  std::function<void(std::exception_ptr)> onFailure;
  bool alive = true;
  bool pending = false;  // a run is queued or running
  bool dirty = false;    // a write arrived while it was pending
};

// Held by shared pointer and copied into each job, so the worker can open the file without
// reaching into the Database object.
struct Database::OpenState {
  PathProvider path;
  OpenStep onOpen;
};

// Nothing is opened here: the first job opens the connection, and a failed
// opening is tried again by the next job.
Database::Database(PathProvider path, OpenStep onOpen, QObject* parent)
    : QObject(parent),
      open_(std::make_shared<OpenState>(OpenState{std::move(path), std::move(onOpen)})),
      worker_(std::make_unique<Worker>()) {}

Database::~Database() { finishJobs(); }

// Ends the watches first, so that a completion arriving later neither delivers nor queues another
// run. Resetting the worker then blocks until the queued jobs are done. No job may be submitted
// afterwards, as worker_ is null; the second call from the destructor finds nothing left to stop.
void Database::finishJobs() {
  for (auto& [id, watch] : watches_) watch->alive = false;
  worker_.reset();
}

// The empty job exists for its side effect, opening the connection. Its error can be dropped,
// because the next job tries the opening again and reports a failure to its own caller.
void Database::openAhead() {
  submit(
      false, [](DbContext&) {}, [](std::exception_ptr) {});
}

// Queues work for the worker and has done called later through the event loop, with a null pointer
// on success. Jobs run one at a time in the order they were submitted.
void Database::submit(bool inTransaction, std::function<void(DbContext&)> work,
                      std::function<void(std::exception_ptr)> done) {
  QPointer<Database> self(this);
  auto state = open_;
  worker_->post([self, state, inTransaction, work = std::move(work), done = std::move(done)](
                    Connection& connection, StatementCache& cache) mutable {
    std::exception_ptr error;
    std::vector<TableUpdate> updates;
    try {
      if (!connection.isOpen()) {
        if (sqliteLibraryVersion() < kMinimumSqliteVersion) {
          throw SqliteError(1, 1,
                            QStringLiteral("SQLite %1 is too old, 3.35.0 or later is needed")
                                .arg(QString::fromUtf8(sqlite3_libversion())));
        }
        // The path is asked for at each attempt, so a retry after a failure can get a different
        // one.
        const QString file = state->path();
        Connection opened = Connection::open(file);
        // Before the first write, so the log files SQLite adds take the same mode.
        restrictFileToOwner(file);
        DbContext openContext(opened, cache);
        try {
          if (state->onOpen) state->onOpen(openContext);
        } catch (...) {
          // Statements prepared by the opening steps belong to the connection about to be dropped,
          // and the next attempt must not find them.
          cache.clear();
          throw;
        }
        // After the opening steps, so a file they refuse is left as it was.
        opened.useDurableJournal();
        // The worker's connection is replaced only once all opening steps have succeeded. After a
        // failure before this it stays closed, and the next job starts the opening from the
        // beginning.
        connection = std::move(opened);
      }
      DbContext context(connection, cache);
      try {
        if (inTransaction) {
          context.transaction([&work](DbContext& c) { work(c); });
        } else {
          work(context);
        }
      } catch (...) {
        // A job outside a transaction may have written something before it failed, and watches
        // still have to hear of that. For levels that were rolled back, rollback() has already
        // removed the updates.
        updates = context.takeUpdates();
        throw;
      }
      updates = context.takeUpdates();
    } catch (...) {
      error = std::current_exception();
    }
    // No job's open transaction outlives it: the next one would nest into it.
    if (connection.inTransaction()) {
      abandonOpenTransaction(connection);
      // An error the job raised itself is kept, as it says more. This one is for a job that seemed
      // to succeed but whose open work has just been undone.
      if (!error) {
        error = std::make_exception_ptr(
            SqliteError(1, 1, QStringLiteral("the job ended inside a transaction it did not finish")));
      }
      updates.clear();
    }
    QMetaObject::invokeMethod(
        self.data() ? static_cast<QObject*>(self.data()) : qApp,
        [self, updates = std::move(updates), error, done = std::move(done)]() {
          // Watches are queued before done runs, so the rerun of an idle watch comes ahead of any
          // job that done submits.
          if (self && !updates.empty()) self->notifyUpdates(updates);
          done(error);
        },
        Qt::QueuedConnection);
  });
}

// Passes true for the transaction, so the steps take effect together or not at all. The shared
// pointer lets the worker's closure own the batch while the coroutine is suspended.
QCoro::Task<> Database::batch(Batch batch) {
  auto steps = std::make_shared<Batch>(std::move(batch));
  detail::JobAwaiter<void> awaiter(this, true, [steps](DbContext& c) { steps->runIn(c); });
  co_await awaiter;
}

// The job runs on the worker and returns a function that is later called on the Database's side to
// deliver the rows. A first run is queued at once, so the watcher gets its initial rows without
// waiting for a write.
Subscription Database::watchTables(QSet<QString> tables, std::function<std::function<void()>(DbContext&)> job,
                                   std::function<void(std::exception_ptr)> onFailure) {
  auto watch = std::make_shared<Watch>();
  watch->id = ++nextWatchId_;
  watch->tables = std::move(tables);
  watch->job = std::move(job);
  watch->onFailure = std::move(onFailure);
  watches_.emplace(watch->id, watch);
  schedule(watch);
  QPointer<Database> self(this);
  // Weak, so a subscription that is kept for long does not hold on to the watch and what its
  // callbacks captured.
  std::weak_ptr<Watch> weak = watch;
  return Subscription([self, weak] {
    auto w = weak.lock();
    if (!w) return;
    // Erasing alone is not enough: a queued run still holds the watch, and this flag stops it from
    // delivering.
    w->alive = false;
    if (self) self->watches_.erase(w->id);
  });
}

// Merges bursts of writes: if three arrive while a run is outstanding, each sets dirty and one
// rerun follows.
void Database::schedule(const std::shared_ptr<Watch>& watch) {
  if (watch->pending) {
    watch->dirty = true;
    return;
  }
  watch->pending = true;
  watch->dirty = false;
  // A slot shared by both closures: the worker fills it, and the completion posted afterwards
  // reads it.
  auto deliver = std::make_shared<std::function<void()>>();
  submit(
      false,
      [watch, deliver](DbContext& context) {
        // The watcher's own job turns its failures into a delivery of the error.
        *deliver = watch->job(context);
      },
      [this, watch, deliver](std::exception_ptr error) {
        // Cleared before the delivery, so a write noticed while the listener runs queues a fresh
        // run at once.
        watch->pending = false;
        // Comes before any use of this, because finishJobs() clears alive for the registered
        // watches before the Database goes away.
        if (!watch->alive) return;
        if (error) {
          logFailure(logDb, "Watched query failed to run", error);
          if (watch->onFailure) watch->onFailure(error);
        } else if (*deliver) {
          (*deliver)();
          markRowsDelivered(watch->tables);
        }
        // Tested again because the listener may have ended its own watch. After an error with no
        // write in between, the watch rests until the next update of its tables.
        if (watch->alive && watch->dirty) schedule(watch);
      });
}

// The kind of an update counts only for the propagation rules; watches are matched by table name,
// so any kind of write to a watched table reruns them.
void Database::notifyUpdates(const std::vector<TableUpdate>& updates) {
  const auto all = propagateUpdates(updates, rules_);
  QSet<QString> tables;
  for (const auto& u : all) tables.insert(u.table);
  // Listeners may start or end watches while we go.
  std::vector<std::shared_ptr<Watch>> hit;
  for (const auto& [id, watch] : watches_) {
    if (watch->tables.intersects(tables)) hit.push_back(watch);
  }
  for (const auto& watch : hit) {
    // A watch collected above may have been ended by the time its turn comes.
    if (watch->alive) schedule(watch);
  }
}

}  // namespace veltrix::db
