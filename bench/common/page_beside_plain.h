#pragma once
// One list-page benchmark: the page and its plain baseline run a number of
// times, taking turns going first so neither always meets a warmer disk
// cache; then the figures, each aim with how many runs meet it, the UI
// thread's stacks in the page's longest stall (with VELTRIX_BENCH_STACKS
// set), and the worst run as the benchmark's own figures.
//
// Each run of the page and each of its baseline is made in a process of its
// own: the benchmark program started again for that one run (the same
// benchmark, VELTRIX_BENCH_ONE_RUN naming the side, VELTRIX_BENCH_WORLD the
// world file this process made), which prints its figures on one line. A
// run in a process that ran others before would find their freed memory
// still held by the allocator and their caches filled: its peak memory
// would read lower, and its times would follow what ran before it.

#include "bench_support.h"
#include "bench_world.h"
#include "common/run_figures.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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
// The line a run of its own prints its figures on.
inline constexpr char kFiguresPrefix[] = "veltrix-bench-run: ";

// The side this process runs alone ("page" or "plain"); empty in the benchmark's own process.
inline QByteArray side() { return qgetenv(kOneRunVariable); }

inline QByteArray figuresLine(const PageRun& run, const QString& stacks) {
  QByteArray line(kFiguresPrefix);
  for (const double figure : {run.stallMs, run.stallBusyMs, run.firstRowsMs, run.wholeListMs, run.wholeListCpuMs,
                              run.bytesPerRow, run.frameMs, run.frameBusyMs, double(run.rows)})
    line += QByteArray::number(figure, 'g', 17) + ' ';
  return line + stacks.toUtf8().toPercentEncoding();
}

inline std::optional<std::pair<PageRun, QString>> parseFiguresLine(const QByteArray& line) {
  if (!line.startsWith(kFiguresPrefix)) return std::nullopt;
  const QList<QByteArray> parts = line.mid(qsizetype(sizeof(kFiguresPrefix) - 1)).trimmed().split(' ');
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
inline PageRun runAlone(const PageBenchmark& benchmark, const char* side, QString* stacks) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kOneRunVariable), QString::fromLatin1(side));
  environment.insert(QString::fromLatin1(kWorldFileVariable), benchmark.worldFile);
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--benchmark_filter=^%1(/|$)").arg(QString::fromLatin1(benchmark.name))});
  std::optional<std::pair<PageRun, QString>> figures;
  // What the run prints besides its figures is passed on.
  const auto takeLine = [&](const QByteArray& line) {
    if (auto parsed = parseFiguresLine(line)) {
      figures = std::move(parsed);
    } else {
      std::fputs(line.constData(), stdout);
      std::fflush(stdout);
    }
  };
  const auto readLines = [&] {
    while (process.canReadLine()) takeLine(process.readLine());
  };
  waitUntil([&] {
    readLines();
    return process.state() == QProcess::NotRunning;
  });
  readLines();
  if (const QByteArray rest = process.readAll(); !rest.isEmpty()) takeLine(rest + '\n');
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !figures) {
    throw std::runtime_error(std::string("the ") + side + " run of its own ended without its figures (exit code " +
                             std::to_string(process.exitCode()) + ")");
  }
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
      std::printf("%s\n", one_run::figuresLine(run, stacks).constData());
      std::fflush(stdout);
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
          pageRun = one_run::runAlone(benchmark, one_run::kPage, &stacks);
          plainRun = one_run::runAlone(benchmark, one_run::kPlain, nullptr);
        } else {
          plainRun = one_run::runAlone(benchmark, one_run::kPlain, nullptr);
          pageRun = one_run::runAlone(benchmark, one_run::kPage, &stacks);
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
