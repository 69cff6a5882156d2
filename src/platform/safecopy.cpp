#include "platform/safecopy.h"

#include "platform/temporaryfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <QFile>
#include <QSet>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/filedescriptor.h"
#include "platform/filesystemfacts.h"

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
// soon as it is written, and what was handed over more than inFlight bytes before is waited for: the
// final flush then has little left to do, so no single step of a large file keeps the window
// waiting long, and the dirty pages of one file never pile up in memory. Errors here are not lost:
// the closing flush reports them. waited is how far the file is known to be written.
void startWriteBack(int fd, qint64 offset, qint64 length, qint64 inFlight, qint64& waited) {
  ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
  const qint64 upTo = offset + length - inFlight;
  if (upTo <= waited) return;
  ::sync_file_range(fd, waited, upTo - waited,
                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
  waited = upTo;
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

namespace {

// mkdir first, and the parent only when mkdir says it is missing: a new folder of a copy costs one
// call where looking first costs three.
int createFolder(const QByteArray& path, bool& created) {
  if (::mkdir(path.constData(), 0777) == 0) {
    created = true;
    return 0;
  }
  int error = errno;
  if (error == ENOENT) {
    const QByteArray parent = folderOf(path);
    if (parent == path) return error;
    bool parentCreated = false;
    if (const int parentError = createFolder(parent, parentCreated)) return parentError;
    if (::mkdir(path.constData(), 0777) == 0) {
      created = true;
      return 0;
    }
    error = errno;
  }
  if (error != EEXIST) return error;
  // Something has the name already: fine if it is a folder (or a link to one).
  struct stat facts;
  if (::stat(path.constData(), &facts) != 0) return errno;
  return S_ISDIR(facts.st_mode) ? 0 : EEXIST;
}

}  // namespace

int createFolderPath(const QString& folder, bool* created) {
  QByteArray path = QFile::encodeName(folder);
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  bool made = false;
  const int error = path.isEmpty() ? ENOENT : createFolder(path, made);
  if (created) *created = error == 0 && made;
  return error;
}

namespace {

// Writes the bytes of source to temporary, a new file in the target's folder, and gives it the
// source's times; bytes gets their count. Up to inFlightChunks chunks are on their way to the disk
// at a time. The source is read at explicit offsets, so that it can be copied again.
SafeCopyResult writeIntoTemporary(const SourceFile& source, const QByteArray& targetPath, TemporaryFile& temporary,
                                  const SafeCopyProgress& progress, qint64 chunkBytes, int inFlightChunks,
                                  qint64& bytes) {
  if (!source.isOpen()) return failed(source.error());
  const int in = source.fd();
  const struct stat& sourceInfo = source.facts();

  const qint64 chunk = qMax<qint64>(chunkBytes, 4096);
  // A file of one chunk is read and written in one go: telling the kernel how it will be read, or
  // reserving its room first, would only add calls. For the same reason its write-back is left to
  // the closing flush, which saves a trip to the disk per small file when many share one flush.
  const bool severalChunks = sourceInfo.st_size > chunk;
  if (severalChunks) ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);

  if (const int error = temporary.create(folderOf(targetPath))) return failed(error);
  if (severalChunks)
    if (const int error = reserve(temporary.fd(), sourceInfo.st_size)) return failed(error);
  const bool writeBackEarly = severalChunks;
  std::vector<char> buffer;
  // The kernel copies between the files without bringing the bytes up to the program; where it
  // cannot (another kind of file system, an old kernel) the bytes are read and written.
  bool inKernel = true;
  loff_t done = 0;
  qint64 waited = 0;
  for (;;) {
    ssize_t got = 0;
    if (inKernel) {
      loff_t from = done;
      got = ::copy_file_range(in, &from, temporary.fd(), nullptr, static_cast<size_t>(chunk), 0);
      if (got < 0 && done == 0 && kernelCopyUnavailable(errno)) {
        inKernel = false;
        continue;
      }
    } else {
      if (buffer.empty()) buffer.resize(static_cast<size_t>(chunk));
      got = ::pread(in, buffer.data(), buffer.size(), done);
      if (got > 0)
        if (const int error = writeAll(temporary.fd(), buffer.data(), got)) return failed(error);
    }
    if (got < 0) {
      if (errno == EINTR) continue;
      return failed(errno);
    }
    if (got == 0) break;
    if (writeBackEarly) startWriteBack(temporary.fd(), done, got, inFlightChunks * chunk, waited);
    done += got;
    if (progress && !progress(done)) return ended(SafeCopyStatus::Cancelled);
  }
  if (done != sourceInfo.st_size) return ended(SafeCopyStatus::SourceChanged);

  const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
  if (::futimens(temporary.fd(), times) != 0) return failed(errno);
  bytes = done;
  return ended(SafeCopyStatus::Copied);
}

// Some file systems take a flush of the whole file system for nothing: a FUSE file system is
// asked to flush only the files it is told of.
bool flushesWithTheFileSystem(int fd) {
  constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;
  struct statfs facts;
  return ::fstatfs(fd, &facts) == 0 && facts.f_type != kFuseMagic;
}

constexpr int kStagedChunksInFlight = 16;

}  // namespace

SourceFile::SourceFile(const QString& path) {
  // Not blocking, so that a pipe with the name of a song cannot hang the copy (regular files ignore
  // the flag).
  const QByteArray name = QFile::encodeName(path);
  fd_.reset(name.isEmpty() ? -1 : ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd_.get() < 0) {
    error_ = name.isEmpty() ? ENOENT : errno;
  } else if (::fstat(fd_.get(), &facts_) != 0) {
    error_ = errno;
  } else if (!S_ISREG(facts_.st_mode)) {
    error_ = S_ISDIR(facts_.st_mode) ? EISDIR : EINVAL;
  }
  if (error_ != 0) {
    fd_.reset(-1);
    facts_ = {};
  }
}

SafeCopyResult copyFileSafely(const QString& source, const QString& target, const SafeCopyProgress& progress,
                              qint64 chunkBytes) {
  const QByteArray targetPath = QFile::encodeName(target);
  // Nothing is copied for a name that is taken already; the final link refuses one taken meanwhile.
  if (somethingIsAt(target)) return ended(SafeCopyStatus::TargetExists);
  TemporaryFile temporary;
  qint64 bytes = 0;
  // One chunk in flight: the flush of this file alone follows at once.
  const SafeCopyResult written =
      writeIntoTemporary(SourceFile(source), targetPath, temporary, progress, chunkBytes, 1, bytes);
  if (!written.copied()) return written;
  if (::fsync(temporary.fd()) != 0) return failed(errno);
  return moveIntoPlace(temporary, targetPath);
}

StagedCopy::StagedCopy() = default;
StagedCopy::~StagedCopy() = default;

SafeCopyResult StagedCopy::write(const QString& source, const QString& target, const SafeCopyProgress& progress,
                                 qint64 chunkBytes) {
  return write(SourceFile(source), target, progress, chunkBytes);
}

SafeCopyResult StagedCopy::write(const SourceFile& source, const QString& target, const SafeCopyProgress& progress,
                                 qint64 chunkBytes) {
  temporary_.reset();
  bytes_ = 0;
  temporary_ = std::make_unique<TemporaryFile>();
  // More chunks in flight than for a lone copy: the disk is kept busy while the group's flush comes
  // later, and a group holds few enough bytes that this flush stays short.
  const SafeCopyResult written = writeIntoTemporary(source, QFile::encodeName(target), *temporary_, progress,
                                                    chunkBytes, kStagedChunksInFlight, bytes_);
  if (!written.copied()) temporary_.reset();
  return written;
}

SafeCopyResult readWholeFile(const QString& source, FileContent& content, const SafeCopyProgress& progress,
                             qint64 chunkBytes) {
  return readWholeFile(SourceFile(source), content, progress, chunkBytes);
}

SafeCopyResult readWholeFile(const SourceFile& source, FileContent& content, const SafeCopyProgress& progress,
                             qint64 chunkBytes) {
  content = {};
  if (!source.isOpen()) return failed(source.error());
  const int in = source.fd();
  const struct stat& sourceInfo = source.facts();
  // One byte more than the file holds is asked for, so that a file that grew shows in the last read.
  QByteArray bytes(sourceInfo.st_size + 1, Qt::Uninitialized);
  const qint64 chunk = qMax<qint64>(chunkBytes, 4096);
  qint64 got = 0;
  while (got < bytes.size()) {
    const qint64 wanted = qMin(chunk, bytes.size() - got);
    const ssize_t n = ::pread(in, bytes.data() + got, static_cast<size_t>(wanted), got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(errno);
    if (n == 0) break;
    got += n;
    if (progress && !progress(qMin<qint64>(got, sourceInfo.st_size))) return ended(SafeCopyStatus::Cancelled);
  }
  if (got != sourceInfo.st_size) return ended(SafeCopyStatus::SourceChanged);
  bytes.truncate(got);
  content.identity = sourceInfo;
  content.bytes = std::move(bytes);
  return ended(SafeCopyStatus::Copied);
}

SafeCopyResult StagedCopy::writeEdited(const SourceFile& source, const QString& target,
                                       const std::function<void(QByteArray&)>& edit, const SafeCopyProgress& progress,
                                       qint64 chunkBytes) {
  temporary_.reset();
  bytes_ = 0;
  FileContent content;
  const SafeCopyResult read = readWholeFile(source, content, progress, chunkBytes);
  if (!read.copied()) return read;
  edit(content.bytes);
  return writeContent(content, target);
}

SafeCopyResult StagedCopy::writeContent(const FileContent& content, const QString& target) {
  const SafeCopyResult written = writeBytes(content.bytes, target);
  if (!written.copied()) return written;
  const struct timespec times[2] = {content.identity.st_atim, content.identity.st_mtim};
  if (::futimens(temporary_->fd(), times) != 0) {
    const int error = errno;
    temporary_.reset();
    bytes_ = 0;
    return failed(error);
  }
  return written;
}

SafeCopyResult StagedCopy::writeBytes(const QByteArray& bytes, const QString& target) {
  temporary_.reset();
  bytes_ = 0;
  auto temporary = std::make_unique<TemporaryFile>();
  if (const int error = temporary->create(folderOf(QFile::encodeName(target)))) return failed(error);
  if (const int error = writeAll(temporary->fd(), bytes.constData(), bytes.size())) return failed(error);
  temporary_ = std::move(temporary);
  bytes_ = bytes.size();
  return ended(SafeCopyStatus::Copied);
}

bool StagedCopy::stampLike(const struct stat& like) {
  if (!temporary_ || temporary_->fd() < 0) return false;
  const struct timespec times[2] = {like.st_atim, like.st_mtim};
  return ::fchmod(temporary_->fd(), like.st_mode & 07777) == 0 && ::futimens(temporary_->fd(), times) == 0;
}

QString StagedCopy::openablePath() const {
  return temporary_ ? QFile::decodeName(temporary_->openablePath()) : QString();
}

SafeCopyResult StagedCopy::name(const QString& target) {
  if (!temporary_) return failed(EBADF);
  const int error = temporary_->link(QFile::encodeName(target));
  if (error == EEXIST) return ended(SafeCopyStatus::TargetExists);
  if (error != 0) return failed(error);
  temporary_.reset();
  return ended(SafeCopyStatus::Copied);
}

namespace {

// Flushes the open files (per descriptor, 0 or the errno of its failure) and tells each file's
// device (0 for one that could not be looked at).
std::vector<int> flushDescriptors(const std::vector<int>& fds, std::vector<dev_t>& devices) {
  std::vector<int> errors(fds.size(), 0);
  std::vector<bool> flushed(fds.size(), false);
  devices.assign(fds.size(), 0);
  // One flush per file system the files are on, asked through the file opened first: it then
  // reports any write error since that moment, a failed write of each later file included.
  std::vector<std::pair<dev_t, bool>> fileSystems;
  for (size_t i = 0; i < fds.size(); ++i) {
    struct stat facts;
    if (fds[i] < 0 || ::fstat(fds[i], &facts) != 0) {
      errors[i] = fds[i] < 0 ? EBADF : errno;
      continue;
    }
    devices[i] = facts.st_dev;
    auto known = std::find_if(fileSystems.begin(), fileSystems.end(),
                              [&facts](const auto& fileSystem) { return fileSystem.first == facts.st_dev; });
    if (known == fileSystems.end())
      known = fileSystems.insert(fileSystems.end(),
                                 {facts.st_dev, flushesWithTheFileSystem(fds[i]) && ::syncfs(fds[i]) == 0});
    flushed[i] = known->second;
  }
  // Where that flush could not be had or failed, each file is flushed alone, which tells the files
  // that failed from those that did not.
  for (size_t i = 0; i < fds.size(); ++i)
    if (!flushed[i] && errors[i] == 0 && ::fsync(fds[i]) != 0) errors[i] = errno;
  return errors;
}

}  // namespace

std::vector<int> flushCopies(const std::vector<StagedCopy*>& copies) {
  std::vector<int> fds;
  fds.reserve(copies.size());
  for (const StagedCopy* copy : copies) fds.push_back(copy->temporary_ ? copy->temporary_->fd() : -1);
  std::vector<dev_t> devices;
  std::vector<int> errors = flushDescriptors(fds, devices);
  for (size_t i = 0; i < copies.size(); ++i) copies[i]->device_ = devices[i];
  return errors;
}

void syncFolders(const std::vector<FolderOnDevice>& folders) {
  std::vector<const FolderOnDevice*> distinct;
  QSet<QByteArray> seen;
  for (const FolderOnDevice& each : folders)
    if (!seen.contains(each.folder)) {
      seen.insert(each.folder);
      distinct.push_back(&each);
    }
  if (distinct.size() == 1) {
    syncFolder(distinct.front()->folder);
    return;
  }
  // Only the first folder of each file system is opened, to flush that file system once. Where
  // that flush cannot be had each folder is synced alone.
  std::vector<dev_t> flushedWhole;
  std::vector<dev_t> flushedByFolder;
  const auto contains = [](const std::vector<dev_t>& devices, dev_t device) {
    return std::find(devices.begin(), devices.end(), device) != devices.end();
  };
  for (const FolderOnDevice* each : distinct) {
    if (contains(flushedWhole, each->device)) continue;
    if (contains(flushedByFolder, each->device)) {
      syncFolder(each->folder);
      continue;
    }
    const FileDescriptor fd(::open(each->folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) continue;
    if (flushesWithTheFileSystem(fd.get()) && ::syncfs(fd.get()) == 0) {
      flushedWhole.push_back(each->device);
    } else {
      flushedByFolder.push_back(each->device);
      ::fsync(fd.get());
    }
  }
}

SafeCopyResult writeNewFileSafely(const QString& target, const QByteArray& bytes) {
  if (somethingIsAt(target)) return ended(SafeCopyStatus::TargetExists);
  const QByteArray targetPath = QFile::encodeName(target);

  TemporaryFile temporary;
  if (const int error = temporary.create(folderOf(targetPath))) return failed(error);
  if (const int error = writeAll(temporary.fd(), bytes.constData(), bytes.size())) return failed(error);
  if (::fsync(temporary.fd()) != 0) return failed(errno);
  return moveIntoPlace(temporary, targetPath);
}
