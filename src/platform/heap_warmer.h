#pragma once
// Warming the heap. On some machines (virtual ones above all) the first
// touch of each fresh page of memory costs several microseconds, and
// start-up fills a few megabytes of new heap on the UI thread: thousands of
// such touches. A thread of its own touches a block of the heap ahead and
// gives it back, so what start-up allocates next lands on pages already
// touched.

#include <cstddef>

namespace veltrix {

// Starts warming `bytes` of the calling thread's heap (call it from the UI
// thread, first thing). Does nothing where the heap cannot be warmed this way.
void warmHeapAhead(std::size_t bytes);

}  // namespace veltrix
