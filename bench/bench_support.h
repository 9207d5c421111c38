#pragma once
// What every benchmark shares: running a task to its end on the event loop,
// through the test harness's task runner, without its time limit (a
// measured run may take long on a loaded machine).

#include "harness/test_support.h"

#include <chrono>

namespace veltrix::bench {

template <typename T>
T runToEnd(QCoro::Task<T> task) {
  return test::runTask(std::move(task), std::chrono::hours(1));
}

}  // namespace veltrix::bench
