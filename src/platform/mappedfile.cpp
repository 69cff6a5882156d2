#include "platform/mappedfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22  // Linux 5.14; older kernels refuse it and the pages are touched one by one
#endif

namespace {

// The mappings the bus-error handler may repair. The handler reads them while a fault interrupts
// the program anywhere, so they are plain atomics, set before a mapping is read and cleared after it
// is unmapped.
struct GuardedMapping {
  std::atomic<char*> begin{nullptr};
  std::atomic<size_t> length{0};
  std::atomic<bool> lost{false};
};
constexpr int kGuardedMappings = 16;
std::array<GuardedMapping, kGuardedMappings> guarded;
struct sigaction previousBusAction;

size_t pageSize() {
  static const size_t size = size_t(sysconf(_SC_PAGESIZE));
  return size;
}

void onBusError(int signal, siginfo_t* info, void* context) {
  auto* at = static_cast<char*>(info->si_addr);
  for (GuardedMapping& m : guarded) {
    char* begin = m.begin.load();
    const size_t length = m.length.load();
    if (!begin || at < begin || at >= begin + length) continue;
    // Every page from the faulting one to the end lies past the file's new end: put zero pages
    // there, and the interrupted read continues on them.
    char* from = begin + size_t(at - begin) / pageSize() * pageSize();
    const size_t rest = size_t(begin + length - from);
    if (mmap(from, rest, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) break;
    m.lost.store(true);
    return;
  }
  // Not a read of a guarded file: whatever handled bus errors before does.
  if (previousBusAction.sa_flags & SA_SIGINFO) {
    previousBusAction.sa_sigaction(signal, info, context);
  } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
    previousBusAction.sa_handler(signal);
  } else {
    // The faulting instruction runs again on return and now ends the program as it would have.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGBUS, &fallback, nullptr);
  }
}

void installBusErrorHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action = {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousBusAction);
  });
}

// Changes to the table; the handler only reads it.
std::mutex guardedChanges;

int guard(char* begin, size_t length) {
  installBusErrorHandler();
  const std::lock_guard lock(guardedChanges);
  for (int i = 0; i < kGuardedMappings; ++i) {
    GuardedMapping& m = guarded[size_t(i)];
    if (m.begin.load()) continue;
    m.length.store(length);
    m.lost.store(false);
    m.begin.store(begin);
    return i;
  }
  return -1;
}

void unguard(int slot) {
  const std::lock_guard lock(guardedChanges);
  guarded[size_t(slot)].begin.store(nullptr);
}

}  // namespace

MappedFile::~MappedFile() { unmap(); }

bool MappedFile::map(const QString& path) {
  unmap();
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info = {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  if (info.st_size == 0) {
    ::close(fd);
    return true;
  }
  const size_t length = (size_t(info.st_size) + pageSize() - 1) / pageSize() * pageSize();
  void* at = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (at == MAP_FAILED) return false;
  const int slot = guard(static_cast<char*>(at), length);
  if (slot < 0) {
    munmap(at, length);
    return false;
  }
  // The reader walks the file once from its start.
  madvise(at, length, MADV_SEQUENTIAL);
  data_ = static_cast<const char*>(at);
  size_ = info.st_size;
  mappedLength_ = qint64(length);
  slot_ = slot;
  return true;
}

void MappedFile::unmap() {
  if (slot_ >= 0) unguard(slot_);
  if (data_) munmap(const_cast<char*>(data_), size_t(mappedLength_));
  data_ = nullptr;
  size_ = 0;
  mappedLength_ = 0;
  slot_ = -1;
}

bool MappedFile::load(qint64 from, qint64 length) {
  if (from < 0 || length < 0 || from + length > size_) return false;
  if (length == 0) return intact();
  const size_t first = size_t(from) / pageSize() * pageSize();
  const size_t end = size_t(from + length);
  char* begin = const_cast<char*>(data_) + first;
  if (madvise(begin, end - first, MADV_POPULATE_READ) == 0) return intact();
  if (errno == EFAULT || errno == EIO) return false;  // the file has shrunk or the device failed
  // Without the population call, a read of one byte per page brings each page in.
  for (size_t at = first; at < end; at += pageSize()) static_cast<void>(*static_cast<volatile const char*>(data_ + at));
  return intact();
}

bool MappedFile::intact() const { return slot_ < 0 || !guarded[size_t(slot_)].lost.load(); }
