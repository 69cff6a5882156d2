#include "platform/safecopy.h"

#include "platform/temporaryfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/filedescriptor.h"

namespace {

SafeCopyResult failed(int error) { return {SafeCopyStatus::Failed, error}; }
SafeCopyResult ended(SafeCopyStatus status) { return {status, 0}; }

QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return ".";
  if (slash == 0) return "/";
  return path.left(slash);
}

int writeAll(int fd, const char* data, qint64 size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A regular file that takes nothing has no room left.
    if (written == 0) return ENOSPC;
    data += written;
    size -= written;
  }
  return 0;
}

// Ask for the whole size up front, so that a disk without room fails before any copying; file
// systems that cannot reserve space are simply written.
int reserve(int fd, qint64 size) {
  if (size <= 0 || ::fallocate(fd, 0, 0, size) == 0) return 0;
  return errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? errno : 0;
}

// The copy must reach the disk before it takes its final name. Each chunk is handed to the disk as
// soon as it is written, and the chunk before it is waited for: the final flush then has almost
// nothing left to do, so no single step of a large file keeps the window from answering for
// longer than one chunk takes, and the dirty pages of one file never pile up in memory.
// Errors here are not lost: the closing fsync reports them.
void startWriteBack(int fd, qint64 offset, qint64 length, qint64 previousLength) {
  ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
  if (previousLength > 0)
    ::sync_file_range(fd, offset - previousLength, previousLength,
                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
}

bool kernelCopyUnavailable(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

// Gives the finished temporary file the target name unless something already has it.
SafeCopyResult moveIntoPlace(TemporaryFile& temporary, const QByteArray& targetPath) {
  const int error = temporary.publish(targetPath);
  if (error == EEXIST) return ended(SafeCopyStatus::TargetExists);
  if (error != 0) return failed(error);
  return ended(SafeCopyStatus::Copied);
}

}  // namespace

QString systemReason(int error) { return qt_error_string(error); }

QString SafeCopyResult::reason() const { return status == SafeCopyStatus::Failed ? systemReason(error) : QString(); }

int createFolderPath(const QString& folder) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
  return error ? error.value() : 0;
}

SafeCopyResult copyFileSafely(const QString& source, const QString& target, const SafeCopyProgress& progress,
                              qint64 chunkBytes) {
  const QByteArray sourcePath = QFile::encodeName(source);
  const QByteArray targetPath = QFile::encodeName(target);
  struct stat existing;
  if (::lstat(targetPath.constData(), &existing) == 0) return ended(SafeCopyStatus::TargetExists);

  FileDescriptor in(::open(sourcePath.constData(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return failed(errno);
  struct stat sourceInfo;
  if (::fstat(in.get(), &sourceInfo) != 0) return failed(errno);
  if (S_ISDIR(sourceInfo.st_mode)) return failed(EISDIR);
  ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  TemporaryFile temporary;
  if (const int error = temporary.create(folderOf(targetPath))) return failed(error);
  if (const int error = reserve(temporary.fd(), sourceInfo.st_size)) return failed(error);

  const qint64 chunk = qMax<qint64>(chunkBytes, 4096);
  std::vector<char> buffer;
  // The kernel copies between the files without bringing the bytes up to the program; where it
  // cannot (another kind of file system, an old kernel) the bytes are read and written.
  bool inKernel = true;
  qint64 done = 0;
  qint64 previous = 0;
  for (;;) {
    ssize_t got = 0;
    if (inKernel) {
      got = ::copy_file_range(in.get(), nullptr, temporary.fd(), nullptr, static_cast<size_t>(chunk), 0);
      if (got < 0 && done == 0 && kernelCopyUnavailable(errno)) {
        inKernel = false;
        continue;
      }
    } else {
      if (buffer.empty()) buffer.resize(static_cast<size_t>(chunk));
      got = ::read(in.get(), buffer.data(), buffer.size());
      if (got > 0)
        if (const int error = writeAll(temporary.fd(), buffer.data(), got)) return failed(error);
    }
    if (got < 0) {
      if (errno == EINTR) continue;
      return failed(errno);
    }
    if (got == 0) break;
    startWriteBack(temporary.fd(), done, got, previous);
    previous = got;
    done += got;
    if (progress && !progress(done)) return ended(SafeCopyStatus::Cancelled);
  }
  if (done != sourceInfo.st_size) return ended(SafeCopyStatus::SourceChanged);

  const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
  if (::futimens(temporary.fd(), times) != 0) return failed(errno);
  if (::fsync(temporary.fd()) != 0) return failed(errno);
  return moveIntoPlace(temporary, targetPath);
}

SafeCopyResult writeNewFileSafely(const QString& target, const QByteArray& bytes) {
  const QByteArray targetPath = QFile::encodeName(target);
  struct stat existing;
  if (::lstat(targetPath.constData(), &existing) == 0) return ended(SafeCopyStatus::TargetExists);

  TemporaryFile temporary;
  if (const int error = temporary.create(folderOf(targetPath))) return failed(error);
  if (const int error = writeAll(temporary.fd(), bytes.constData(), bytes.size())) return failed(error);
  if (::fsync(temporary.fd()) != 0) return failed(errno);
  return moveIntoPlace(temporary, targetPath);
}
