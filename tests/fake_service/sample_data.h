#pragma once
// The sample world of the local stand-in: a division with two markets,
// builders, communities, lots at various stages, notes and users.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "model/user.h"
#include "model/user_role.h"

namespace veltrix {
class SyncResultsBuilder;
}

namespace veltrix::test {
class FakeService;
struct RecordedRequest;
struct FakeResponse;
}

namespace veltrix::sample {

struct SampleUser {
  User user;
  QString password;
  QList<UserRole> roles;
};

// The users who can sign in to the stand-in.
const QList<SampleUser>& sampleUsers();
// The user with that name and password, when there is one.
std::optional<SampleUser> findUser(const QString& username, const QString& password);

// Lets the stand-in accept `token` as a session of `user`, as one kept from
// an earlier run.
void openSession(const QString& token, const SampleUser& user);

// Answers only signed-in requests (401 for a missing or unknown token),
// with the signed-in user's roles.
std::function<test::FakeResponse(const test::RecordedRequest&)> signedIn(
    std::function<test::FakeResponse(const test::RecordedRequest&)> answer);

// The answer of "/sync/fetch": one initial batch with everything.
QByteArray initialSyncAnswer();

// The stand-in's routes for the sample world: sign-in with the sample users'
// passwords and a session token, sign-out, the sync (initial, then empty
// deltas), lot updates (answered with the sample lot and the sent fields),
// password reset; every other signed-in request gets 404, and a
// request without a known token 401. Answers to signed-in requests carry the
// user's roles.
void serveSample(test::FakeService& service);

// Wraps an answer so that only signed-in requests get it.
using SignedInGuard = std::function<std::function<test::FakeResponse(const test::RecordedRequest&)>(
    std::function<test::FakeResponse(const test::RecordedRequest&)>)>;

// The communities part: aliases, a team and its assignment, a builder and a
// community without lots (sample_communities.cpp), and the answers of the
// community, crawler and lot import endpoints.
void addCommunitySamples(SyncResultsBuilder& results);
void serveCommunitySample(test::FakeService& service, const SignedInGuard& signedIn);

// The builders, divisions and markets part (sample_orgs.cpp) and the answers
// of the builder, division and market endpoints.
void addOrgSamples(SyncResultsBuilder& results);
void serveOrgSample(test::FakeService& service, const SignedInGuard& signedIn);

}  // namespace veltrix::sample
