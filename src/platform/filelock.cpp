#include "platform/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cerrno>

namespace {
// Whether fd still is the file at path: a holder removes the lock file before releasing it, so a
// waiter that wins the lock on a removed file must start again with a new one.
bool isStillAt(int fd, const QByteArray& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}
}  // namespace

FileLock::FileLock(QString lockPath) : lockPath_(std::move(lockPath)) {}

FileLock::~FileLock() { unlock(); }

bool FileLock::lock(std::chrono::milliseconds timeout) {
  if (fd_ >= 0) return true;
  const QByteArray path = QFile::encodeName(lockPath_);
  const QDeadlineTimer deadline(timeout);
  // The critical sections this guards are a few system calls long: short naps hand the lock over
  // quickly without spinning.
  unsigned long nap = 1;
  for (;;) {
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    for (;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      if (errno != EWOULDBLOCK && errno != EINTR) {
        ::close(fd);
        return false;
      }
      if (deadline.hasExpired()) {
        ::close(fd);
        return false;
      }
      QThread::msleep(nap);
      nap = qMin<unsigned long>(nap * 2, 20);
    }
    if (isStillAt(fd, path)) {
      fd_ = fd;
      return true;
    }
    ::close(fd);
    if (deadline.hasExpired()) return false;
  }
}

void FileLock::unlock() {
  if (fd_ < 0) return;
  // Removed while still held, so that no one can lock this file after the release (see isStillAt).
  ::unlink(QFile::encodeName(lockPath_).constData());
  ::close(fd_);
  fd_ = -1;
}
