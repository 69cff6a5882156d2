#pragma once
// An exclusive lock that several processes take around their changes to one shared file. The lock
// lives in a file of its own beside the shared one (the shared file itself may be replaced by a
// rename while others wait). The kernel drops the lock when its holder ends, even by a crash, and
// the holder removes the lock file on release, so nothing is left behind in the folder.

#include <QString>
#include <chrono>

class FileLock {
 public:
  // lockPath: the lock file, created when needed.
  explicit FileLock(QString lockPath);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Waits up to timeout for the lock. False when another process still holds it then, or when the
  // lock file cannot be created (a missing or read-only folder).
  bool lock(std::chrono::milliseconds timeout);
  bool isLocked() const { return fd_ >= 0; }
  // Removes the lock file and releases the lock; the destructor does the same.
  void unlock();

 private:
  QString lockPath_;
  int fd_ = -1;
};
