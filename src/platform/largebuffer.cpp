#include "platform/largebuffer.h"

#include <malloc.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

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

void reserveHeapOnHugePages() {
#ifdef MADV_HUGEPAGE
  // Two blocks just below the size that would get pages of their own grow the heap itself; freed,
  // they stay with it as free room (less than the trim threshold lies free), untouched. Advised
  // before anything is written there, that room is then filled two megabytes at a trap.
  constexpr std::size_t kBlock = 60 * 1024 * 1024;
  char* const before = static_cast<char*>(::sbrk(0));
  // Through a volatile pointer: the compiler may otherwise drop a block that is freed unused.
  void* volatile first = std::malloc(kBlock);
  void* volatile second = std::malloc(kBlock);
  char* const after = static_cast<char*>(::sbrk(0));
  std::free(second);
  std::free(first);
  if (before != reinterpret_cast<char*>(-1) && after > before) adviseHugePages(before, after - before);
#endif
}
