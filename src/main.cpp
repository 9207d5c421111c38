#include <QApplication>

#include "app/startup.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  veltrix::configureApplication();
  return veltrix::runApplication(app);
}
