#pragma once
// The sample world of the local stand-in: a division with two markets,
// builders, communities, lots at various stages, notes and users.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "model/user.h"
#include "model/user_role.h"

namespace veltrix {
class JobSite;
class SyncResultsBuilder;
}  // namespace veltrix

namespace veltrix::test {
class FakeService;
struct RecordedRequest;
struct FakeResponse;
}  // namespace veltrix::test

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
// Forgets the session of `token`, as a restart of the stand-in does: its
// next request gets 401.
void closeSession(const QString& token);

// Makes the stand-in refuse every signed-in request of `route` ("/jobsite/
// update") with `message` until lifted, as the service refuses a change it
// will not take: a result whose success is false, or, with a `status` of
// 400 or more, that status with the message. The program's own routes do the
// same for local runs: POST "/sample/refuse" with {"route", "message",
// "status"} and POST "/sample/lift" with {"route"} (none lifts every one).
void refuseRoute(const QString& route, const QString& message, int status = 200);
void liftRefusal(const QString& route);
void liftAllRefusals();

// Answers only signed-in requests (401 for a missing or unknown token),
// with the signed-in user's roles, and refuses those of a refused route.
std::function<test::FakeResponse(const test::RecordedRequest&)> signedIn(
    std::function<test::FakeResponse(const test::RecordedRequest&)> answer);

// The answer of "/sync/fetch" without a time: one initial batch with the
// whole world as the stand-in now keeps it.
QByteArray initialSyncAnswer();
// The same before any change: the sample world as its seeds make it.
QByteArray seedSyncAnswer();

// The stand-in's routes for the sample world: sign-in with the sample users'
// passwords and a session token, sign-out, the sync (initial, then the
// records changed since the time asked for), lot updates (the kept lot with
// the flagged fields applied), password reset; every other signed-in request
// gets 404, and a request without a known token 401. Answers to signed-in
// requests carry the user's roles. The world starts again from its seeds.
void serveSample(test::FakeService& service);

// Wraps an answer so that only signed-in requests get it.
using SignedInGuard = std::function<std::function<test::FakeResponse(const test::RecordedRequest&)>(
    std::function<test::FakeResponse(const test::RecordedRequest&)>)>;

// The communities part: aliases, a team and its assignment, a builder and a
// community without lots (sample_communities.cpp), and the answers of the
// community, crawler and lot import endpoints.
void addCommunitySamples(SyncResultsBuilder& results);
void serveCommunitySample(test::FakeService& service, const SignedInGuard& signedIn);
// The tasks part: tasks on every other of the given lots, the service's task
// names and the division's triggers (sample_tasks.cpp), and the answers of
// the task completion and trigger endpoints.
void addTaskSamples(SyncResultsBuilder& results, const std::vector<JobSite>& lots);
void serveTaskSample(test::FakeService& service, const SignedInGuard& signedIn);
// Has the service give these names, by the seed's name, where it names a
// record outside the sample store: its task names, the markets and builders
// its triggers name, the users, divisions and markets of the users page.
// Lasts until the sample is served again.
void renameSamples(const std::map<QString, QString>& renamed);
// The name the service gives for a seed's name.
QString servedName(const QString& seed);
// The task part's answers named anew (sample_tasks.cpp).
void renameTaskSamples();

// The builders, divisions and markets part (sample_orgs.cpp) and the answers
// of the builder, division and market endpoints.
void addOrgSamples(SyncResultsBuilder& results);
void serveOrgSample(test::FakeService& service, const SignedInGuard& signedIn);

}  // namespace veltrix::sample
