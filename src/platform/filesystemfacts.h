#pragma once
// What a file system does to the names and times it is given: the resolution of its last-write
// times (FAT keeps 2 s, exFAT 10 ms, ext4 with 128-byte inodes 1 s, NTFS 100 ns) and the longest
// name it holds. A copy's time is cut to its disk's resolution, so "the same write time" means the
// same at the coarser resolution of the two disks.

#include <QHash>
#include <QString>
#include <optional>

inline constexpr qint64 kNanosecondsPerSecond = 1000000000;

// A last-write time in nanoseconds since 1970.
using WriteTime = qint64;

// What stat tells about a regular file (a link is followed); nothing for anything else.
struct FileStamp {
  qint64 size = 0;
  WriteTime written = 0;
  quint64 device = 0;
};
std::optional<FileStamp> fileStampOf(const QString& path);

// True when anything has the name path: a file, a folder, or a link, even one leading nowhere. One
// look at the folder, where asking "exists" and then "is a link" takes two.
bool somethingIsAt(const QString& path);

// True when the two times agree at resolution (nanoseconds, 1 or more): both fall into the same
// step of it, or, at FAT's 2 s, one lies on a step and is the other rounded up to it, as Windows
// writes times to a FAT disk.
bool sameWriteTimeAt(WriteTime a, WriteTime b, qint64 resolution);

// The resolution the file system holding folder keeps write times at, learned by giving a new
// temporary file two chosen times and reading back what was kept; the file is gone afterwards.
// Nothing when the folder cannot be written.
std::optional<qint64> probeWriteTimeResolution(const QString& folder);

// The resolution known for the kind of file system holding path, found without writing anything
// (FAT, exFAT, HFS+, ISO 9660, NTFS); 1 for every other kind.
qint64 knownWriteTimeResolution(const QString& path);

// The longest file or folder name, in bytes, that the file system holding path (or its nearest
// existing folder) takes; nothing when it cannot be told.
std::optional<qint64> longestNameBytes(const QString& path);

// The write-time resolutions of the disks a run meets, each learned once. A run keeps one and
// forgets it when it ends: another disk may be mounted under the same device number later.
class WriteTimeResolutions {
 public:
  // For a file the program copies to: probed in its folder, and never finer than the kind's.
  qint64 ofCopy(const QString& path, quint64 device);
  // For a file that is only read (on the iPod, which is never written to): from its kind alone.
  qint64 ofOriginal(const QString& path, quint64 device);
  void forget();

 private:
  QHash<quint64, qint64> copies_;
  QHash<quint64, qint64> originals_;
};
