/*
 * Opens a file or lists a folder below a root by walking the relative path one component at a time
 * with openat and O_NOFOLLOW, so a link anywhere on the way ends the walk as Link, with its
 * relative path. componentsOf splits the path, openFolderChain walks every folder but the last
 * step, and openFileBelow or listFolderBelow finish that step. Failed opens become a NoLinkStatus
 * through statusOfErrno. Descriptors stay in FileDescriptor until they are handed to the caller or
 * to a DIR.
 */
#include "platform/nolinkfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/filedescriptor.h"

namespace {

// Any other error, such as a refused permission or a failing device, counts as Unreadable.
NoLinkStatus statusOfErrno(int error) {
  switch (error) {
    case ENOENT:
      return NoLinkStatus::Missing;
    // O_NOFOLLOW on a link fails with ELOOP; O_DIRECTORY on a file with ENOTDIR.
    case ELOOP:
      return NoLinkStatus::Link;
    case ENOTDIR:
      return NoLinkStatus::NotFolder;
    default:
      return NoLinkStatus::Unreadable;
  }
}

// Empty segments and "." are dropped, so "a//./b/" gives [a, b]; ".." is kept and refused by the
// callers.
QStringList componentsOf(const QString& relative) {
  QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  parts.removeAll(QStringLiteral("."));
  return parts;
}

// Opens the folder root/parts[0]/.../parts[count-1] one step at a time, never through a link.
NoLinkStatus openFolderChain(const QString& root, const QStringList& parts, qsizetype count, FileDescriptor& folder,
                             QString* linkPath) {
  // The root is opened with plain open and may be reached through links.
  folder.reset(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return statusOfErrno(errno);
  for (qsizetype i = 0; i < count; ++i) {
    // ".." would climb out of the tree; it is never part of a path this reads.
    if (parts.at(i) == QLatin1String("..")) return NoLinkStatus::Missing;
    const int next = ::openat(folder.get(), QFile::encodeName(parts.at(i)).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      const int error = errno;
      NoLinkStatus status = statusOfErrno(error);
      // A link to a file fails with ENOTDIR before O_NOFOLLOW is weighed; look at the entry itself.
      struct stat entry {};
      // Only the entry's own type, not followed, can show that the failed step was a link.
      if (::fstatat(folder.get(), QFile::encodeName(parts.at(i)).constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(entry.st_mode))
        status = NoLinkStatus::Link;
      // With parts [a, b, c] and a link at b (i = 1), linkPath is "a/b".
      if (status == NoLinkStatus::Link && linkPath) *linkPath = QStringList(parts.mid(0, i + 1)).join(QLatin1Char('/'));
      return status;
    }
    folder.reset(next);
  }
  return NoLinkStatus::Ok;
}

}  // namespace

NoLinkOpen openFileBelow(const QString& root, const QString& relative) {
  NoLinkOpen result;
  const QStringList parts = componentsOf(relative);
  if (parts.isEmpty()) {
    result.status = NoLinkStatus::NotPlainFile;
    return result;
  }
  FileDescriptor folder;
  // Every part but the last is a folder; the last is opened as the file.
  result.status = openFolderChain(root, parts, parts.size() - 1, folder, &result.linkPath);
  if (result.status != NoLinkStatus::Ok) return result;
  const QByteArray name = QFile::encodeName(parts.last());
  if (parts.last() == QLatin1String("..")) {
    result.status = NoLinkStatus::Missing;
    return result;
  }
  // Non-blocking, so that opening a FIFO returns at once; it is refused below.
  FileDescriptor file(
      ::openat(folder.get(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    result.status = statusOfErrno(errno);
    // A failure to open the last step as a file cannot be a file where a folder was wanted, so
    // ENOTDIR counts as Unreadable.
    if (result.status == NoLinkStatus::NotFolder) result.status = NoLinkStatus::Unreadable;
    if (result.status == NoLinkStatus::Link) result.linkPath = parts.join(QLatin1Char('/'));
    return result;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    result.status = NoLinkStatus::Unreadable;
    return result;
  }
  // The type comes from the opened descriptor, so it describes the very file that is handed on,
  // not one swapped in after a check.
  if (!S_ISREG(info.st_mode)) {
    result.status = NoLinkStatus::NotPlainFile;
    return result;
  }
  // Reads from here on may wait for the device as usual.
  const int flags = ::fcntl(file.get(), F_GETFL);
  // If F_GETFL fails, the descriptor stays non-blocking.
  if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
  result.fd = file.release();
  result.status = NoLinkStatus::Ok;
  return result;
}

NoLinkStatus listFolderBelow(const QString& root, const QString& relative, QList<NoLinkEntry>& entries,
                             QString* linkPath) {
  entries.clear();
  const QStringList parts = componentsOf(relative);
  FileDescriptor folder;
  // All parts are folders; an empty relative path lists the root itself.
  const NoLinkStatus status = openFolderChain(root, parts, parts.size(), folder, linkPath);
  if (status != NoLinkStatus::Ok) return status;
  DIR* dir = ::fdopendir(folder.get());
  if (!dir) return NoLinkStatus::Unreadable;
  // Once fdopendir succeeds the descriptor belongs to dir and is closed by closedir; on failure
  // folder still holds it.
  const int dirFd = folder.release();
  bool complete = true;
  for (;;) {
    // Cleared first, so that a null from readdir can tell the listing's end from a read error.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      complete = errno == 0;
      break;
    }
    const QString name = QFile::decodeName(entry->d_name);
    if (name == QLatin1String(".") || name == QLatin1String("..")) continue;
    struct stat info {};
    NoLinkEntry::Kind kind = NoLinkEntry::Kind::Other;
    // An entry whose stat fails stays Other; a link is recorded as Link and never followed.
    if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(info.st_mode))
        kind = NoLinkEntry::Kind::Link;
      else if (S_ISDIR(info.st_mode))
        kind = NoLinkEntry::Kind::Folder;
      else if (S_ISREG(info.st_mode))
        kind = NoLinkEntry::Kind::File;
    }
    entries.append({name, kind});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const NoLinkEntry& a, const NoLinkEntry& b) { return a.name < b.name; });
  // After a read error the entries read so far are kept, but the listing is reported as
  // Unreadable.
  return complete ? NoLinkStatus::Ok : NoLinkStatus::Unreadable;
}
