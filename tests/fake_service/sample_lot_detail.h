#pragma once
// The lot pages' part of the sample world: tasks on the first lots, open
// and completed by the sample users, and the lot deletion of the service.

#include "fake_service/fake_service.h"
#include "fake_service/sample_data.h"
#include "model/sync_results.h"

namespace veltrix::sample {

void addLotDetailSamples(SyncResultsBuilder& results);
void serveLotDetailSamples(test::FakeService& service, const SignedInGuard& signedIn);

}  // namespace veltrix::sample
