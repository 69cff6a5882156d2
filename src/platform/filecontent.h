#pragma once
// A file's whole content as it was read, with what the file was at that moment: whoever reads the
// same file next can tell from a look at it whether these bytes are still its bytes.

#include <sys/stat.h>

#include <QByteArray>

struct FileContent {
  struct stat identity {};
  QByteArray bytes;
};

// True when both describe the same file unchanged: the same device and inode, size and last-write
// time (to the nanosecond).
inline bool isSameUnchangedFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}
