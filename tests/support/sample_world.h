#pragma once
// The sample world the stand-in serves (scripts/run), written to a database
// as its first sync writes it, for tests of pages over that world. A test
// binary that uses it links veltrix_sample_data.

#include "controllers/sync_batches.h"
#include "database/app_db.h"
#include "fake_service/sample_data.h"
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

}  // namespace veltrix::test
