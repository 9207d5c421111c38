#include <QApplication>

#include "app/startup.h"
#include "core/startup_trace.h"

int main(int argc, char* argv[]) {
  veltrix::markStartup(QStringLiteral("main entered"));
  QApplication app(argc, argv);
  veltrix::markStartup(QStringLiteral("application made"));
  veltrix::configureApplication();
  return veltrix::runApplication(app);
}
