// Initial results written while the answer is still being read, against the
// stand-in service and a real database file.

#include "controllers/sync_stream.h"
#include "controllers/sync_service.h"

#include "api/body_pipe.h"

#include "support/sync_fixture.h"
#include "sync_samples.h"

#include <gmock/gmock.h>

#include <chrono>
#include <future>

namespace veltrix {
namespace {

using namespace test::samples;
using test::FakeResponse;
using test::runTask;

// More rows than go to the database in one chunk.
constexpr int kManyLots = 2500;

std::vector<Json> manyLots() {
  std::vector<Json> lots;
  for (int i = 0; i < kManyLots; ++i) lots.push_back(lot("M" + std::to_string(i), 3, 2, std::to_string(i)));
  return lots;
}

std::vector<Json> tasksOfManyLots(int firstId) {
  std::vector<Json> tasks;
  for (int i = 0; i < kManyLots; ++i) tasks.push_back(task(firstId + i, "M" + std::to_string(i)));
  return tasks;
}

// A world of a market, a builder and a community with many lots and their tasks.
Json largeInitial(const char* serverTime, std::vector<Json> tasks) {
  return result("initial", serverTime, {5},
                {{"markets", {market(1)}},
                 {"accounts", {account(2, 1)}},
                 {"communities", {community(3, 1)}},
                 {"job_sites", manyLots()},
                 {"job_site_tasks", std::move(tasks)}});
}

class SyncStreamTest : public test::SyncServiceWorld {
 protected:
  // One attempt with this answer; its failure text, or nothing.
  std::optional<std::string> syncWith(const std::string& body) {
    service.once("GET", QStringLiteral("/sync/fetch"), FakeResponse::json(QByteArray::fromStdString(body)));
    sync->resetLastSyncAttempt();
    try {
      runTask(sync->trySync());
    } catch (const std::exception& e) {
      return e.what();
    }
    return std::nullopt;
  }
  // The stored world of the first sync, to see that a failed one keeps it.
  void storeSmallWorld() {
    ASSERT_EQ(syncWith(answer({result("initial", kT0, {},
                                      {{"markets", {market(1)}},
                                       {"accounts", {account(2, 1)}},
                                       {"communities", {community(3, 1)}},
                                       {"job_sites", {lot("L1", 3, 2, "1")}}})})),
              std::nullopt);
  }
  void expectSmallWorldKept() {
    EXPECT_EQ(texts("SELECT job_site_id_external FROM JobSite"), QStringList{"L1"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteTask"), 0);
    EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT0));
  }
};

TEST_F(SyncStreamTest, ALargeInitialResultIsStoredWholeThenADeltaAfterIt) {
  storeSmallWorld();
  const auto failure = syncWith(answer({largeInitial(kT0, tasksOfManyLots(1)),
                                        result("delta", kT1, {6}, {{"job_site_tasks", {task(1, "M0", "Renamed")}}})}));
  ASSERT_EQ(failure, std::nullopt);
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSite"), kManyLots);
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSite WHERE job_site_id_external = 'L1'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteTask"), kManyLots);
  EXPECT_EQ(texts("SELECT task_name FROM JobSiteTask WHERE job_site_task_id = 1"), QStringList{"Renamed"});
  // Rows of one list keep their order.
  EXPECT_EQ(texts("SELECT job_site_id_external FROM JobSite ORDER BY rowid LIMIT 2"), (QStringList{"M0", "M1"}));
  EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT1));
}

TEST_F(SyncStreamTest, ChildrenBeforeTheirParentsAreStoredAllTheSame) {
  Json initial = result("initial", kT0, {}, {{"job_site_tasks", tasksOfManyLots(1)}});
  initial["job_sites"] = manyLots();
  initial["communities"] = Json::array({community(3, 1)});
  initial["accounts"] = Json::array({account(2, 1)});
  initial["markets"] = Json::array({market(1)});
  ASSERT_EQ(syncWith(answer({initial})), std::nullopt);
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteTask"), kManyLots);
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSite"), kManyLots);
}

TEST_F(SyncStreamTest, AnAnswerThatBreaksAfterRowsWereWrittenStoresNothing) {
  storeSmallWorld();
  const auto withTask = [](Json extra) {
    std::vector<Json> tasks = tasksOfManyLots(1);
    tasks.push_back(std::move(extra));
    return answer({largeInitial(kT1, std::move(tasks))});
  };
  const std::string whole = answer({largeInitial(kT1, tasksOfManyLots(1))});
  Json missingId = task(99'999, "M0");
  missingId.erase("job_site_task_id");
  Json outOfRange = task(99'999, "M0");
  outOfRange["created_by"] = Json::number_unsigned_t(1) << 63;
  // A later result without its server time, before the closing "]}".
  std::string brokenLater = whole;
  brokenLater.insert(brokenLater.size() - 2, R"(,{"sync_type":"delta"})");
  std::string deep = whole;
  const std::string tasksKey = "\"job_site_tasks\":[";
  deep.insert(deep.find(tasksKey) + tasksKey.size(), std::string(300, '[') + std::string(300, ']') + ",");

  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"a record of a streamed list without its id", withTask(missingId)},
      {"an integer out of range in a streamed record", withTask(outOfRange)},
      {"a task given twice", withTask(task(1, "M1"))},
      {"a later result that does not decode", brokenLater},
      {"text cut off", whole.substr(0, whole.size() - 1000)},
      {"nesting too deep inside a streamed list", deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(syncWith(c.body), std::nullopt);
    EXPECT_FALSE(sync->isSyncing());
    expectSmallWorldKept();
  }
}

TEST_F(SyncStreamTest, AnAnswerWhoseConnectionBreaksAfterRowsWereWrittenStoresNothingAndSaysWhy) {
  storeSmallWorld();
  // Half the text arrives, more rows than one chunk among it, then the connection closes.
  FakeResponse cut = FakeResponse::json(QByteArray::fromStdString(answer({largeInitial(kT1, tasksOfManyLots(1))})));
  cut.closeMidBody = true;
  service.once("GET", QStringLiteral("/sync/fetch"), cut);
  sync->resetLastSyncAttempt();
  std::string failure = "(no failure)";
  try {
    runTask(sync->trySync());
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The connection's failure, not the decoding's of a text cut short.
  EXPECT_THAT(failure, ::testing::HasSubstr("Connection closed while receiving data"));
  EXPECT_FALSE(sync->isSyncing());
  expectSmallWorldKept();
}

TEST_F(SyncStreamTest, ADecodingThatFailsBeforeTheBodyEndsStopsReadingAndReturns) {
  // A record that does not decode, and the rest of the answer never comes.
  const std::string whole = answer({largeInitial(kT1, tasksOfManyLots(1))});
  const std::string lotsKey = "\"job_sites\":[";
  const std::string start = whole.substr(0, whole.find(lotsKey) + lotsKey.size()) + R"({"job_site_id":"one"},)";
  auto body = std::make_shared<api::BodyPipe>();
  body->take(QByteArray::fromStdString(start));
  SyncStream stream(*db);
  bool abandoned = false;
  auto decoding = std::async(std::launch::async, [&] {
    const auto abandon = [&] {
      abandoned = true;
      body->stopReading();
    };
    try {
      stream.decode(body->stream(), abandon);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("(decoded)");
  });
  // The limit only ends a failing build's wait: the decoding returns at once or never.
  const bool returned =
      test::waitUntil([&] { return decoding.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  if (!returned) body->finish();
  EXPECT_TRUE(returned);
  EXPECT_THAT(decoding.get(), ::testing::HasSubstr("JobSite"));
  EXPECT_TRUE(abandoned);
}

TEST_F(SyncStreamTest, AnInitialResultThatNamesItsTypeLateIsStoredAsAWhole) {
  storeSmallWorld();
  // The type comes after the lists, so nothing can be written before it is known.
  Json late = Json::object();
  late["job_sites"] = Json::array({lot("L9", 3, 2, "9")});
  late["communities"] = Json::array({community(3, 1)});
  late["accounts"] = Json::array({account(2, 1)});
  late["markets"] = Json::array({market(1)});
  late["server_time"] = kT1;
  late["sync_type"] = "initial";
  ASSERT_EQ(syncWith(answer({late})), std::nullopt);
  EXPECT_EQ(texts("SELECT job_site_id_external FROM JobSite"), QStringList{"L9"});
  EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT1));
}

}  // namespace
}  // namespace veltrix
