#pragma once
// One list-page benchmark: the page and its plain baseline run a number of
// times, taking turns going first so neither always meets a warmer disk
// cache; then the figures, each aim with how many runs meet it, the UI
// thread's stacks in the page's longest stall (with VELTRIX_BENCH_STACKS
// set), and the worst run as the benchmark's own figures.
//
// Each run of the page and each of its baseline is made in a process of its
// own (common/run_alone.h, VELTRIX_BENCH_ONE_RUN naming the side): in a
// process that ran others before, its peak memory would read lower, and its
// times would follow what ran before it.

#include "bench_support.h"
#include "bench_world.h"
#include "common/run_alone.h"
#include "common/run_figures.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace veltrix::bench {

struct NamedAim {
  const char* what;
  Aim aim;
};

// `page` fills in the stacks of its longest stall.
using PageRunner = std::function<PageRun(QString* stacks)>;
using PlainRunner = std::function<PageRun()>;

// What the benchmark is and where its world lies, for the runs in processes of their own.
struct PageBenchmark {
  QString title;
  // The registered name, which the runs of their own select.
  const char* name;
  // The world file the page and the baseline read.
  QString worldFile;
};

namespace one_run {

inline constexpr char kPage[] = "page";
inline constexpr char kPlain[] = "plain";

inline QByteArray figuresLine(const PageRun& run, const QString& stacks) {
  QByteArray line;
  for (const double figure : {run.stallMs, run.stallBusyMs, run.firstRowsMs, run.wholeListMs, run.wholeListCpuMs,
                              run.bytesPerRow, run.frameMs, run.frameBusyMs, double(run.rows)})
    line += QByteArray::number(figure, 'g', 17) + ' ';
  return line + stacks.toUtf8().toPercentEncoding();
}

inline std::optional<std::pair<PageRun, QString>> parseFiguresLine(const QByteArray& line) {
  const QList<QByteArray> parts = line.split(' ');
  constexpr qsizetype kFigures = 9;
  if (parts.size() < kFigures) return std::nullopt;
  double figures[kFigures] = {};
  for (qsizetype i = 0; i < kFigures; ++i) {
    bool ok = false;
    figures[i] = parts[i].toDouble(&ok);
    if (!ok) return std::nullopt;
  }
  PageRun run{figures[0], figures[1], figures[2],
              figures[3], figures[4], figures[5],
              figures[6], figures[7], std::size_t(figures[8])};
  const QString stacks =
      parts.size() > kFigures ? QString::fromUtf8(QByteArray::fromPercentEncoding(parts[kFigures])) : QString();
  return std::pair{run, stacks};
}

// Starts this program again for one run of `side`; its figures, and the stacks of its longest stall.
inline PageRun runPageAlone(const PageBenchmark& benchmark, const char* side, QString* stacks) {
  const auto figures = parseFiguresLine(runAlone(benchmark.name, side, benchmark.worldFile));
  if (!figures) throw std::runtime_error(std::string("the ") + side + " run of its own printed unreadable figures");
  if (stacks) *stacks = figures->second;
  return figures->first;
}

}  // namespace one_run

// In the benchmark's own process: the runs, each in a process of its own,
// then the figures and aims. In a process started for one run: that run,
// its figures printed for the process that started it.
inline void runPageBesidePlain(benchmark::State& state, const PageBenchmark& benchmark, int count,
                               const PageRunner& page, const PlainRunner& plain, const std::vector<NamedAim>& aims) {
  const QByteArray alone = one_run::side();
  if (!alone.isEmpty()) {
    for (auto _ : state) {
      QString stacks;
      const PageRun run = alone == one_run::kPage ? page(&stacks) : plain();
      one_run::printFigures(one_run::figuresLine(run, stacks));
      state.SetIterationTime(run.wholeListMs / 1000.0);
    }
    return;
  }
  for (auto _ : state) {
    PageRuns runs(benchmark.title);
    QString worstStacks;
    double worstStall = -1;
    try {
      for (int i = 0; i < count; ++i) {
        PageRun pageRun;
        PageRun plainRun;
        QString stacks;
        if (i % 2 == 0) {
          pageRun = one_run::runPageAlone(benchmark, one_run::kPage, &stacks);
          plainRun = one_run::runPageAlone(benchmark, one_run::kPlain, nullptr);
        } else {
          plainRun = one_run::runPageAlone(benchmark, one_run::kPlain, nullptr);
          pageRun = one_run::runPageAlone(benchmark, one_run::kPage, &stacks);
        }
        if (pageRun.stallMs > worstStall) {
          worstStall = pageRun.stallMs;
          worstStacks = stacks;
        }
        runs.add(pageRun, plainRun);
      }
    } catch (const std::exception& error) {
      state.SkipWithError(error.what());
      return;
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
