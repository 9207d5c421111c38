#pragma once
// The notes part of the sample world: notes in several categories of a few
// lots, by several users, with photos whose full images and thumbnails the
// stand-in serves, and the answers of the note endpoints.

#include "fake_service/sample_data.h"
#include "model/job_site_note.h"

#include <optional>
#include <vector>

namespace veltrix::sample {

// Adds the sample notes (after `notes`, the older ones) and their photos.
void addNoteSamples(SyncResultsBuilder& results, std::vector<JobSiteNote> notes);
void serveNoteSample(test::FakeService& service, const SignedInGuard& signedIn);
// The full image of a photo uploaded in this run, for a GET of its address.
std::optional<test::FakeResponse> uploadedPhotoAnswer(const test::RecordedRequest& request);

}  // namespace veltrix::sample
