// The stand-in service as a program for local runs: serves the sample world
// on 127.0.0.1 until stopped. Sign in as "demo" / "demo".
//
//   veltrix_sample_service [--port 8765]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

#include "fake_service/fake_service.h"
#include "fake_service/sample_data.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("veltrix_sample_service"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Sample stand-in of the Veltrix service on 127.0.0.1"));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on (default 8765)."), QStringLiteral("port"),
                    QStringLiteral("8765")});
  parser.process(app);

  veltrix::test::FakeService service;
  veltrix::sample::serveSample(service);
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
