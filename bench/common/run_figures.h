#pragma once
// Figures of a list page measured run by run beside its plain baseline, and
// the aims they are held to: each aim printed with the worst run's figure
// and how many runs meet it, the machine's load beside them (the machine is
// shared, so a figure means little without it).

#include "process_memory.h"

#include <QString>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace veltrix::bench {

// One run of a page, or of its plain baseline.
struct PageRun {
  double stallMs = 0;      // longest gap between turns of the UI thread's event loop
  double stallBusyMs = 0;  // the most CPU time the UI thread itself spent in one gap
  double firstRowsMs = 0;  // the page's first rows painted (0: the whole list came at once)
  double wholeListMs = 0;  // the whole list painted
  // The CPU time all the process's threads spent until the whole list was
  // painted: what is left of the whole list's time when a busy machine's
  // waits for a core are taken out.
  double wholeListCpuMs = 0;
  double bytesPerRow = 0;  // peak memory above the start, per row
  double frameMs = 0;      // longest scroll frame, by pages or by the scroll bar
  double frameBusyMs = 0;  // the UI thread's own CPU time in its longest scroll frame
  std::size_t rows = 0;
};

// The CPU time all threads of the process have used.
inline double processCpuMillis() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The machine's load averages over 1, 5 and 15 minutes, as uptime prints them.
inline QString loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string a, b, c;
  file >> a >> b >> c;
  return QString::fromStdString(a + ", " + b + ", " + c);
}

// The peak memory from here on: freed memory is handed back first, so the
// peak counts what the measured work itself holds.
class MemoryMark {
 public:
  MemoryMark() {
    malloc_trim(0);
    resetPeakMemory();
    start_ = double(procStatusKilobytes("VmRSS")) * 1024.0;
  }
  double peakBytes() const { return double(procStatusKilobytes("VmHWM")) * 1024.0 - start_; }

 private:
  double start_ = 0;
};

// An aim: whether a run (beside its baseline) meets it, and the figure shown for it.
struct Aim {
  QString limit;
  std::function<double(const PageRun& page, const PageRun& plain)> figure;
  double most = 0;
  const char* unit = "";

  bool met(const PageRun& page, const PageRun& plain) const { return figure(page, plain) <= most; }

  static Aim stallUnder(double ms) {
    return {QStringLiteral("at most %1 ms").arg(ms), [](const PageRun& p, const PageRun&) { return p.stallMs; }, ms,
            " ms"};
  }
  static Aim wholeListRatio(double ratio) {
    return {QStringLiteral("at most %1x the plain table").arg(ratio),
            [](const PageRun& p, const PageRun& b) { return p.wholeListMs / std::max(1.0, b.wholeListMs); }, ratio,
            "x"};
  }
  static Aim wholeListCpuRatio(double ratio) {
    return {QStringLiteral("at most %1x the plain table's").arg(ratio),
            [](const PageRun& p, const PageRun& b) { return p.wholeListCpuMs / std::max(1.0, b.wholeListCpuMs); },
            ratio, "x"};
  }
  // The same, counting only the UI thread's own CPU time in each gap: what
  // is left when a busy machine's waits for a core are taken out.
  static Aim stallBusyUnder(double ms) {
    return {QStringLiteral("at most %1 ms").arg(ms), [](const PageRun& p, const PageRun&) { return p.stallBusyMs; }, ms,
            " ms"};
  }
  static Aim bytesPerRowUnder(double bytes) {
    return {QStringLiteral("at most %1 bytes").arg(bytes),
            [](const PageRun& p, const PageRun&) { return p.bytesPerRow; }, bytes, " bytes"};
  }
  static Aim frameRatio(double ratio) {
    return {QStringLiteral("at most %1x the plain table's").arg(ratio),
            [](const PageRun& p, const PageRun& b) { return p.frameMs / std::max(0.1, b.frameMs); }, ratio, "x"};
  }
  static Aim frameBusyRatio(double ratio) {
    return {QStringLiteral("at most %1x the plain table's").arg(ratio),
            [](const PageRun& p, const PageRun& b) { return p.frameBusyMs / std::max(0.1, b.frameBusyMs); }, ratio,
            "x"};
  }
};

class PageRuns {
 public:
  explicit PageRuns(QString title) : title_(std::move(title)), loadBefore_(loadAverage()) {}

  void add(const PageRun& page, const PageRun& plain) {
    runs_.emplace_back(page, plain);
    std::printf(
        "run %zu: page stall %.0f ms (own CPU %.0f ms), first rows %.0f ms, whole list %.0f ms (process CPU %.0f ms), "
        "%.0f bytes/row, frame %.1f ms (own CPU %.1f ms), %zu rows | plain stall %.0f ms (own CPU %.0f ms), whole "
        "list %.0f ms (process CPU %.0f ms), %.0f bytes/row, frame %.1f ms (own CPU %.1f ms), %zu rows | load %s\n",
        runs_.size(), page.stallMs, page.stallBusyMs, page.firstRowsMs, page.wholeListMs, page.wholeListCpuMs,
        page.bytesPerRow, page.frameMs, page.frameBusyMs, page.rows, plain.stallMs, plain.stallBusyMs,
        plain.wholeListMs, plain.wholeListCpuMs, plain.bytesPerRow, plain.frameMs, plain.frameBusyMs, plain.rows,
        qPrintable(loadAverage()));
    std::fflush(stdout);
  }

  void print() const {
    std::printf("\n%s: %zu runs, load before %s, after %s\n", qPrintable(title_), runs_.size(), qPrintable(loadBefore_),
                qPrintable(loadAverage()));
  }

  void printAim(const char* what, const Aim& aim) const {
    double worst = 0;
    int met = 0;
    for (const auto& [page, plain] : runs_) {
      worst = std::max(worst, aim.figure(page, plain));
      met += aim.met(page, plain);
    }
    std::printf("%s: %.*f%s (worst of %zu runs); aim %s: met in %d of %zu runs\n", what, aim.unit[0] == 'x' ? 2 : 0,
                worst, aim.unit, runs_.size(), qPrintable(aim.limit), met, runs_.size());
    std::fflush(stdout);
  }

  // The page's worst figures over the runs.
  PageRun worst() const {
    PageRun w;
    for (const auto& [page, plain] : runs_) {
      w.stallMs = std::max(w.stallMs, page.stallMs);
      w.wholeListMs = std::max(w.wholeListMs, page.wholeListMs);
      w.bytesPerRow = std::max(w.bytesPerRow, page.bytesPerRow);
      w.frameMs = std::max(w.frameMs, page.frameMs);
      w.frameBusyMs = std::max(w.frameBusyMs, page.frameBusyMs);
    }
    return w;
  }

 private:
  QString title_;
  QString loadBefore_;
  std::vector<std::pair<PageRun, PageRun>> runs_;
};

}  // namespace veltrix::bench
