#pragma once
// One list-page benchmark: the page and its plain baseline run a number of
// times in one process, taking turns going first so neither always meets a
// warmer cache; then the figures, each aim with how many runs meet it, the
// UI thread's stacks in the page's longest stall (with VELTRIX_BENCH_STACKS
// set), and the worst run as the benchmark's own figures.

#include "common/run_figures.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <functional>
#include <vector>

namespace veltrix::bench {

struct NamedAim {
  const char* what;
  Aim aim;
};

// `page` fills in the stacks of its longest stall.
using PageRunner = std::function<PageRun(QString* stacks)>;
using PlainRunner = std::function<PageRun()>;

inline void runPageBesidePlain(benchmark::State& state, const QString& title, int count, const PageRunner& page,
                               const PlainRunner& plain, const std::vector<NamedAim>& aims) {
  for (auto _ : state) {
    PageRuns runs(title);
    QString worstStacks;
    double worstStall = -1;
    for (int i = 0; i < count; ++i) {
      PageRun pageRun;
      PageRun plainRun;
      QString stacks;
      if (i % 2 == 0) {
        pageRun = page(&stacks);
        plainRun = plain();
      } else {
        plainRun = plain();
        pageRun = page(&stacks);
      }
      if (pageRun.stallMs > worstStall) {
        worstStall = pageRun.stallMs;
        worstStacks = stacks;
      }
      runs.add(pageRun, plainRun);
    }
    runs.print();
    for (const auto& [what, aim] : aims) runs.printAim(what, aim);
    if (qEnvironmentVariableIsSet("VELTRIX_BENCH_STACKS")) {
      std::printf("\nWhat the UI thread ran in the longest stall:\n%s", qPrintable(worstStacks));
    }
    state.SetIterationTime(runs.worst().wholeListMs / 1000.0);
    state.counters["worst_stall_ms"] = runs.worst().stallMs;
    state.counters["worst_whole_list_ms"] = runs.worst().wholeListMs;
  }
}

}  // namespace veltrix::bench
