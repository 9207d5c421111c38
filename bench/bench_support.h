#pragma once
// What every benchmark shares: running a task to its end and waiting for a
// condition on the event loop through the tests' support, without its limit
// in a measured run; the smoke mode's sizes.

#include "smoke_mode.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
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

using test::runTask;

// A benchmark's work takes as long as it takes: a measured run waits for it
// without a limit (the tests' limit, which only catches a hang, would end a
// long run on a loaded machine), saying every half minute that it still
// waits. A smoke run, which runs with the tests, keeps their limit.
inline void waitAsBenchmarksDo() {
  constexpr std::chrono::seconds kProgressEvery{30};
  if (!smokeMode()) test::setWaitPolicy(test::WaitPolicy{std::nullopt, kProgressEvery});
}

// Waits as waitAsBenchmarksDo() says; a wait past a smoke run's limit ends
// the run with an error.
inline void waitUntil(const std::function<bool()>& condition) {
  if (!test::waitUntil(condition)) throw std::runtime_error("a wait went past the wait limit of the tests");
}

// A benchmark program's main: its Qt application (widgets drawn offscreen
// unless a platform is chosen), then every registered benchmark.
template <typename Application>
int runBenchmarksIn(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  Application app(argc, argv);
  test::findOptionalModuleInTheBuild();
  waitAsBenchmarksDo();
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
