#pragma once
// Work that would stall the UI thread (decoding a large answer, touching many
// files, freeing a large answer) runs on the shared thread pool; the caller
// awaits it on its own thread.

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace veltrix {

// Runs `work` on the thread pool; resumes on the calling thread and rethrows
// what `work` threw.
QCoro::Task<> runInBackground(std::function<void()> work);

// The same with a result.
template <typename T>
QCoro::Task<T> computeInBackground(std::function<T()> work) {
  auto result = std::make_shared<std::optional<T>>();
  auto running = runInBackground([result, work = std::move(work)] { result->emplace(work()); });
  co_await std::move(running);
  co_return std::move(**result);
}

// Lets go of `object` on the thread pool, where its destruction cannot stall
// the UI thread.
void releaseInBackground(std::shared_ptr<const void> object);

}  // namespace veltrix
