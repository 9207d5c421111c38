#include "database/row_storage.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace veltrix::db {

void adviseLargeBlock(void* data, std::size_t bytes) {
#ifdef __linux__
  // Only whole huge pages inside the block: the advice covers whole pages and
  // must not reach the allocator's own bytes beside the block.
  constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace veltrix::db
