#include "platform/openfiles.h"

#include <sys/resource.h>

#include <algorithm>

namespace {
// More than any group of copies needs, and low enough for every kernel's ceiling (nr_open).
constexpr rlim_t kEnough = 65536;
// The limit the program was started with, once raiseOpenFileLimit raised it.
struct rlimit startedWith;
bool raised = false;
}  // namespace

void raiseOpenFileLimit() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const struct rlimit before = limit;
  const rlim_t wanted = std::min(limit.rlim_max, kEnough);
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return;
  limit.rlim_cur = wanted;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  startedWith = before;
  raised = true;
}

void restoreOpenFileLimit() {
  if (raised) ::setrlimit(RLIMIT_NOFILE, &startedWith);
}

std::size_t openFilesToSpare(std::size_t reserve) {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  const rlim_t current = std::min(limit.rlim_cur, kEnough);
  return current > reserve ? static_cast<std::size_t>(current) - reserve : 0;
}
