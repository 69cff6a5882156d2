#pragma once
// Copying one file (or writing a new one) so that nothing is ever overwritten and no half-written
// file ever carries a final name: the bytes go to a temporary file in the target's folder (one
// without a name where the file system allows it, see TemporaryFile), are flushed to the disk, take
// over the source's last-write time (for a copy) and then get the target name only if nothing has
// it.

#include <QString>
#include <functional>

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

// Copies the file at source to target, whose folder must exist. Whatever the outcome other than
// Copied, neither the target nor any temporary file is left behind.
SafeCopyResult copyFileSafely(const QString& source, const QString& target, const SafeCopyProgress& progress = {},
                              qint64 chunkBytes = SafeCopyChunkBytes);

// Writes bytes to a new file at target, whose folder must exist, in the same way: a hidden temporary
// file first, flushed to the disk, then given the target name only if nothing has it. Copied when
// written; TargetExists when a file (or link) has the name, which is left as it was.
SafeCopyResult writeNewFileSafely(const QString& target, const QByteArray& bytes);

// Creates folder and every missing parent. Returns 0 (also when it exists already) or the errno of
// the step that failed (EROFS, ENOSPC, ENAMETOOLONG, ENOTDIR when a file is in the way, ...).
int createFolderPath(const QString& folder);

// The system's own wording of an errno, in the user's language.
QString systemReason(int error);
