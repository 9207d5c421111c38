// The session against the loopback stand-in: sign-in, its failures, the
// change of user, sign-out and the end of the session by a 401 answer.

#include "controllers/auth_service.h"

#include <gtest/gtest.h>

#include "api/http_client_error.h"
#include "api/job_site_api.h"
#include "api/veltrix_api.h"
#include "controllers/session_storage.h"
#include "core/settings_store.h"
#include "helpers/storage_extensions.h"
#include "platform/token_store.h"
#include "support/shell_test_support.h"

namespace veltrix {
namespace {

using test::FakeResponse;

// Each test sets up what must exist beforehand, calls startClient() and then works on members
// inherited from SessionTest, such as auth, tokens, store and service.
class AuthServiceTest : public test::SessionTest {
 protected:
  // Reads the token store itself, so a test can compare what is persisted with what auth holds in
  // memory.
  std::optional<QString> storedToken() { return test::runTask(tokens->read()); }
  // The name and password are the same for every user; the user id in the queued answer decides
  // who ends up signed in. The answer is registered with once(), so each call brings its own.
  void signIn(std::int64_t userId, const QString& token) {
    service.once("POST", QStringLiteral("/login"), test::loginAnswer(test::sampleUser(userId), token));
    test::runTask(auth->login(QStringLiteral("ann"), QStringLiteral("pw")));
  }
};

TEST_F(AuthServiceTest, SignInStoresTheSessionAndOpensTheLoadingPage) {
  startClient();
  EXPECT_EQ(currentPath(), QStringLiteral("/login"));
  signIn(7, QStringLiteral("tok-7"));

  const auto request = service.requestsTo(QStringLiteral("/login")).front();
  // The comparison is between lists of pairs, so the order of the fields counts and an extra field
  // fails the test too.
  const QList<QPair<QString, QString>> form = {{"grant_type", "password"},
                                               {"username", "ann"},
                                               {"password", "pw"},
                                               {"client_id", machineIdentifier()},
                                               {"client_secret", ""}};
  EXPECT_EQ(request.form(), form);
  EXPECT_EQ(auth->token.get(), QStringLiteral("tok-7"));
  EXPECT_EQ(auth->user.get(), test::sampleUser(7));
  EXPECT_EQ(storedToken(), QStringLiteral("tok-7"));
  EXPECT_EQ(session::readUser(*store, SettingsKeys::kUser), test::sampleUser(7));
  EXPECT_EQ(session::readUser(*store, SettingsKeys::kLastUser), test::sampleUser(7));
  EXPECT_EQ(storedUsers, std::vector<std::int64_t>{7});
  EXPECT_EQ(currentPath(), QStringLiteral("/loading"));
  // The token never lands in the clear settings file.
  store->flush();
  QFile file(store->filePath());
  // This must stop the test on failure: reading an unopened file yields no bytes, and the search
  // for the token below would then pass without having checked anything.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("tok-7"));
}

TEST_F(AuthServiceTest, FailedSignInsReachTheCallerAndStoreNothing) {
  startClient();
  struct Case {
    const char* name;
    FakeResponse answer;
  };
  // Two HTTP errors, a 200 answer whose user_id is text and which has no token, and a connection
  // closed before any header.
  const Case cases[] = {
      {"refused", FakeResponse::json(R"({"detail":"bad credentials"})", 400)},
      {"server error", FakeResponse::empty(500)},
      {"not a login answer", FakeResponse::json(R"({"user":{"user_id":"x"}})")},
      {"closed",
       [] {
         FakeResponse r;
         r.closeBeforeHeaders = true;
         return r;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A later on() for the same path takes the place of the earlier one, so each round sees its
    // own answer.
    service.on("POST", QStringLiteral("/login"), c.answer);
    EXPECT_THROW(test::runTask(auth->login(QStringLiteral("ann"), QStringLiteral("pw"))), std::exception);
    EXPECT_FALSE(auth->hasToken());
    EXPECT_EQ(storedToken(), std::nullopt);
    EXPECT_FALSE(store->contains(SettingsKeys::kUser));
    // A flag left set would get the next sign-in refused with SignInInProgress. The check for
    // std::exception is too broad to tell that refusal from the failure meant here.
    EXPECT_FALSE(auth->isSigningIn());
    EXPECT_EQ(currentPath(), QStringLiteral("/login"));
  }
}

TEST_F(AuthServiceTest, AnAnswerWithoutDataEndsTheSessionQuietly) {
  startClient();
  signIn(7, QStringLiteral("tok-7"));
  // An empty body with status 200 does not throw, unlike the malformed body in the test above, yet
  // it still ends the session that user 7 had.
  service.once("POST", QStringLiteral("/login"), FakeResponse::empty(200));
  EXPECT_NO_THROW(test::runTask(auth->login(QStringLiteral("ann"), QStringLiteral("pw"))));
  EXPECT_FALSE(auth->hasToken());
  EXPECT_EQ(currentPath(), QStringLiteral("/login"));
}

TEST_F(AuthServiceTest, AnotherUserEmptiesTheLocalDatabaseFirst) {
  startClient();
  signIn(7, QStringLiteral("tok-7"));
  EXPECT_EQ(wipes, 0);  // the first sign-in on a machine
  test::runTask(auth->logout());
  // The token differs but the user id is 7 again. kLastUser outlives the sign-out, so the client
  // can still tell that this is the same person.
  signIn(7, QStringLiteral("tok-7b"));
  EXPECT_EQ(wipes, 0);  // the same user again
  test::runTask(auth->logout());
  signIn(8, QStringLiteral("tok-8"));
  // The front() call below needs at least one recorded wipe, hence ASSERT rather than EXPECT.
  ASSERT_EQ(wipes, 1);
  // Emptied before anything of the new session was stored.
  EXPECT_EQ(tokenAtWipe.front(), std::nullopt);
  EXPECT_EQ(session::readUser(*store, SettingsKeys::kLastUser)->userId(), 8);
}

TEST_F(AuthServiceTest, SignOutEndsTheSessionEvenWhenTheServiceIsUnreachable) {
  startClient();
  signIn(7, QStringLiteral("tok-7"));
  // Roles and the sync time are put in place by hand, so that their removal at sign-out can be
  // seen.
  session::writeRoles(*store, {UserRole::field});
  store->writeString(SettingsKeys::kLastSyncServerTime, QStringLiteral("2024-05-01T12:00:00.000Z"));
  auth->roles.set({UserRole::field});

  service.on("POST", QStringLiteral("/bye"), FakeResponse::json("{}"));
  test::runTask(auth->logout());
  test::waitUntil([&] { return !auth->hasToken(); });
  const auto bye = service.requestsTo(QStringLiteral("/bye"));
  ASSERT_EQ(bye.size(), 1);
  // The request carries the session's own token, so it has to be built before the token is
  // dropped.
  EXPECT_EQ(bye.front().header("authorization"), QByteArray("Bearer tok-7"));
  EXPECT_FALSE(auth->hasToken());
  EXPECT_EQ(auth->user.get(), std::nullopt);
  EXPECT_EQ(storedToken(), std::nullopt);
  for (const SettingsKey* key : {&SettingsKeys::kUser, &SettingsKeys::kRoles, &SettingsKeys::kLastSyncServerTime}) {
    EXPECT_FALSE(store->contains(*key)) << key->text().toStdString();
  }
  // The last user must stay, because the next sign-in is compared with it to decide on emptying
  // the database.
  EXPECT_TRUE(store->contains(SettingsKeys::kLastUser));
  // Only the stored roles go; the observable keeps its value after sign-out.
  EXPECT_EQ(auth->roles.get(), std::set<UserRole>{UserRole::field});
  EXPECT_EQ(currentPath(), QStringLiteral("/login"));

  signIn(7, QStringLiteral("tok-7c"));
  FakeResponse closed;
  closed.closeBeforeHeaders = true;
  service.on("POST", QStringLiteral("/bye"), closed);
  EXPECT_NO_THROW(test::runTask(auth->logout()));
  test::waitUntil([&] { return !auth->hasToken(); });
  EXPECT_FALSE(auth->hasToken());
  EXPECT_EQ(currentPath(), QStringLiteral("/login"));
}

TEST_F(AuthServiceTest, A401AnswerEndsTheSessionAndRolesFollowTheHeader) {
  startClient();
  signIn(7, QStringLiteral("tok-7"));
  int roleChanges = 0;
  auto watch = auth->roles.watch([&](const std::set<UserRole>&) { ++roleChanges; });

  service.on("POST", QStringLiteral("/jobsite/delete"), FakeResponse::json("{}").header("x-veltrix-roles", "[1,3]"));
  test::runTask(api->getJobSiteApi().deleteJobSite(QStringLiteral("L-1")));
  EXPECT_EQ(auth->roles.get(), (std::set<UserRole>{UserRole::globalAdmin, UserRole::field}));
  EXPECT_EQ(store->readString(SettingsKeys::kRoles), QStringLiteral("[1,3]"));
  test::runTask(api->getJobSiteApi().deleteJobSite(QStringLiteral("L-1")));
  // Two answers carried the same header but only the first changed the set, so watchers are told
  // of changes and not of every answer.
  EXPECT_EQ(roleChanges, 1);

  service.on("POST", QStringLiteral("/jobsite/delete"), FakeResponse::json(R"({"detail":"expired"})", 401));
  // The caller still gets the error, even though the 401 has also ended the session.
  EXPECT_THROW(test::runTask(api->getJobSiteApi().deleteJobSite(QStringLiteral("L-1"))), api::HttpClientError);
  EXPECT_FALSE(auth->hasToken());
  EXPECT_EQ(storedToken(), std::nullopt);
  EXPECT_FALSE(store->contains(SettingsKeys::kRoles));
  EXPECT_EQ(currentPath(), QStringLiteral("/login"));
  EXPECT_EQ(state->lotGridQuery.get(), LotGridQuery(NullLotGridQuery{}));
}

TEST_F(AuthServiceTest, AStoredSessionIsRestoredWithoutNavigating) {
  // The token, user and roles have to be stored before startClient(), which picks them up.
  test::runTask(tokens->write(QStringLiteral("tok-stored")));
  StorageExtensions::writeUser(*store, SettingsKeys::kUser, test::sampleUser(5, UserType::external));
  session::writeRoles(*store, {UserRole::divisionAdmin});
  startClient();
  EXPECT_EQ(currentPath(), QStringLiteral("/lots"));
  // A single history entry shows that neither the login nor the loading page was passed through on
  // the way to the lots.
  EXPECT_EQ(navigation->historyLength(), 1);
  EXPECT_TRUE(auth->hasToken());
  EXPECT_TRUE(auth->isUserExternal());
  EXPECT_TRUE(auth->isDivisionAdmin());
}

TEST_F(AuthServiceTest, RoleGettersAndASecondSignInAtOnce) {
  startClient();
  struct Case {
    std::set<UserRole> roles;
    bool global, any, division;
  };
  // The fourth row is the subtle one: with both admin roles held, the user counts as global admin
  // and isDivisionAdmin() is false.
  const Case cases[] = {{{}, false, false, false},
                        {{UserRole::globalAdmin}, true, true, false},
                        {{UserRole::divisionAdmin}, false, true, true},
                        {{UserRole::divisionAdmin, UserRole::globalAdmin}, true, true, false},
                        {{UserRole::field, UserRole::office}, false, false, false}};
  for (const Case& c : cases) {
    auth->setRoles(c.roles);
    EXPECT_EQ(auth->isGlobalAdmin(), c.global);
    EXPECT_EQ(auth->isAnyAdmin(), c.any);
    EXPECT_EQ(auth->isDivisionAdmin(), c.division);
  }
  EXPECT_FALSE(auth->isUserExternal());

  // The first sign-in's answer waits until the second was refused.
  bool answer = false;
  // The condition refers to the local flag, so the answer is held back until the flag turns true.
  service.on("POST", QStringLiteral("/login"),
             test::loginAnswer(test::sampleUser(7), QStringLiteral("tok")).when([&answer] { return answer; }));
  // A QCoro task starts running when it is called, so this sign-in is already under way before
  // anything waits for it.
  auto first = auth->login(QStringLiteral("ann"), QStringLiteral("pw"));
  EXPECT_THROW(test::runTask(auth->loginWithToken(QStringLiteral("directory"))), SignInInProgress);
  // Without this the first sign-in would never get its answer and could not finish.
  answer = true;
  test::runTask(std::move(first));
  // One request in total and none to the token path: the second sign-in was refused before it
  // reached the service.
  EXPECT_EQ(service.requestsTo(QStringLiteral("/login")).size(), 1);
  EXPECT_EQ(service.requestsTo(QStringLiteral("/login/with_token")).size(), 0);
}

}  // namespace
}  // namespace veltrix
