#pragma once
// What the user's input waits for while the program works. A thread of its
// own moves the mouse over a window every few milliseconds, each move handed
// to the window system's queue as the platform hands a real one, and waits
// until the UI thread has handled it before it makes the next. Each move's wait
// is timed on the wall clock and as the CPU time the UI thread itself spent
// meanwhile (read from that thread's clock), which leaves out the time a busy
// machine kept it waiting for a core. A turn of the event loop that does not
// look at input in between two pieces of work shows here as one wait, where a
// timer marking each turn would see two short ones.
//
// With stacks asked for, the UI thread's stacks are sampled while a move has
// waited long, and those of the longest wait are kept (link the benchmark
// with ENABLE_EXPORTS, so the program's own functions have names in them).
// The moves go through Qt's entry for input of Qt Test: link Qt Test.

#include "common/stall_probe.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPoint>
#include <QPointingDevice>
#include <QString>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include <pthread.h>
#include <time.h>

namespace veltrix::bench {

// One input event: when it came (since the probe's mark), how long it waited
// until the UI thread had handled it, and the UI thread's own CPU time meanwhile.
struct InputWait {
  double atMs = 0;
  double waitMs = 0;
  double busyMs = 0;
};

class InputWaitProbe {
 public:
  // How often the user's hand moves: the time from one move handled to the next.
  static constexpr int kEveryMs = 2;

  // Made on the UI thread, over `window` beside `at` (window coordinates).
  InputWaitProbe(QWindow& window, QPoint at, bool sampleStacks)
      : window_(window),
        at_(at),
        globalAt_(window.mapToGlobal(at)),
        sampleStacks_(sampleStacks),
        uiThread_(pthread_self()) {
    pthread_getcpuclockid(uiThread_, &uiClock_);
    // Made here: the moves would otherwise make the pointing device on their thread.
    QPointingDevice::primaryPointingDevice();
  }
  ~InputWaitProbe() { stop(); }
  InputWaitProbe(const InputWaitProbe&) = delete;
  InputWaitProbe& operator=(const InputWaitProbe&) = delete;

  // Starts moving; returns once the first move was handled.
  void start() {
    if (sampleStacks_) startSampling();
    clock_.start();
    moving_ = true;
    mover_ = std::thread([this] { move(); });
    waitUntil([this] { return handled_.load() > 0; });
  }
  // The moves handled from here on are kept, their times counted from here.
  void mark() {
    markMs_ = elapsedMs();
    counting_ = true;
  }
  // Stops moving; runs the event loop until the last move was handled.
  void stop() {
    if (!mover_.joinable()) return;
    moving_ = false;
    waitUntil([this] { return moverDone_.load(); });
    mover_.join();
    stopSampling();
  }

  // The waits since the mark, in order (read after stop()).
  const std::vector<InputWait>& waits() const { return waits_; }
  // The UI thread's stacks sampled in the longest wait.
  QString longestStacks() const { return stall_detail::describeSamples(longestSamples_, kSampleAfterMs); }

 private:
  // Waiting this long is worth a stack sample, then one every few milliseconds.
  static constexpr std::int64_t kSampleAfterMs = 20;
  static constexpr std::int64_t kSampleEveryMs = 8;

  static void waitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }

  double elapsedMs() const { return double(clock_.nsecsElapsed()) / 1e6; }
  double uiCpuMs() const {
    timespec now{};
    clock_gettime(uiClock_, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
  }

  // On the mover's thread.
  void move() {
    int sequence = 0;
    while (moving_) {
      ++sequence;
      const double givenMs = elapsedMs();
      const double givenCpuMs = uiCpuMs();
      waitingSince_ = stall_detail::monotonicNanos();
      // A pixel to and fro beside `at`, where a click may put the pointer: a
      // move to where the pointer is would be no move.
      const QPoint step(1 + sequence % 2, 0);
      // Returns once the UI thread has handled the window system's queue, this move in it.
      qt_handleMouseEvent(&window_, at_ + step, globalAt_ + step, Qt::NoButton, Qt::NoButton, QEvent::MouseMove,
                          Qt::NoModifier, sequence);
      const double handledMs = elapsedMs();
      const double handledCpuMs = uiCpuMs();
      waitingSince_ = 0;
      keep(givenMs, handledMs, handledCpuMs - givenCpuMs);
      handled_ += 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(kEveryMs));
    }
    moverDone_ = true;
    // The UI thread may wait for events in stop().
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
      dispatcher->wakeUp();
  }

  void keep(double givenMs, double handledMs, double busyMs) {
    const int samples = stall_detail::gSampleCount.exchange(0);
    if (!counting_ || handledMs < markMs_) return;
    const InputWait wait{givenMs - markMs_, handledMs - givenMs, busyMs};
    if (waits_.empty() || wait.waitMs > longestMs_) {
      longestMs_ = wait.waitMs;
      longestSamples_.assign(stall_detail::gSamples, stall_detail::gSamples + samples);
    }
    waits_.push_back(wait);
  }

  void startSampling() {
    stall_detail::startRecordingStacks(previous_);
    sampling_ = true;
    sampler_ = std::thread([this] { sample(); });
  }
  void stopSampling() {
    if (!sampler_.joinable()) return;
    sampling_ = false;
    sampler_.join();
    stall_detail::stopRecordingStacks(previous_);
  }
  // On the sampler's thread: a stack of the UI thread every few
  // milliseconds while a move has waited long.
  void sample() {
    std::int64_t sampledAt = 0;
    while (sampling_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const std::int64_t since = waitingSince_.load();
      const std::int64_t now = stall_detail::monotonicNanos();
      if (since == 0 || (now - since) / 1'000'000 < kSampleAfterMs) continue;
      if ((now - sampledAt) / 1'000'000 < kSampleEveryMs) continue;
      sampledAt = now;
      pthread_kill(uiThread_, stall_detail::signalNumber());
    }
  }

  QWindow& window_;
  const QPoint at_;
  const QPoint globalAt_;
  const bool sampleStacks_;
  const pthread_t uiThread_;
  clockid_t uiClock_{};
  QElapsedTimer clock_;
  std::thread mover_;
  std::atomic<bool> moving_{false};
  std::atomic<bool> moverDone_{false};
  std::atomic<int> handled_{0};
  std::atomic<std::int64_t> waitingSince_{0};
  std::atomic<double> markMs_{0};
  std::atomic<bool> counting_{false};
  // Written by the mover's thread until stop().
  std::vector<InputWait> waits_;
  double longestMs_ = 0;
  std::vector<stall_detail::Sample> longestSamples_;
  std::thread sampler_;
  std::atomic<bool> sampling_{false};
  struct sigaction previous_ {};
};

}  // namespace veltrix::bench
