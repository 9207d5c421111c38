// The stand-in service as a program for local runs: serves the sample world
// on 127.0.0.1 until stopped. Sign in as "demo" / "demo".
//
//   veltrix_sample_service [--port 8765]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QTimer>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cstdio>

#include "fake_service/fake_service.h"
#include "fake_service/sample_data.h"
#include "model/serializers.h"

namespace {

using veltrix::test::FakeResponse;
using veltrix::test::FakeService;
using veltrix::test::RecordedRequest;

QHash<QString, veltrix::sample::SampleUser> sessions;

QString formValue(const RecordedRequest& request, const QString& key) {
  for (const auto& [name, value] : request.form()) {
    if (name == key) return value;
  }
  return {};
}

FakeResponse detail(int status, const char* text) {
  return FakeResponse::json(QByteArray::fromStdString(nlohmann::json{{"detail", text}}.dump()), status);
}

// The signed-in user of a request, by its bearer token.
const veltrix::sample::SampleUser* sessionOf(const RecordedRequest& request) {
  const QByteArray header = request.header("authorization");
  if (!header.startsWith("Bearer ")) return nullptr;
  const auto it = sessions.constFind(QString::fromUtf8(header.mid(7)));
  return it == sessions.constEnd() ? nullptr : &it.value();
}

FakeResponse withRoles(FakeResponse response, const veltrix::sample::SampleUser& user) {
  nlohmann::json codes = nlohmann::json::array();
  for (veltrix::UserRole role : user.roles) codes.push_back(static_cast<int>(role));
  return response.header("x-veltrix-roles", QByteArray::fromStdString(codes.dump()));
}

// Answers only signed-in requests; a missing or unknown token gets 401.
FakeService::Handler signedIn(std::function<FakeResponse(const RecordedRequest&)> answer) {
  return [answer = std::move(answer)](const RecordedRequest& request) {
    const auto* user = sessionOf(request);
    if (!user) return detail(401, "Not authenticated");
    return withRoles(answer(request), *user);
  };
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("veltrix_sample_service"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Sample stand-in of the Veltrix service on 127.0.0.1"));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on (default 8765)."), QStringLiteral("port"),
                    QStringLiteral("8765")});
  parser.process(app);

  FakeService service;
  service.on("POST", QStringLiteral("/login"), [](const RecordedRequest& request) {
    const auto user = veltrix::sample::findUser(formValue(request, QStringLiteral("username")),
                                                formValue(request, QStringLiteral("password")));
    if (!user) return detail(400, "Incorrect username or password");
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    sessions.insert(token, *user);
    nlohmann::ordered_json body;
    body["user"] = veltrix::standardSerializers().toJson(user->user);
    body["token"] = token.toStdString();
    return withRoles(FakeResponse::json(QByteArray::fromStdString(body.dump())), *user);
  });
  service.on("POST", QStringLiteral("/login/user_check"), FakeResponse::json(R"({"needs_mfa":false})"));
  service.on("POST", QStringLiteral("/login/with_token"), detail(400, "Directory sign-in is not available here"));
  service.on("POST", QStringLiteral("/bye"), [](const RecordedRequest& request) {
    const QByteArray header = request.header("authorization");
    if (header.startsWith("Bearer ")) sessions.remove(QString::fromUtf8(header.mid(7)));
    return FakeResponse::json("{}");
  });
  service.on("GET", QStringLiteral("/sync/fetch"), signedIn([](const RecordedRequest& request) {
               if (!request.hasQuery(QStringLiteral("last_update"))) {
                 return FakeResponse::json(veltrix::sample::initialSyncAnswer());
               }
               // Nothing changes in the sample world after the first sync.
               const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
               return FakeResponse::json(
                   QStringLiteral(R"({"results":[{"sync_type":"delta","server_time":"%1"}]})").arg(now).toUtf8());
             }));
  service.on("POST", QStringLiteral("/sync/ack"), signedIn([](const RecordedRequest&) { return FakeResponse::json("{}"); }));
  service.on("POST", QStringLiteral("/register/new"),
             FakeResponse::json(R"({"success":false,"message":"Registration is closed on the sample service."})"));
  service.on("POST", QStringLiteral("/register/password-reset/request"), FakeResponse::json(R"({"success":true})"));
  service.otherwise(signedIn([](const RecordedRequest&) { return detail(404, "Not available in the sample service"); }));

  const auto port = static_cast<quint16>(parser.value(QStringLiteral("port")).toUInt());
  if (!service.start(port)) {
    std::fprintf(stderr, "Cannot listen on 127.0.0.1:%u\n", port);
    return 1;
  }
  std::printf("Sample service at %s (sign in as demo / demo)\n", qPrintable(service.baseUrl()));
  std::fflush(stdout);
  // The stand-in records every request; a long run forgets them.
  QTimer forget;
  QObject::connect(&forget, &QTimer::timeout, &service, [&service] { service.clearRecords(); });
  forget.start(60'000);
  return app.exec();
}
