#pragma once
// The naming scheme: turns one song into the full path of the file a copy creates on the PC. The
// default scheme lays files out as iTunes does ("Artist\Album\1-05 Title.mp3"); the custom scheme
// expands the folder and file-name formats of the settings, whose "%" variables stand for song fields.
// Around the naming proper, BuildTargetPath makes the path usable: cleaning, a length limit with a
// fallback name, and a look at what already lies at the target.
//
// Relative paths use "\" between folders in both flavours (the formats are stored that way). On
// POSIX the relative part is joined to the target folder with "/" after every "/" inside it (which
// can only come from a song field) has become "_", so a song field never makes a folder there.

#include <QHash>
#include <QString>

#include "copy/targetpathrules.h"
#include "core/songmodel.h"
#include "platform/filesystemfacts.h"

class Catalogue;
class Log;
class SongGridModel;
struct SettingsValues;

class NamingScheme {
 public:
  // Paths longer than this (in UTF-16 code units) get the fallback name.
  static constexpr qsizetype kMaxPathLength = 254;

  // What BuildTargetPath adds to the copy run's counts.
  struct Counts {
    int errors = 0;          // songs skipped because no valid path could be made
    int alreadyPresent = 0;  // songs whose identical copy already lies at the target
  };

  // settings may have an empty format filled from its preset. grid may be null (no window).
  NamingScheme(const Catalogue& catalogue, Log& log, SettingsValues& settings, SongTable& songs, PathFlavour flavour,
               SongGridModel* grid = nullptr);

  const TargetPathRules& rules() const { return rules_; }
  const SettingsValues& settings() const { return settings_; }
  const Counts& counts() const { return counts_; }
  void resetCounts() { counts_ = {}; }
  // A run begins: the counts start from zero, and what was learned about the disks (time
  // resolution, longest name) is learned again, since another disk may be there now.
  void beginRun();

  // True when the file at path is a copy of the song's iPod file: the same size and the same
  // last-write time at the coarser resolution of the two disks.
  bool IsCopyOfSong(const QString& path, const TSingleSongInfo& song);

  // The custom format with its variables replaced by the song's fields; unknown variables ("%X",
  // "%%") and a trailing "%" are kept literally.
  QString ExpandSchemeFormat(const QString& format, const TSingleSongInfo& song) const;
  // The default scheme's relative path, extension included.
  QString BuildDefaultSchemePath(const TSingleSongInfo& song) const;

  // The full path to copy the song at songIndex to, or empty when it is not to be copied (already
  // copied, or no valid name). preview: only build the unchecked, uncleaned path; nothing is logged,
  // no song changes and the disk is not looked at. gridRow is the grid row showing the song; its
  // check marks change when the song turns out to be copied already.
  QString BuildTargetPath(int songIndex, const QString& targetFolder, bool preview, int gridRow = -1);

  // Convenience forwards to the path rules of this scheme's flavour.
  QString CleanTargetPath(const QString& path) const { return rules_.CleanTargetPath(path); }
  QString MakeUniqueFileName(const QString& path) const { return rules_.MakeUniqueFileName(path); }

 private:
  // The relative path R of the settings' scheme; nameEmpty is set when a custom file name is empty.
  QString relativePath(const TSingleSongInfo& song, bool& nameEmpty);
  // Target folder plus relative path in this flavour, not cleaned.
  QString joined(const QString& target, const QString& relative) const;
  // The longest name the target folder's disk holds, in bytes; 0 for no limit beyond the path's.
  qint64 nameLimitBytes(const QString& target);
  // The relative path with each folder and file name cut to what the disk holds, the extension kept.
  QString fittedToNameLimit(const QString& relative, const QString& extension, qint64 limit) const;
  // The song's copy among the numbered names of path already there; empty when there is none.
  QString numberedCopyOf(const QString& path, const TSingleSongInfo& song, qint64 limit);
  void logSongLine(const TSingleSongInfo& song);
  void markAlreadyCopied(int songIndex, int gridRow, const QString& path);

  const Catalogue& catalogue_;
  Log& log_;
  SettingsValues& settings_;
  SongTable& songs_;
  SongGridModel* grid_;
  TargetPathRules rules_;
  Counts counts_;
  WriteTimeResolutions resolutions_;
  QHash<QString, qint64> nameLimits_;  // by target folder
};
