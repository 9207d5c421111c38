#pragma once
// The order-tasks page as the benchmarks wait for it: the whole list of a
// given size read by the controller and in the page's table.

#include <cstddef>

#include "bench_support.h"
#include "modules/tasks/order_tasks_controller.h"
#include "modules/tasks/order_tasks_model.h"
#include "modules/tasks/order_tasks_view.h"

namespace veltrix::bench {

inline void waitForWholeTaskList(JobSiteTasksController& controller, const JobSiteTasksView& view, std::size_t rows) {
  waitUntil([&] {
    return controller.tasks.get() && controller.tasksComplete() && controller.tasks.get()->size() == rows &&
           view.model()->isWhole();
  });
}

}  // namespace veltrix::bench
