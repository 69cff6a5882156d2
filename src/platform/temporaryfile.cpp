#include "platform/temporaryfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {

std::atomic<bool> namelessAllowed{true};

const QByteArray kPrefix = ".songlift-";
const QByteArray kSuffix = ".part";

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A file system without nameless files says so in one of these ways (an old kernel takes the flag
// for a request to open a folder).
bool namelessUnsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// A nameless file gets its name through its entry under /proc; without /proc it could never get one.
bool namelessUsable() {
  static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
  return procMounted && namelessAllowed.load(std::memory_order_relaxed);
}

// The entry under /proc that opens the file behind fd.
QByteArray procEntry(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

// Since Linux 6.10 a file this process opened can be linked by its descriptor alone; before, that
// takes a privilege, and the file is linked through its entry under /proc, which costs a walk
// through /proc on every copy. Once the first way is refused, only the second is taken.
std::atomic<bool> linksByDescriptor{true};

int linkNameless(int fd, const QByteArray& target) {
  const bool byDescriptor = linksByDescriptor.load(std::memory_order_relaxed);
  if (byDescriptor) {
    if (::linkat(fd, "", AT_FDCWD, target.constData(), AT_EMPTY_PATH) == 0) return 0;
    // Refused as a privilege, not for the target: ENOENT (or EPERM where a security module says no).
    if (errno != ENOENT && errno != EPERM) return errno;
  }
  // linkat never replaces: a taken name gives EEXIST.
  if (::linkat(AT_FDCWD, procEntry(fd).constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) != 0) return errno;
  // The target was fine, so it was the first way that was refused.
  if (byDescriptor) linksByDescriptor.store(false, std::memory_order_relaxed);
  return 0;
}

bool refusesNoReplaceRename(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace

void syncFolder(const QByteArray& folder) {
  // A new name is durable only once its folder is.
  const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

TemporaryFile::~TemporaryFile() { release(); }

void TemporaryFile::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // The name goes while the lock is still held, so that no cleaner of another run meets it half gone.
  if (!path_.isEmpty()) ::unlink(path_.constData());
  path_.clear();
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}

int TemporaryFile::create(const QByteArray& folder) {
  release();
  folder_ = folder;
  if (namelessUsable()) {
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      return 0;
    }
    if (!namelessUnsupported(errno)) return errno;
  }
  // A name of its own, not derived from the target's, so that a long target name cannot make it too
  // long; the creation refuses an existing file, so no one else's file is ever opened.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray path =
        folder + '/' + kPrefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + kSuffix;
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    // The lock lives on a second descriptor of the same open file, so that the writing one can be
    // closed (and a late write error seen) before the file gets its name.
    const int lock = ::dup(fd);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    // A cleaner of another run may have taken the file in the moment before the lock: then it is
    // gone, and a new one is made.
    struct stat opened, named;
    if (::fstat(fd, &opened) != 0 || ::lstat(path.constData(), &named) != 0 || !sameFile(opened, named)) {
      ::close(fd);
      if (lock >= 0) ::close(lock);
      continue;
    }
    fd_ = fd;
    lock_ = lock;
    path_ = path;
    return 0;
  }
  return EEXIST;
}

QByteArray TemporaryFile::openablePath() const {
  if (!path_.isEmpty()) return path_;
  return fd_ >= 0 ? procEntry(fd_) : QByteArray();
}

int TemporaryFile::publish(const QByteArray& target) {
  if (const int error = link(target)) return error;
  syncFolder(folder_);
  return 0;
}

int TemporaryFile::link(const QByteArray& target) {
  int error = 0;
  if (path_.isEmpty()) {
    error = linkNameless(fd_, target);
  } else {
    // Closed first, so that a file system that reports write errors only at the close is heard
    // (already closed when an earlier name was taken).
    if (fd_ >= 0) {
      const int closed = ::close(fd_);
      fd_ = -1;
      if (closed != 0) return errno;
    }
    if (::renameat2(AT_FDCWD, path_.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
      error = errno;
      if (refusesNoReplaceRename(error)) error = safecopy_detail::linkIntoPlace(path_, target);
    }
    if (error == 0) path_.clear();
  }
  if (error != 0) return error;
  release();
  return 0;
}

int removeStaleTemporaries(const QByteArray& folder) {
  DIR* dir = ::opendir(folder.constData());
  if (dir == nullptr) return 0;
  const int dirFd = ::dirfd(dir);
  int removed = 0;
  while (const struct dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (!safecopy_detail::isTemporaryName(name)) continue;
    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened, named;
    // A copy still being written holds its lock; only a file nobody holds is left over. The name is
    // removed while this lock is held, and only if it still names the file that was locked.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named) &&
        ::unlinkat(dirFd, name.constData(), 0) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

namespace safecopy_detail {
int linkIntoPlace(const QByteArray& temporary, const QByteArray& target) {
  if (::link(temporary.constData(), target.constData()) != 0) return errno;
  ::unlink(temporary.constData());
  return 0;
}

bool isTemporaryName(const QByteArray& name) {
  if (!name.startsWith(kPrefix) || !name.endsWith(kSuffix)) return false;
  const QByteArrayView middle =
      QByteArrayView(name).sliced(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  if (middle.isEmpty()) return false;
  for (const char c : middle)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

void setNamelessFilesAllowed(bool allowed) { namelessAllowed.store(allowed, std::memory_order_relaxed); }

void setLinksByDescriptor(bool tried) { linksByDescriptor.store(tried, std::memory_order_relaxed); }
}  // namespace safecopy_detail
