#pragma once
// The longest time the UI thread's event loop went without a turn, with what
// that thread was running meanwhile. A 1 ms timer on the UI thread marks each
// turn; a watcher thread that sees a turn overdue signals the UI thread every
// few milliseconds until the turn comes, and the signal's handler records the
// thread's stack. The stacks of the longest gap are kept, so a benchmark can
// print what held the thread up. Gaps are measured twice: on the wall clock,
// and as the CPU time the UI thread itself spent within the gap, which leaves
// out the time a busy machine kept it waiting for a core.
//
// Link the benchmark with ENABLE_EXPORTS, so the program's own functions have
// names in the stacks.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

#include <cxxabi.h>
#include <execinfo.h>
#include <pthread.h>
#include <time.h>

namespace veltrix::bench {

// The longest a page may hold the UI thread: each benchmark says whether on
// the wall clock or in the thread's own CPU time.
inline constexpr double kStallAimMs = 50;

// The CPU time the calling thread has used.
inline double threadCpuMillis() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

namespace stall_detail {

constexpr int kMaxFrames = 48;
constexpr int kMaxSamples = 64;

struct Sample {
  void* frames[kMaxFrames];
  int depth = 0;
};

// Written by the signal handler on the UI thread, read by that thread's timer.
inline Sample gSamples[kMaxSamples];
inline std::atomic<int> gSampleCount{0};
inline std::atomic<bool> gInTurn{false};

inline void recordStack(int) {
  if (gInTurn.load(std::memory_order_relaxed)) return;
  const int at = gSampleCount.load(std::memory_order_relaxed);
  if (at >= kMaxSamples) return;
  gSamples[at].depth = backtrace(gSamples[at].frames, kMaxFrames);
  gSampleCount.store(at + 1, std::memory_order_relaxed);
}

inline std::int64_t monotonicNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// "function (module)" for each frame, innermost first.
inline QStringList describe(const Sample& sample) {
  QStringList lines;
  char** symbols = backtrace_symbols(sample.frames, sample.depth);
  if (!symbols) return lines;
  for (int i = 0; i < sample.depth; ++i) {
    QString line = QString::fromLocal8Bit(symbols[i]);
    // "module(mangled+0x12) [0x...]": show the demangled name.
    const qsizetype open = line.indexOf(u'(');
    const qsizetype plus = line.indexOf(u'+', open);
    if (open >= 0 && plus > open + 1) {
      const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLocal8Bit();
      int status = 0;
      char* name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
      if (status == 0 && name) {
        QString shown = QString::fromLocal8Bit(name);
        if (shown.size() > 160) shown = shown.left(157) + QStringLiteral("...");
        line = shown + QStringLiteral("  (") + line.left(open).section(u'/', -1) + u')';
      }
      std::free(name);
    }
    lines << line;
  }
  std::free(symbols);
  return lines;
}

// The samples, each frame on a line, samples that repeat the one before
// shown once; a note when there are none.
inline QString describeSamples(const std::vector<Sample>& samples, std::int64_t sampledAfterMs) {
  QString text;
  QStringList previous;
  for (const Sample& sample : samples) {
    const QStringList frames = describe(sample);
    if (frames == previous) continue;
    text += QStringLiteral("  --- sample\n");
    for (const QString& frame : frames) text += QStringLiteral("    ") + frame + u'\n';
    previous = frames;
  }
  return text.isEmpty() ? QStringLiteral("  (no sample: the gap was shorter than %1 ms)\n").arg(sampledAfterMs) : text;
}

// The signal whose handler records the UI thread's stack.
inline int signalNumber() { return SIGRTMIN + 5; }

// From now on the signal records the stack of the thread it reaches, into
// samples counted afresh; what handled the signal before is kept in `previous`.
inline void startRecordingStacks(struct sigaction& previous) {
  // The first backtrace loads the unwinder, which a signal handler must not do.
  void* warm[4];
  backtrace(warm, 4);
  struct sigaction action {};
  action.sa_handler = &recordStack;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber(), &action, &previous);
  gSampleCount = 0;
}
inline void stopRecordingStacks(const struct sigaction& previous) { sigaction(signalNumber(), &previous, nullptr); }

}  // namespace stall_detail

class StallProbe {
 public:
  // Waiting this long for a turn is a stall worth a stack sample.
  static constexpr std::int64_t kSampleAfterMs = 20;
  static constexpr std::int64_t kSampleEveryMs = 8;

  // Made on the UI thread.
  StallProbe() : uiThread_(pthread_self()) {
    timer_.setInterval(1);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
  }
  ~StallProbe() { stop(); }
  StallProbe(const StallProbe&) = delete;
  StallProbe& operator=(const StallProbe&) = delete;

  void start() {
    stall_detail::startRecordingStacks(previous_);
    sinceLast_.start();
    cpuAtLast_ = threadCpuMillis();
    lastTurn_ = stall_detail::monotonicNanos();
    watching_ = true;
    watcher_ = std::thread([this] { watch(); });
    timer_.start();
  }
  void stop() {
    if (!watching_) return;
    timer_.stop();
    watching_ = false;
    watcher_.join();
    stall_detail::stopRecordingStacks(previous_);
  }

  std::int64_t longestMs() const { return longest_; }
  double longestBusyMs() const { return longestBusy_; }
  int over(std::int64_t ms) const {
    int n = 0;
    for (std::int64_t gap : gaps_) n += gap > ms;
    return n;
  }
  // The stacks sampled in the longest gap, each frame on a line, samples
  // that repeat the one before shown once.
  QString longestStacks() const { return stall_detail::describeSamples(longestSamples_, kSampleAfterMs); }

 private:
  void turn() {
    stall_detail::gInTurn = true;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const std::int64_t gap = sinceLast_.restart();
    const double cpu = threadCpuMillis();
    if (gap > 1) gaps_.push_back(gap);
    const int samples = stall_detail::gSampleCount.load();
    if (gap > longest_) {
      longest_ = gap;
      longestSamples_.assign(stall_detail::gSamples, stall_detail::gSamples + samples);
    }
    longestBusy_ = std::max(longestBusy_, cpu - cpuAtLast_);
    cpuAtLast_ = cpu;
    stall_detail::gSampleCount = 0;
    lastTurn_ = stall_detail::monotonicNanos();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    stall_detail::gInTurn = false;
  }

  void watch() {
    using namespace std::chrono_literals;
    std::int64_t sampledAt = 0;
    while (watching_) {
      std::this_thread::sleep_for(1ms);
      const std::int64_t now = stall_detail::monotonicNanos();
      const std::int64_t overdue = (now - lastTurn_.load()) / 1'000'000;
      if (overdue < kSampleAfterMs) continue;
      if (sampledAt != 0 && (now - sampledAt) / 1'000'000 < kSampleEveryMs) continue;
      sampledAt = now;
      pthread_kill(uiThread_, stall_detail::signalNumber());
    }
  }

  pthread_t uiThread_;
  QTimer timer_;
  QElapsedTimer sinceLast_;
  double cpuAtLast_ = 0;
  std::atomic<std::int64_t> lastTurn_{0};
  std::atomic<bool> watching_{false};
  std::thread watcher_;
  struct sigaction previous_ {};
  std::int64_t longest_ = 0;
  double longestBusy_ = 0;
  std::vector<std::int64_t> gaps_;
  std::vector<stall_detail::Sample> longestSamples_;
};

}  // namespace veltrix::bench
