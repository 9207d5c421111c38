/*
 * Starts the program: warms the heap, makes the Qt application, configures it and returns
 * runApplication's result as the exit code, marking two start-up points for the trace.
 */
#include <QApplication>

#include "app/startup.h"
#include "core/startup_trace.h"
#include "platform/heap_warmer.h"

int main(int argc, char* argv[]) {
  veltrix::markStartup(QStringLiteral("main entered"));
  // About what start-up allocates before the first page shows.
  constexpr std::size_t kStartupHeap = 4 << 20;
  veltrix::warmHeapAhead(kStartupHeap);
  QApplication app(argc, argv);
  veltrix::markStartup(QStringLiteral("application made"));
  veltrix::configureApplication();
  return veltrix::runApplication(app);
}
