#pragma once
// Work that would stall the UI thread (decoding a large answer, touching many
// files, freeing a large answer) runs on the shared thread pool; the caller
// awaits it on its own thread.

#include <QFuture>
#include <QList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace veltrix {

// Runs `work` on the thread pool; resumes on the calling thread and rethrows
// what `work` threw.
QCoro::Task<> runInBackground(std::function<void()> work);

// Work that waits for other threads while it runs (decoding a body as it
// arrives) runs on a pool of its own: on the shared pool it could hold the
// last thread that the work it waits for needs (one core, one thread).
QCoro::Task<> runWaitingInBackground(std::function<void()> work);

namespace detail {
// Runs `work` through `run` (one of the above) and gives back its result.
template <typename T, typename Run>
QCoro::Task<T> compute(Run run, std::function<T()> work) {
  auto result = std::make_shared<std::optional<T>>();
  auto running = run([result, work = std::move(work)] { result->emplace(work()); });
  co_await std::move(running);
  co_return std::move(**result);
}
}  // namespace detail

// The two with a result.
template <typename T>
QCoro::Task<T> computeInBackground(std::function<T()> work) {
  return detail::compute<T>(&runInBackground, std::move(work));
}
template <typename T>
QCoro::Task<T> computeWaitingInBackground(std::function<T()> work) {
  return detail::compute<T>(&runWaitingInBackground, std::move(work));
}

// Pool work that its owner waits for as it goes, so that nothing it writes
// lands after the owner (files in a folder removed meanwhile): the owner
// holds one and runs such work through it.
class BackgroundJobs {
 public:
  BackgroundJobs() = default;
  ~BackgroundJobs() { waitForAll(); }
  BackgroundJobs(const BackgroundJobs&) = delete;
  BackgroundJobs& operator=(const BackgroundJobs&) = delete;

  // As runInBackground and computeInBackground, on the shared pool.
  QCoro::Task<> run(std::function<void()> work);
  template <typename T>
  QCoro::Task<T> compute(std::function<T()> work) {
    return detail::compute<T>([this](std::function<void()> job) { return run(std::move(job)); }, std::move(work));
  }
  // Blocks until the work already started has ended.
  void waitForAll();

 private:
  QList<QFuture<void>> started_;
};

// The program's end. Once the event loop has ended, and before the
// application object goes (the work may use what it owns: the font
// database, the image plugins), every way the client ends passes through
// both (app/startup.cpp): endingBackgroundWork() tells work that can be
// dropped to stop at its next step, and waitForBackgroundWork() waits until
// the work of the shared pool and of the waiting pool has ended. No event
// loop runs after that, so the coroutines awaiting that work never resume.
void endingBackgroundWork();
void waitForBackgroundWork();
// Whether no work of either pool runs (the end's checks).
bool backgroundWorkIdle();
// Whether the program is ending: work it can drop (a photo's staging, which
// the next start does again) stops instead of taking its next step.
bool backgroundWorkEnding();
// Thrown by work that stopped because the program ends.
class BackgroundWorkEnded : public std::runtime_error {
 public:
  BackgroundWorkEnded() : std::runtime_error("the program is ending") {}
};
// Throws BackgroundWorkEnded once the program is ending.
void stopIfEnding();

// Lets go of `object` on the thread pool, where its destruction cannot stall
// the UI thread.
void releaseInBackground(std::shared_ptr<const void> object);
// The same for a value held by value: it is moved out first.
template <typename T>
void releaseValueInBackground(T&& value) {
  releaseInBackground(std::make_shared<const std::decay_t<T>>(std::forward<T>(value)));
}

}  // namespace veltrix
