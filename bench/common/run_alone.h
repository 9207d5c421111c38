#pragma once
// A benchmark's run in a process of its own: the benchmark program started
// again for that one run (the same benchmark, VELTRIX_BENCH_ONE_RUN naming
// what it runs, VELTRIX_BENCH_WORLD the world file the starting process
// made), which prints its figures on one line for the process that started
// it. A run in a process that ran others before would find their freed
// memory still held by the allocator, their caches filled and what is done
// once in a process done already.

#include "bench_support.h"
#include "bench_world.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

namespace veltrix::bench::one_run {

// The line a run of its own prints its figures on.
inline constexpr char kFiguresPrefix[] = "veltrix-bench-run: ";

// What this process runs alone; empty in the benchmark's own process.
inline QByteArray side() { return qgetenv(kOneRunVariable); }

// Prints a run's figures for the process that started it.
inline void printFigures(const QByteArray& figures) {
  std::printf("%s%s\n", kFiguresPrefix, figures.constData());
  std::fflush(stdout);
}

// Starts this program again for one run of `side` of the registered
// benchmark `name`, over the world in `worldFile`; returns the figures it
// printed. What the run prints besides is passed on.
inline QByteArray runAlone(const char* name, const char* side, const QString& worldFile) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kOneRunVariable), QString::fromLatin1(side));
  environment.insert(QString::fromLatin1(kWorldFileVariable), worldFile);
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--benchmark_filter=^%1(/|$)").arg(QString::fromLatin1(name))});
  std::optional<QByteArray> figures;
  const auto takeLine = [&](const QByteArray& line) {
    if (line.startsWith(kFiguresPrefix)) {
      figures = line.mid(qsizetype(sizeof(kFiguresPrefix) - 1)).trimmed();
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
  return *figures;
}

}  // namespace veltrix::bench::one_run
