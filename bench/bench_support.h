#pragma once
// What every benchmark shares: running a task to its end on the event loop,
// through the test harness's task runner, without its time limit (a
// measured run may take long on a loaded machine); the smoke mode's sizes.

#include "smoke_mode.h"
#include "support/test_support.h"

#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <chrono>

namespace veltrix::bench {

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
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace veltrix::bench
