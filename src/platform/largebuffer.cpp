#include "platform/largebuffer.h"

#include <malloc.h>

#include <sys/mman.h>

#include <cstdint>

namespace {
// The size of a transparent huge page on x86-64 and most arm64 systems; where it differs, the advice
// covers fewer whole pages or none, and is still correct.
constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
}  // namespace

void adviseHugePages(void* begin, std::size_t length) {
#ifdef MADV_HUGEPAGE
  const auto from = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t first = (from + kHugePage - 1) / kHugePage * kHugePage;
  const std::uintptr_t last = (from + length) / kHugePage * kHugePage;
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)begin;
  (void)length;
#endif
}

void keepMemoryForLargeBuffers() {
  // Buffers up to 64 MB, the largest song edited in memory, are taken from the heap; freed memory
  // goes back to the system only when more than twice that lies free at the heap's end.
  constexpr int kLargestKeptBuffer = 64 * 1024 * 1024;
  ::mallopt(M_MMAP_THRESHOLD, kLargestKeptBuffer);
  ::mallopt(M_TRIM_THRESHOLD, 2 * kLargestKeptBuffer);
}
