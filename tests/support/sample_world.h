#pragma once
// The sample world the stand-in serves (scripts/run), written to a database
// as its first sync writes it, for tests of pages over that world. A test
// binary that uses it links veltrix_sample_data.

#include "controllers/sync_batches.h"
#include "database/app_db.h"
#include "fake_service/fake_service.h"
#include "fake_service/sample_data.h"
#include "fake_service/sample_store.h"
#include "model/serializers.h"
#include "model/sync_response.h"
#include "support/test_support.h"

#include <nlohmann/json.hpp>

namespace veltrix::test {

inline void writeSampleWorld(db::AppDb& db) {
  const auto response = standardSerializers().fromJson<SyncResponse>(
      nlohmann::ordered_json::parse(sample::initialSyncAnswer().toStdString()));
  db::Batch batch;
  sync::AfterCommit nothingWaits;
  sync::addInitialSteps(batch, db, (*response.results())[0], nothingWaits);
  runTask(db.batch(std::move(batch)));
}

// The stand-in serves the sample world from its seeds, `token` signed in
// as its demo user, and the database holds that world: a page's changes
// reach a service that keeps them, and refuses a route on demand
// (sample::refuseRoute). Returns the demo user's id.
inline std::int64_t serveSampleWorldAsDemo(FakeService& service, const QString& token, db::AppDb& db) {
  sample::SampleStore::reset();
  sample::serveSample(service);
  const auto demo = sample::findUser(QStringLiteral("demo"), QStringLiteral("demo"));
  sample::openSession(token, *demo);
  writeSampleWorld(db);
  return demo->user.userId();
}

// Lifts every refusal and forgets what the stand-in kept.
inline void leaveSampleWorld() {
  sample::liftAllRefusals();
  sample::SampleStore::reset();
}

}  // namespace veltrix::test
