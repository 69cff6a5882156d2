#pragma once
// Copying one file (or writing a new one) so that nothing is ever overwritten and no half-written
// file ever carries a final name: the bytes go to a temporary file in the target's folder (one
// without a name where the file system allows it, see TemporaryFile), are flushed to the disk, take
// over the source's last-write time (for a copy) and then get the target name only if nothing has
// it.

#include <sys/types.h>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/filecontent.h"
#include "platform/filedescriptor.h"

class TemporaryFile;

enum class SafeCopyStatus {
  Copied,
  TargetExists,   // a file (or link) already has the target's name; it is left as it was
  Cancelled,      // the progress callback asked to stop
  SourceChanged,  // the source's size changed while it was read, so the copy would not match it
  Failed,         // the system refused a step; error tells why
};

struct SafeCopyResult {
  SafeCopyStatus status = SafeCopyStatus::Failed;
  int error = 0;  // errno of the step that failed, for Failed only (ENOSPC, ENOENT, EACCES, EROFS, EIO, ...)

  bool copied() const { return status == SafeCopyStatus::Copied; }
  // The system's own wording of error, in the user's language; empty unless Failed.
  QString reason() const;
};

// Called after every chunk with the bytes written so far; returning false cancels the copy.
using SafeCopyProgress = std::function<bool(qint64 bytesDone)>;

// Bytes read and written per step: large enough to keep pace with cp, small enough that a
// cancel request is seen within a fraction of a second even on a slow iPod.
inline constexpr qint64 SafeCopyChunkBytes = 1024 * 1024;

// A file opened to be copied, with its facts as it was opened: a copy opens its source once, and
// whoever asks first whether it is there (and what it is) asks the open file.
class SourceFile {
 public:
  // Opens the regular file at path (a missing path gives ENOENT, anything but a regular file EINVAL
  // or EISDIR; opening never waits, not even for a pipe).
  explicit SourceFile(const QString& path);
  // 0 when open, else the errno of the failure.
  int error() const { return error_; }
  bool isOpen() const { return error_ == 0; }
  int fd() const { return fd_.get(); }
  // The file's facts as it was opened (empty unless open).
  const struct stat& facts() const { return facts_; }

 private:
  FileDescriptor fd_;
  struct stat facts_ {};
  int error_ = 0;
};

// Reads the file at source whole into content (its bytes, and its facts as it was opened), telling
// progress after every chunk. Copied when read; SourceChanged when it was not the size it had when it
// was opened; Cancelled or Failed as for a copy.
SafeCopyResult readWholeFile(const QString& source, FileContent& content, const SafeCopyProgress& progress = {},
                             qint64 chunkBytes = SafeCopyChunkBytes);
// The same with the file opened already; Failed with its error when it could not be.
SafeCopyResult readWholeFile(const SourceFile& source, FileContent& content, const SafeCopyProgress& progress = {},
                             qint64 chunkBytes = SafeCopyChunkBytes);

// Copies the file at source to target, whose folder must exist. Whatever the outcome other than
// Copied, neither the target nor any temporary file is left behind.
SafeCopyResult copyFileSafely(const QString& source, const QString& target, const SafeCopyProgress& progress = {},
                              qint64 chunkBytes = SafeCopyChunkBytes);

// A copy written in steps, so that many copies can share one flush: its bytes go to a temporary
// file beside the target (write), every copy of a group is flushed to the disk in one go
// (flushCopies), then each gets its final name (name) and their folders are synced together
// (syncFolders). Until it is named nothing of it has a final name; one dropped unnamed leaves
// nothing behind (a named temporary of a killed program is removed by removeStaleTemporaries).
class StagedCopy {
 public:
  StagedCopy();
  ~StagedCopy();
  StagedCopy(const StagedCopy&) = delete;
  StagedCopy& operator=(const StagedCopy&) = delete;

  // Copies source into a temporary file in target's folder, which must exist, and gives it the
  // source's last-write time. Copied when the bytes are written (not yet on the disk). Any other
  // outcome leaves nothing. The target's name is not looked at: its caller has just chosen it as a
  // free one, and naming refuses it if it was taken since.
  SafeCopyResult write(const QString& source, const QString& target, const SafeCopyProgress& progress = {},
                       qint64 chunkBytes = SafeCopyChunkBytes);
  // The same with source opened already (Failed with its error when it could not be); source can
  // be copied again from its start.
  SafeCopyResult write(const SourceFile& source, const QString& target, const SafeCopyProgress& progress = {},
                       qint64 chunkBytes = SafeCopyChunkBytes);
  // The same with source read whole into memory (progress told after every chunk read) and handed
  // to edit before it is written: the copy holds what edit leaves of the bytes. For files small
  // enough to hold; SourceChanged when source is not the size it had when it was opened. The
  // target's name is not looked at either.
  SafeCopyResult writeEdited(const SourceFile& source, const QString& target,
                             const std::function<void(QByteArray&)>& edit, const SafeCopyProgress& progress = {},
                             qint64 chunkBytes = SafeCopyChunkBytes);
  // The same with content read before (readWholeFile): its bytes, given the times it was read with.
  SafeCopyResult writeContent(const FileContent& content, const QString& target);
  // Writes bytes into a temporary file in target's folder, the same way: Copied when written.
  SafeCopyResult writeBytes(const QByteArray& bytes, const QString& target);
  // Gives the written copy the times and permissions of like; false when it cannot.
  bool stampLike(const struct stat& like);
  // The bytes written.
  qint64 bytes() const { return bytes_; }
  // A path that opens the written copy, to change it before it is named; empty when none is written.
  QString openablePath() const;
  // Gives the flushed copy the name target (its own or another in the same file system) unless
  // something has it: Copied, TargetExists (the copy can then take another name) or Failed. The
  // folder is not synced.
  SafeCopyResult name(const QString& target);
  // The file system the copy was written to, known once it is flushed (0 before).
  dev_t device() const { return device_; }

 private:
  friend std::vector<int> flushCopies(const std::vector<StagedCopy*>& copies);
  std::unique_ptr<TemporaryFile> temporary_;
  qint64 bytes_ = 0;
  dev_t device_ = 0;
};

// Brings the bytes and times of every written copy to the disk, together where the file system
// allows it (one flush of the whole file system instead of one per file). Returns, per copy, 0 or
// the errno of its failure.
std::vector<int> flushCopies(const std::vector<StagedCopy*>& copies);
// Makes the new names in the folders durable: a folder alone is synced by itself, several at once
// by one flush of their file system (a sync per folder would cost a trip to the disk for each). A
// folder that cannot be synced still holds its names. Each folder comes with its file system's
// device, known from a copy flushed into it (StagedCopy::device), so that none is looked up again;
// a folder may come once per copy named into it.
struct FolderOnDevice {
  QByteArray folder;
  dev_t device = 0;
};
void syncFolders(const std::vector<FolderOnDevice>& folders);

// Writes bytes to a new file at target, whose folder must exist, in the same way: a hidden temporary
// file first, flushed to the disk, then given the target name only if nothing has it. Copied when
// written; TargetExists when a file (or link) has the name, which is left as it was.
SafeCopyResult writeNewFileSafely(const QString& target, const QByteArray& bytes);

// Creates folder and every missing parent. Returns 0 (also when it exists already) or the errno of
// the step that failed (EROFS, ENOSPC, ENAMETOOLONG, EEXIST when a file has its name, ...).
// created, when given, tells whether this call made folder itself.
int createFolderPath(const QString& folder, bool* created = nullptr);

// The system's own wording of an errno, in the user's language.
QString systemReason(int error);
