// Kill -9 of the client in the middle of its background work. A child
// process runs the real sync service and outbox dispatcher against the
// stand-in service; it is killed at twenty moments of an initial sync, of
// deltas and of outbox passes, then started again over the same files.
// After every kill the file is sound, each sync result is stored whole or
// not at all (and never behind a stored server time that claims it), and no
// queued item is lost; at the end every queued change reaches the service.

#include "database/sqlite.h"
#include "fake_service/fake_service.h"
#include "model/job_site_result.h"
#include "model/serializers.h"
#include "support/test_support.h"
#include "sync_samples.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace veltrix::test {
namespace {

using namespace samples;

constexpr int kKills = 20;
// Deltas the stand-in hands out after the initial result.
constexpr int kDeltas = 40;
constexpr int kLotsPerResult = 10;
constexpr int kResultsPerAnswer = 3;
const QDateTime kBaseTime = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);

std::string serverTime(int result) {
  return kBaseTime.addSecs(60LL * result).toString(Qt::ISODateWithMs).toStdString();
}

// The result a stored server time names: 0 the initial one, then the deltas.
std::optional<int> resultOf(const QString& time) {
  const QDateTime parsed = QDateTime::fromString(time, Qt::ISODateWithMs);
  if (!parsed.isValid()) return std::nullopt;
  return int(kBaseTime.secsTo(parsed) / 60);
}

QString lotPrefix(int result) { return result == 0 ? QStringLiteral("I-") : QStringLiteral("D%1-").arg(result); }

Json resultJson(int index) {
  std::vector<Json> lots;
  for (int i = 0; i < kLotsPerResult; ++i) {
    const std::string id = (lotPrefix(index) + QString::number(i)).toStdString();
    lots.push_back(lot(id, 3, 2, id));
  }
  if (index == 0) {
    return result("initial", serverTime(0), {1000},
                  {{"markets", {market(1)}},
                   {"accounts", {account(2, 1)}},
                   {"communities", {community(3, 1)}},
                   {"community_accounts", {communityAccount(4, 3, 2)}},
                   {"job_sites", lots}});
  }
  return result("delta", serverTime(index), {1000 + index}, {{"job_sites", lots}});
}

class CrashTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(service.start());
    service.on("GET", QStringLiteral("/sync/fetch"), [this](const RecordedRequest& request) {
      seen();
      const QString last = request.queryValue(QStringLiteral("last_update"));
      const int next = last.isEmpty() ? 0 : resultOf(last).value_or(kDeltas) + 1;
      // A few results per answer: they are stored one after the other.
      Json body = {{"results", Json::array()}};
      for (int r = next; r <= std::min(next + kResultsPerAnswer - 1, kDeltas); ++r)
        body["results"].push_back(resultJson(r));
      return FakeResponse::json(QByteArray::fromStdString(body.dump()));
    });
    service.on("POST", QStringLiteral("/sync/ack"), [this](const RecordedRequest&) {
      seen();
      return FakeResponse::empty();
    });
    JobSiteResult::Builder accepted;
    accepted.success(true);
    const QByteArray acceptedBody = QByteArray::fromStdString(standardSerializers().toJson(accepted.build()).dump());
    service.on("POST", QStringLiteral("/jobsite/update"), [this, acceptedBody](const RecordedRequest& request) {
      const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
      if (body.is_object() && body.contains("job_site_id_external"))
        ++delivered[QString::fromStdString(body["job_site_id_external"].get<std::string>())];
      seen();
      return FakeResponse::json(acceptedBody);
    });
    folder = tempPath();
  }

  // Counts a request of the running child and kills it at the chosen one.
  void seen() {
    if (++requests == killAtRequest) killChild();
  }

  void killChild() {
    if (child && child->state() != QProcess::NotRunning) child->kill();  // SIGKILL
  }

  void readQueued() {
    while (child->canReadLine()) {
      const QByteArray line = child->readLine().trimmed();
      if (line.startsWith("queued ")) queued.insert(line.mid(7).toInt());
    }
  }

  void startChild(const char* mode) {
    requests = 0;
    child = std::make_unique<QProcess>();
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(child.get(), &QProcess::readyReadStandardOutput, [this] { readQueued(); });
    child->start(QStringLiteral(VELTRIX_CRASH_CHILD), {folder, service.baseUrl(), QString::fromLatin1(mode)});
    ASSERT_TRUE(waitUntil([this] { return child->state() != QProcess::Starting; }));
    ASSERT_EQ(child->state(), QProcess::Running) << child->errorString().toStdString();
  }

  bool waitForChildEnd() {
    const bool ended = waitUntil([this] { return child->state() == QProcess::NotRunning; });
    if (ended) readQueued();
    return ended;
  }

  std::optional<int> storedResult() {
    QFile file(QDir(folder).filePath(QStringLiteral("veltrix.gs")));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_object() || !json.contains("lastSyncServerTime")) return std::nullopt;
    return resultOf(QString::fromStdString(json["lastSyncServerTime"].get<std::string>()));
  }

  void checkFiles(const std::string& moment) {
    SCOPED_TRACE(moment);
    const QString file = QDir(folder).filePath(QStringLiteral("veltrix-v011.db"));
    if (!QFile::exists(file)) return;
    db::Connection c = db::Connection::open(file);
    auto scalar = [&c](const QString& sql) {
      db::Statement st = c.prepare(sql);
      return st.step() ? st.columnText(0) : QString();
    };
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    if (scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt() == 0) return;  // killed before the schema

    // A result is stored whole or not at all.
    std::map<QString, int> lotsByResult;
    db::Statement lots = c.prepare(QStringLiteral(
        "SELECT substr(job_site_id_external, 1, instr(job_site_id_external, '-')), COUNT(*) FROM JobSite GROUP BY 1"));
    while (lots.step()) lotsByResult[lots.columnText(0)] = int(lots.columnInt(1));
    for (const auto& [prefix, count] : lotsByResult) EXPECT_EQ(count, kLotsPerResult) << prefix.toStdString();
    // A stored server time never runs ahead of what is stored.
    if (const auto stored = storedResult()) {
      for (int r = 0; r <= *stored; ++r)
        EXPECT_EQ(lotsByResult[lotPrefix(r)], kLotsPerResult) << "result " << r << " behind stored time " << *stored;
    }
    // Every item the child was told is stored is there.
    for (int n : queued) {
      EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OutgoingItem WHERE entity_id = 'Q%1'").arg(n)).toInt(), 1)
          << "queued item " << n;
    }
  }

  FakeService service;
  QString folder;
  std::unique_ptr<QProcess> child;
  int requests = 0;
  int killAtRequest = -1;
  QSet<int> queued;
  std::map<QString, int> delivered;
};

TEST_F(CrashTest, KilledAtTwentyMomentsTheFilesStaySoundAndEveryQueuedChangeIsSentAfterwards) {
  QRandomGenerator random(20240501);
  for (int kill = 0; kill < kKills; ++kill) {
    // Even kills fall on a request of the child (a fetch before its answer,
    // an acknowledgement, an update the service took but whose answer never
    // arrives); odd ones at a random moment, mostly inside database writes.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [this] { killChild(); });
    std::string moment;
    if (kill % 2 == 0) {
      killAtRequest = 1 + kill / 2 * 3;
      moment = "kill " + std::to_string(kill) + " at request " + std::to_string(killAtRequest);
    } else {
      killAtRequest = -1;
      const int delay = int(random.bounded(20, 600));
      timer.start(delay);
      moment = "kill " + std::to_string(kill) + " after " + std::to_string(delay) + " ms";
    }
    startChild("run");
    ASSERT_TRUE(waitForChildEnd()) << moment;
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit) << moment << ": the child ended by itself";
    checkFiles(moment);
  }
  ASSERT_FALSE(queued.isEmpty());

  killAtRequest = -1;
  startChild("drain");
  ASSERT_TRUE(waitForChildEnd());
  EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child->exitCode(), 0);
  checkFiles("after the drain");
  int twice = 0;
  for (int n : queued) {
    const auto it = delivered.find(QStringLiteral("Q%1").arg(n));
    EXPECT_TRUE(it != delivered.end()) << "queued item " << n << " never reached the service";
    if (it != delivered.end() && it->second > 1) ++twice;
  }
  // An update the service took whose answer the kill cut off is sent again;
  // it sets the same fields to the same values, so the second time changes nothing.
  RecordProperty("queued", int(queued.size()));
  RecordProperty("sent_twice", twice);
  EXPECT_EQ(storedResult().value_or(-1), kDeltas);
}

}  // namespace
}  // namespace veltrix::test
