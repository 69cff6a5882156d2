#include "platform/filerewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "platform/safecopy.h"

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Flushes the edited copy and gives it the original's time stamps and permissions: tools that
// compare write times (the "already copied" rule among them) see the file they saw before.
bool finishCopy(const QByteArray& copy, const struct stat& original) {
  const int fd = ::open(copy.constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const struct timespec times[2] = {original.st_atim, original.st_mtim};
  const bool done = ::fchmod(fd, original.st_mode & 07777) == 0 && ::futimens(fd, times) == 0 && ::fsync(fd) == 0;
  return ::close(fd) == 0 && done;
}

void syncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool rewriteFileSafely(const QString& path, const std::function<bool(const QString& copy)>& edit) {
  const QString target = QFileInfo(path).canonicalFilePath();
  if (target.isEmpty()) return false;
  const QByteArray targetName = QFile::encodeName(target);
  struct stat before;
  if (::stat(targetName.constData(), &before) != 0 || !S_ISREG(before.st_mode)) return false;
  // A file its owner may not write is one the user keeps as it is; the rename would not ask.
  if ((before.st_mode & S_IWUSR) == 0) return false;

  const QString folder = QFileInfo(target).absolutePath();
  // The same hidden form as the copy run's temporary files.
  const QString copy = folder + QStringLiteral("/.songlift-") +
                       QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".part");
  const QByteArray copyName = QFile::encodeName(copy);
  if (!copyFileSafely(target, copy).copied()) return false;

  bool done = false;
  try {
    struct stat after;
    done = edit(copy) && finishCopy(copyName, before) && ::stat(targetName.constData(), &after) == 0 &&
           sameFile(before, after) && ::rename(copyName.constData(), targetName.constData()) == 0;
  } catch (...) {
    ::unlink(copyName.constData());
    throw;
  }
  if (!done) {
    ::unlink(copyName.constData());
    return false;
  }
  syncFolder(QFile::encodeName(folder));
  return true;
}
