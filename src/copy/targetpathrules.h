#pragma once
// The rules that make a built path usable as a file name on the PC: cleaning of the characters that
// Windows forbids, numbered names on clashes, and the facts about an existing file that tell whether a
// song was copied before. Two flavours: Windows paths ("X:\folder\name.ext", "\" only) and POSIX paths
// ("/folder/name.ext"). Both apply the same character rules, so a copy made on Linux is also valid on
// a FAT or NTFS drive.

#include <QString>
#include <QStringList>

class Catalogue;
class Log;
class WriteTimeResolutions;

enum class PathFlavour { Windows, Posix };

// The extension of a file name: from the last "." to the end, dot included, unless a "\" or ":"
// follows that dot; otherwise empty.
QString FileNameExtension(const QString& fileName);

// The size in bytes of the file (not folder) at path, -1 when there is none.
qint64 GetFileSizeBytes(const QString& path);
// True only when both paths are files whose last-write times are equal at the coarser resolution of
// the two file systems: a copy keeps its original's time only as finely as its disk stores times
// (FAT 2 s, rounded either way; exFAT 10 ms; ext4 with small inodes 1 s). copy is the file the
// program writes to (its disk's resolution is learned by writing a temporary file there), original
// the file it is read from (never written to). resolutions keeps what was learned for the run.
bool HaveSameWriteTime(const QString& copy, const QString& original, WriteTimeResolutions& resolutions);
// The same, learning the resolutions afresh.
bool HaveSameWriteTime(const QString& copy, const QString& original);
// True when the file at copy is a copy of the song's file at iPodFile: the same last-write time (as
// HaveSameWriteTime compares them) and the same size, or, for a copy whose tags the library has written
// since (ratings and play counts), the same bytes of sound.
bool IsCopyOfSongFile(const QString& copy, const QString& iPodFile, WriteTimeResolutions& resolutions);

class TargetPathRules {
 public:
  TargetPathRules(const Catalogue& catalogue, Log& log, PathFlavour flavour);

  PathFlavour flavour() const { return flavour_; }
  // "\" on Windows, "/" on POSIX.
  QChar separator() const;

  // The path with each of the eight forbidden characters ("*/:<>?|" and the double quote) replaced
  // by "_" in every folder component, the base name and the extension, a trailing blank and then a
  // trailing "." of each folder component (and of an extension-less base name) made "_", and empty
  // components dropped. A lone "." at the end counts as no extension, so a folder or file named "." or
  // ".." can never come out of it. Empty
  // when the path does not begin with a drive letter and colon (Windows) or "/" (POSIX).
  QString CleanTargetPath(const QString& path) const;

  // The first of "base 1.ext", "base 2.ext", ... in the same folder at which nothing exists yet.
  // With nameLimitBytes, the base of a numbered name is cut (at a character boundary) so that the
  // whole name fits into that many bytes.
  QString MakeUniqueFileName(const QString& path, qint64 nameLimitBytes = 0) const;
  // The numbered name "base <number>.ext" that MakeUniqueFileName tries for the path, whatever lies
  // there; empty when the path has no valid root.
  QString NumberedFileName(const QString& path, qint64 number, qint64 nameLimitBytes = 0) const;
  // The numbered names of the path that something has in its folder, by rising number. The names
  // are compared without regard to case, as FAT and NTFS disks compare them.
  QStringList TakenNumberedFileNames(const QString& path, qint64 nameLimitBytes = 0) const;
  // A file name (no folder) as a numbered name would be keyed, case folded: without the blank and
  // the digits before its extension ("Song 2.mp3" gives "song.mp3"); empty for a name without them.
  static QString numberedNameKey(QStringView name);
  // True when candidate is the path itself or one of its numbered names, without regard to case.
  bool IsNameOrNumberedName(const QString& candidate, const QString& path, qint64 nameLimitBytes = 0) const;

 private:
  struct Parts {
    QString root;    // "X:" or empty for POSIX; the separator after it is not part of it
    QString folder;  // ends with the separator, possibly empty
    QString base;
    QString extension;
  };

 public:
  // A path and its numbered names, taken apart once for testing many candidates against them, as
  // IsNameOrNumberedName tests one.
  class NameFamily {
   public:
    NameFamily(const TargetPathRules& rules, const QString& path, qint64 nameLimitBytes = 0);
    bool contains(QStringView candidate) const;
    // For ruling out many candidates at once: every numbered name of the family has this as its
    // numberedNameKey. Empty where that does not hold (a numbered name whose base may be cut to fit
    // the name limit, an extension with a blank): there each candidate must be tested.
    QString numberedKey() const;

   private:
    const TargetPathRules& rules_;
    QString path_;
    qint64 nameLimitBytes_;
    bool valid_ = false;
    Parts parts_;
    QString folder_;  // the root prefix and the folder, as every numbered name begins
  };

 private:
  // Splits a path; false when it has no valid root.
  bool split(const QString& path, Parts& parts) const;
  QString rootPrefix(const Parts& parts) const;
  QString numbered(const Parts& parts, qint64 number, qint64 nameLimitBytes) const;
  // The number of name (a name in the path's folder) when it is one of the path's numbered names; 0
  // otherwise.
  qint64 numberOfName(const Parts& parts, QStringView name, qint64 nameLimitBytes) const;

  const Catalogue& catalogue_;
  Log& log_;
  PathFlavour flavour_;
};
