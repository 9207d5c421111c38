#include "platform/directory_sign_in.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "platform/desktop_shell.h"
#include "platform/loopback_http_server.h"
#include "support/test_support.h"

namespace veltrix {
namespace {

using Outcome = DirectorySignInResult::Outcome;

// A form body writes a space as a plus, which QUrlQuery leaves as it is, so it is replaced before
// parsing. A real plus arrives as %2B and is untouched: "a+b%2Bc" decodes to "a b+c".
QUrlQuery formOf(const QByteArray& body) {
  QUrlQuery query;
  query.setQuery(QString::fromUtf8(body).replace(u'+', u' '));
  return query;
}

// A stand-in directory: the browser step answers the redirect as told, the
// token endpoint checks the PKCE verifier and answers as told.
class DirectorySignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tokenEndpoint_.setHandler([this](const test::HttpRequest& request) { return answerTokenRequest(request); });
    shell_.onBrowse = [this](const QUrl& url) { answerInBrowser(url); };
    settings_.authorizationUrl = QUrl(QStringLiteral("https://login.example.invalid/tenant/oauth2/v2.0/authorize"));
    // Plain http is accepted here because the endpoint is on the loopback address; http to another
    // host makes the settings unusable, as a later test shows.
    settings_.tokenUrl = tokenEndpoint_.url(QStringLiteral("/tenant/oauth2/v2.0/token"));
    settings_.clientId = QStringLiteral("client-123");
    settings_.scope = QStringLiteral("client-123/.default");
  }

  // What the browser sends back to the loopback redirect; empty: nothing.
  std::function<QUrlQuery(const QUrlQuery& authorization)> redirectWith = [](const QUrlQuery& authorization) {
    QUrlQuery answer;
    answer.addQueryItem(QStringLiteral("code"), QStringLiteral("0.AX-code_1"));
    // The state must come back as it was sent, or the sign-in fails before any token request.
    answer.addQueryItem(QStringLiteral("state"), authorization.queryItemValue(QStringLiteral("state")));
    return answer;
  };
  test::HttpResponse tokenAnswer{200, R"({"access_token":"directory-token","token_type":"Bearer","expires_in":3600})",
                                 "application/json"};

  // Makes a new sign-in object for each call, so the cases of a table share no running state. The
  // task is run to its end while that object is still alive.
  DirectorySignInResult signIn(const QString& hint = QStringLiteral("ann@example.com")) {
    OAuthDirectorySignIn signIn(settings_, shell_);
    return test::runTask(signIn.signIn(hint));
  }

  void answerInBrowser(const QUrl& url) {
    // Stored first: both redirectWith and the later token request read it.
    authorization_ = QUrlQuery(url);
    const QUrlQuery answer = redirectWith(authorization_);
    // With no redirect sent, the sign-in is left to its browser timeout.
    if (answer.isEmpty()) return;
    // The address is percent-encoded inside the query and has to be fully decoded before it parses
    // as a URL with its port.
    QUrl redirect(authorization_.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    redirect.setQuery(answer);
    // The request goes on after this returns, so its manager belongs to the fixture and not to
    // this call.
    browser_.get(QNetworkRequest(redirect));
  }

  test::HttpResponse answerTokenRequest(const test::HttpRequest& request) {
    const QUrlQuery form = formOf(request.body);
    // Hashing the verifier must give the challenge the browser carried. The result is just
    // recorded, and the answer is the same either way, so a test has to check the flag itself.
    verifierMatched_ = codeChallengeFor(form.queryItemValue(QStringLiteral("code_verifier"))) ==
                       authorization_.queryItemValue(QStringLiteral("code_challenge"));
    return tokenAnswer;
  }

  test::LoopbackHttpServer tokenEndpoint_;
  RecordingDesktopShell shell_;
  QNetworkAccessManager browser_;
  DirectorySignInSettings settings_;
  QUrlQuery authorization_;
  bool verifierMatched_ = false;
};

TEST_F(DirectorySignInTest, ExchangesTheCodeWithItsVerifierForTheAccessToken) {
  const DirectorySignInResult result = signIn();
  ASSERT_EQ(result.outcome, Outcome::signedIn) << result.error.toStdString();
  EXPECT_EQ(result.accessToken, QStringLiteral("directory-token"));

  ASSERT_EQ(shell_.browsed.size(), 1);
  const QUrl opened = shell_.browsed.front();
  EXPECT_EQ(opened.host(), QStringLiteral("login.example.invalid"));
  EXPECT_EQ(authorization_.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
  EXPECT_EQ(authorization_.queryItemValue(QStringLiteral("client_id")), QStringLiteral("client-123"));
  // Fully decoded because the slash here, like the @ in the hint below, may be percent-encoded in
  // the query.
  EXPECT_EQ(authorization_.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
            QStringLiteral("client-123/.default"));
  EXPECT_EQ(authorization_.queryItemValue(QStringLiteral("login_hint"), QUrl::FullyDecoded),
            QStringLiteral("ann@example.com"));
  EXPECT_EQ(authorization_.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
  // Asks the directory for credentials even if the browser already has a session there.
  EXPECT_EQ(authorization_.queryItemValue(QStringLiteral("prompt")), QStringLiteral("login"));
  EXPECT_EQ(QUrl(authorization_.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)).host(),
            QStringLiteral("127.0.0.1"));

  ASSERT_EQ(tokenEndpoint_.requests().size(), 1);
  const QUrlQuery form = formOf(tokenEndpoint_.requests().front().body);
  EXPECT_EQ(form.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
  EXPECT_EQ(form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), QStringLiteral("0.AX-code_1"));
  // A desktop client cannot keep a secret, so the verifier takes its place as proof that the same
  // client began the sign-in.
  EXPECT_FALSE(form.hasQueryItem(QStringLiteral("client_secret")));
  EXPECT_TRUE(verifierMatched_);
}

TEST_F(DirectorySignInTest, EndsInCancellationOrFailureButNeverHangs) {
  struct Case {
    const char* name;
    std::function<QUrlQuery(const QUrlQuery&)> redirect;
    test::HttpResponse token;
    Outcome expected;
    // 0 where the redirect alone settles the outcome, 1 where a code was accepted and exchanged.
    int tokenRequests;
  };
  const auto withQuery = [](std::initializer_list<std::pair<QString, QString>> list) {
    // The pairs are copied into a vector because the array behind an initializer_list does not
    // outlive the call, while the returned function runs later.
    return [items = std::vector<std::pair<QString, QString>>(list)](const QUrlQuery& authorization) {
      QUrlQuery answer;
      for (const auto& [key, value] : items) {
        // "$state" stands for the state of the current run, unknown when the table is built; other
        // values go out as written, such as "forged".
        answer.addQueryItem(
            key, value == QStringLiteral("$state") ? authorization.queryItemValue(QStringLiteral("state")) : value);
      }
      return answer;
    };
  };
  const test::HttpResponse goodToken = tokenAnswer;
  // Of the errors a redirect can carry here, access_denied is the user's own choice and counts as
  // cancelled, while server_error is a failure.
  const Case cases[] = {
      {"user declined", withQuery({{"error", "access_denied"}, {"state", "$state"}}), goodToken, Outcome::cancelled, 0},
      {"directory error", withQuery({{"error", "server_error"}, {"state", "$state"}}), goodToken, Outcome::failed, 0},
      {"foreign state", withQuery({{"code", "c"}, {"state", "forged"}}), goodToken, Outcome::failed, 0},
      {"no code", withQuery({{"state", "$state"}}), goodToken, Outcome::failed, 0},
      {"token refused",
       withQuery({{"code", "c"}, {"state", "$state"}}),
       {400, R"({"error":"invalid_grant"})", "application/json"},
       Outcome::failed,
       1},
      {"token missing",
       withQuery({{"code", "c"}, {"state", "$state"}}),
       {200, R"({"token_type":"Bearer"})", "application/json"},
       Outcome::failed,
       1},
      {"not json",
       withQuery({{"code", "c"}, {"state", "$state"}}),
       {200, "<html></html>", "text/html"},
       Outcome::failed,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    redirectWith = c.redirect;
    tokenAnswer = c.token;
    // The endpoint keeps the requests of earlier cases, so the difference is compared: "token
    // missing" starts at 1 and ends at 2, which is one request.
    const int before = static_cast<int>(tokenEndpoint_.requests().size());
    const DirectorySignInResult result = signIn();
    EXPECT_EQ(result.outcome, c.expected) << result.error.toStdString();
    EXPECT_TRUE(result.accessToken.isEmpty());
    EXPECT_EQ(tokenEndpoint_.requests().size() - before, c.tokenRequests);
  }
}

TEST_F(DirectorySignInTest, AnAbandonedBrowserCountsAsCancelled) {
  // Shortened so that the test does not sit through the default wait.
  settings_.browserTimeout = std::chrono::milliseconds(200);
  redirectWith = [](const QUrlQuery&) { return QUrlQuery(); };
  EXPECT_EQ(signIn().outcome, Outcome::cancelled);
}

TEST_F(DirectorySignInTest, RefusesASecondSignInAndUnusableSettings) {
  redirectWith = [](const QUrlQuery&) { return QUrlQuery(); };
  settings_.browserTimeout = std::chrono::milliseconds(300);
  OAuthDirectorySignIn directory(settings_, shell_);
  auto first = directory.signIn(QString());
  // Already true before the task is awaited: the sign-in begins with the call itself.
  EXPECT_TRUE(directory.isRunning());
  // The second attempt is refused without disturbing the first, which still ends by its own
  // timeout. One page in the browser confirms that the second opened none.
  EXPECT_EQ(test::runTask(directory.signIn(QString())).outcome, Outcome::failed);
  EXPECT_EQ(test::runTask(std::move(first)).outcome, Outcome::cancelled);
  EXPECT_FALSE(directory.isRunning());
  EXPECT_EQ(shell_.browsed.size(), 1);

  // One setting is spoiled at a time, on a fresh copy: no client id, a token address without https
  // on a remote host, and an authorization address that is a file.
  for (auto change : std::initializer_list<std::function<void(DirectorySignInSettings&)>>{
           [](DirectorySignInSettings& s) { s.clientId.clear(); },
           [](DirectorySignInSettings& s) { s.tokenUrl = QUrl(QStringLiteral("http://login.example.invalid/token")); },
           [](DirectorySignInSettings& s) { s.authorizationUrl = QUrl(QStringLiteral("file:///etc/passwd")); }}) {
    DirectorySignInSettings broken = settings_;
    change(broken);
    EXPECT_FALSE(broken.isUsable());
    OAuthDirectorySignIn unusable(broken, shell_);
    EXPECT_EQ(test::runTask(unusable.signIn(QString())).outcome, Outcome::failed);
  }
  // Still the one page from before, so unusable settings are refused before the browser is opened.
  EXPECT_EQ(shell_.browsed.size(), 1);
}

TEST(Pkce, VerifierIsRandomAndUrlSafeWithTheS256Challenge) {
  const QString a = makeCodeVerifier();
  const QString b = makeCodeVerifier();
  EXPECT_NE(a, b);
  // 43 is the shortest verifier PKCE allows, and the length of 32 bytes in unpadded base64url: 256
  // bits at 6 bits a character, rounded up.
  EXPECT_EQ(a.size(), 43);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+$")).match(a).hasMatch());
  // The example of RFC 7636, appendix B.
  EXPECT_EQ(codeChallengeFor(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
            QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

}  // namespace
}  // namespace veltrix
