#pragma once
// An AppDb on a fresh file, with short ways to store the rows the tests need.

#include "database/app_db.h"

#include "support/test_rows.h"
#include "support/test_support.h"

#include <memory>

namespace veltrix::db::testing {

inline Timestamp utcAt(std::int64_t unixSeconds) { return Timestamp::fromUnixSeconds(unixSeconds, true); }
inline Timestamp nowUtc() { return Timestamp::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), true); }
inline Timestamp daysAgo(double days) {
  return Timestamp::fromMicrosecondsSinceEpoch(nowUtc().microsecondsSinceEpoch() - std::int64_t(days * 86400e6), true);
}

class AppDbTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    path = tempFile(QStringLiteral("veltrix-v011.db"));
    db = std::make_unique<AppDb>([p = path] { return p; });
  }

  template <typename T>
  T run(QCoro::Task<T> task) {
    return test::runTask(std::move(task));
  }
  std::int64_t exec(const QString& sql, std::vector<SqlValue> args = {}) {
    return run(db->run<std::int64_t>([sql, args](DbContext& c) { return c.execute(sql, args); }));
  }
  // Every job sent to the database so far has run and handed its answer
  // back, and every watched query its writes ran again its rows: the worker
  // runs jobs in the order they came and hands their answers back in that
  // order.
  void letDatabaseCatchUp() {
    run(db->run<int>([](DbContext&) { return 0; }));
  }
  std::int64_t count(const QString& table, const QString& where = QStringLiteral("1")) {
    return run(db->run<std::int64_t>([=](DbContext& c) {
      std::int64_t n = 0;
      c.forEachRow(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), {},
                   [&n](const ResultRow& r) { n = r.intAt(0); });
      return n;
    }));
  }

  // The audit times of a row made for a test: both at the epoch.
  template <typename Companion>
  static Companion stamped(Companion c) {
    c.createdAt = utcAt(0);
    c.updatedAt = utcAt(0);
    return c;
  }

  void addUser(std::int64_t id, const QString& first, const QString& last, UserType type = UserType::internal,
               bool enabled = true) {
    run(db->user().insertOnConflictUpdate(rows::user(id, first, last, type, enabled)));
  }
  void addMarket(std::int64_t id, const QString& name, bool assigned = true) {
    run(db->market().insert(stamped(rows::market(id, name, assigned))));
  }
  void addCommunity(std::int64_t id, std::int64_t marketId, const QString& name) {
    run(db->community().insert(stamped(rows::community(id, marketId, name))));
  }
  void addAccount(std::int64_t id, std::int64_t marketId, const QString& name) {
    run(db->account().insert(stamped(rows::account(id, marketId, name))));
  }
  void addDivision(std::int64_t id, const QString& name, bool assigned, std::int64_t overdueDays = 14) {
    run(db->division().insert(stamped(rows::division(id, name, assigned, overdueDays))));
  }
  // A market 1 "Austin", community 10 "Oak Hill" and builder 100 "Acme".
  void addOrganisation() {
    addMarket(1, QStringLiteral("Austin"));
    addCommunity(10, 1, QStringLiteral("Oak Hill"));
    addAccount(100, 1, QStringLiteral("Acme"));
  }

  static JobSiteCompanion lot(const QString& id, std::int64_t communityId = 10, std::int64_t accountId = 100,
                              const QString& identifier = {}) {
    JobSiteCompanion c;
    c.jobSiteIdExternal = id;
    c.communityId = communityId;
    c.accountId = accountId;
    c.identifier = identifier.isEmpty() ? id : identifier;
    c.identifierMethod = IdentifierMethod::manual;
    c.createdAt = utcAt(1000);
    c.updatedAt = utcAt(2000);
    return c;
  }
  void addLot(const JobSiteCompanion& c) { run(db->jobSite().insert(c)); }

  static JobSiteNoteCompanion note(const QString& id, const QString& lotId, NoteCategory category = NoteCategory::lot) {
    JobSiteNoteCompanion c;
    c.jobSiteNoteIdExternal = id;
    c.jobSiteIdExternal = lotId;
    c.category = category;
    c.createdAt = utcAt(1000);
    c.createdBy = 1;
    c.updatedAt = utcAt(1000);
    c.updatedBy = 1;
    return c;
  }
  void addNote(const JobSiteNoteCompanion& c) { run(db->jobSiteNote().insert(c)); }

  static JobSiteNoteAttachmentCompanion attachment(const QString& id, const QString& noteId, const QString& lotId) {
    JobSiteNoteAttachmentCompanion c;
    c.jobSiteNoteAttachmentIdExternal = id;
    c.jobSiteNoteIdExternal = noteId;
    c.jobSiteIdExternal = lotId;
    c.fileExtension = QStringLiteral("jpg");
    c.createdAt = utcAt(1000);
    c.createdBy = 1;
    c.updatedAt = utcAt(1000);
    c.updatedBy = 1;
    return c;
  }
  void addAttachment(const JobSiteNoteAttachmentCompanion& c) { run(db->jobSiteNoteAttachment().insert(c)); }

  QString path;
  std::unique_ptr<AppDb> db;
};

// Counts the deliveries of a watched query and keeps the last rows.
template <typename T>
struct Watcher {
  std::vector<T> rows;
  int deliveries = 0;
  Subscription subscription;
  void watch(const Query<T>& query) {
    subscription = query.watch([this](const std::vector<T>& r) {
      rows = r;
      ++deliveries;
    });
  }
  bool waitFor(int n) {
    return test::waitUntil([&] { return deliveries >= n; });
  }
};

}  // namespace veltrix::db::testing
