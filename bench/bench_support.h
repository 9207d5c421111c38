#pragma once
// What every benchmark shares: running a task to its end on the event loop,
// through the test harness's task runner, without its time limit (a
// measured run may take long on a loaded machine); the smoke mode's sizes.

#include "smoke_mode.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

namespace veltrix::bench {

// Set in a process a benchmark starts for one run of its own
// (common/page_beside_plain.h): its value names the side it runs.
inline constexpr char kOneRunVariable[] = "VELTRIX_BENCH_ONE_RUN";

// Prints nothing: a process started for one run prints only what its run
// prints, which the process that started it passes on.
class SilentReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>&) override {}
};

// Runs the event loop until `done` holds, however long it takes.
inline void waitUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

template <typename T>
T runToEnd(QCoro::Task<T> task) {
  return test::runTask(std::move(task), std::chrono::hours(1));
}

// A benchmark program's main: its Qt application (widgets drawn offscreen
// unless a platform is chosen), then every registered benchmark.
template <typename Application>
int runBenchmarksIn(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  Application app(argc, argv);
  test::findOptionalModuleInTheBuild();
  benchmark::Initialize(&argc, argv);
  if (qEnvironmentVariableIsEmpty(kOneRunVariable)) {
    benchmark::RunSpecifiedBenchmarks();
  } else {
    SilentReporter silent;
    benchmark::RunSpecifiedBenchmarks(&silent);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace veltrix::bench
