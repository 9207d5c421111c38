#include "platform/heap_warmer.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace veltrix {

#if defined(__GLIBC__)

namespace {
// A heap block's bookkeeping: the second block fits under the threshold.
constexpr std::size_t kBlockHeader = 2 * sizeof(std::size_t);
}  // namespace

void warmHeapAhead(std::size_t bytes) {
  // glibc maps a block this large on its own, outside the heap, but once
  // such a block is freed it serves blocks up to that size from the heap
  // (its threshold follows the largest freed): the second block is heap.
  void* volatile probe = std::malloc(bytes);  // volatile: the pair is not optimised away
  std::free(probe);
  const std::size_t blockBytes = bytes - kBlockHeader;
  void* block = std::malloc(blockBytes);
  if (!block) return;
  // Freed by the thread that touched it, into the heap it came from, where
  // the next allocations find it.
  try {
    std::thread([block, blockBytes] {
      std::memset(block, 0, blockBytes);
      std::free(block);
    }).detach();
  } catch (const std::system_error&) {
    std::free(block);  // no thread to spare: start-up touches its pages itself
  }
}

#else

void warmHeapAhead(std::size_t) {}

#endif

}  // namespace veltrix
