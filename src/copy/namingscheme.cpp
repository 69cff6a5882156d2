#include "copy/namingscheme.h"

#include <QFileInfo>
#include <QStringList>
#include <exception>

#include "browser/songgridmodel.h"
#include "copy/namecuts.h"
#include "core/catalogue.h"
#include "core/filenameschemes.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/filesystemfacts.h"

namespace {

// Track and disc numbers as names use them: nothing for "0", one digit padded to two.
QString paddedNumber(const QString& number) {
  if (number == u"0") return {};
  if (number.size() == 1) return u'0' + number;
  return number;
}

void chopTrailingControlAndBlanks(QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).unicode() <= 32) --end;
  text.truncate(end);
}

bool startsWithDotOrBlank(const QString& text) {
  return !text.isEmpty() && (text.front() == u'.' || text.front() == u' ');
}

void appendSeparatorIfMissing(QString& folder) {
  if (!folder.isEmpty() && !folder.endsWith(u'\\')) folder += u'\\';
}

bool isSet(const QString& number) { return !number.isEmpty() && number != u"0"; }

}  // namespace

NamingScheme::NamingScheme(const Catalogue& catalogue, Log& log, SettingsValues& settings, SongTable& songs,
                           PathFlavour flavour, SongGridModel* grid)
    : catalogue_(catalogue),
      log_(log),
      settings_(settings),
      songs_(songs),
      grid_(grid),
      rules_(catalogue, log, flavour) {}

QString NamingScheme::ExpandSchemeFormat(const QString& format, const TSingleSongInfo& song) const {
  QString result;
  try {
    qsizetype pos = 0;
    while (pos < format.size()) {
      const qsizetype percent = format.indexOf(u'%', pos);
      if (percent < 0 || percent == format.size() - 1) {
        result += QStringView(format).mid(pos);
        break;
      }
      result += QStringView(format).mid(pos, percent - pos);
      const QChar letter = format.at(percent + 1);
      switch (letter.toLower().unicode()) {
        case u'a':
          result += song.Artist.isEmpty() ? catalogue_.text(Msg::NamingUnknownArtist) : song.Artist;
          break;
        case u'u':
          result += song.Album.isEmpty() ? catalogue_.text(Msg::NamingUnknownAlbum) : song.Album;
          break;
        case u's':
          result += song.Title.isEmpty() ? catalogue_.text(Msg::NamingUnknownSongname) : song.Title;
          break;
        case u't':
          result += paddedNumber(song.TrackNr);
          break;
        case u'd':
          result += paddedNumber(song.CDNr);
          break;
        case u'g':
          result += song.Genre.isEmpty() ? catalogue_.text(Msg::NamingUnknownGenre) : song.Genre;
          break;
        case u'y':
          if (song.Year != u"0") result += song.Year;
          break;
        case u'b':
          result += song.Bitrate;
          break;
        case u'c':
          result += song.Comment;
          break;
        case u'l':
          result += QStringLiteral("Length ") + QString(song.Length).replace(u':', u',');
          break;
        case u'o':
          result += song.FileName.chopped(FileNameExtension(song.FileName).size());
          break;
        case u'z':
          result += u'(' + song.SizeMB + QStringLiteral(" MB)");
          break;
        default:
          result += u'%';
          result += letter;
          break;
      }
      pos = percent + 2;
    }
  } catch (const std::exception&) {
    log_.AppendLog(catalogue_.text(Msg::NamingExceptionExpandFormat));
  }
  return result;
}

QString NamingScheme::BuildDefaultSchemePath(const TSingleSongInfo& song) const {
  QString folder;
  QString name;
  try {
    const auto folderName = [this](const QString& field) {
      // Never half a character: an emoji or an accented letter stays whole or goes whole.
      QString part = cutToUnits(field, 40);
      chopTrailingControlAndBlanks(part);
      try {
        if (startsWithDotOrBlank(part)) part.front() = u'_';
      } catch (const std::exception&) {
        log_.AppendLog(catalogue_.text(Msg::NamingExceptionDefaultFolderFix));
      }
      return part;
    };
    folder = folderName(song.Artist);
    appendSeparatorIfMissing(folder);
    folder += folderName(song.Album);
    appendSeparatorIfMissing(folder);

    if (isSet(song.TrackNr)) {
      if (isSet(song.CDNr)) name = song.CDNr + u'-';
      name += (song.TrackNr.size() == 1 ? u'0' + song.TrackNr : song.TrackNr) + u' ';
    }
    if (!song.Title.isEmpty()) {
      constexpr qsizetype kNameLength = 36;
      // A long disc number may fill the whole length on its own; then no title fits.
      name += cutToUnits(song.Title, qMax<qsizetype>(0, kNameLength - name.size()));
      chopTrailingControlAndBlanks(name);
      name += FileNameExtension(song.FileName);
    } else {
      name += song.FileName;
    }
    try {
      if (startsWithDotOrBlank(name)) name.front() = u'_';
    } catch (const std::exception&) {
      log_.AppendLog(catalogue_.text(Msg::NamingExceptionDefaultNameFix));
    }
    QString path = folder + name;
    return path.replace(QChar(0x00B4), u'_');
  } catch (const std::exception&) {
    log_.AppendLog(catalogue_.text(Msg::NamingExceptionDefaultPath));
  }
  return folder + name;
}

QString NamingScheme::relativePath(const TSingleSongInfo& song, bool& nameEmpty) {
  nameEmpty = false;
  if (settings_.UseFilenameSchemeDefault) {
    // Without title and iPod file name the default scheme names only folders.
    const QString relative = BuildDefaultSchemePath(song);
    nameEmpty = relative.isEmpty() || relative.endsWith(u'\\');
    return relative;
  }
  if (settings_.FilenameSchemeFoldersFormat.isEmpty())
    settings_.FilenameSchemeFoldersFormat =
        FolderSchemeFormat(qBound(0, settings_.FilenameSchemeFoldersType, FolderSchemeCount - 1));
  QString relative = ExpandSchemeFormat(settings_.FilenameSchemeFoldersFormat, song);
  appendSeparatorIfMissing(relative);
  if (settings_.FilenameSchemeFilenamesFormat.isEmpty())
    settings_.FilenameSchemeFilenamesFormat =
        FilenameSchemeFormat(qBound(0, settings_.FilenameSchemeFilenamesType, FilenameSchemeCount - 1));
  const QString name = ExpandSchemeFormat(settings_.FilenameSchemeFilenamesFormat, song);
  nameEmpty = name.isEmpty();
  return relative + name + FileNameExtension(song.FileName);
}

QString NamingScheme::joined(const QString& target, const QString& relative) const {
  if (rules_.flavour() == PathFlavour::Windows) return target + relative;
  // A "/" here came from a song field: it becomes "_" as Windows cleaning would make it, and only the
  // scheme's own "\" become folders.
  QString posix = relative;
  posix.replace(u'/', u'_').replace(u'\\', u'/');
  return target + posix;
}

qint64 NamingScheme::nameLimitBytes(const QString& target) {
  // Windows paths are bounded by their length alone (every name there is under 255 UTF-16 units).
  if (rules_.flavour() != PathFlavour::Posix) return 0;
  const auto known = nameLimits_.constFind(target);
  if (known != nameLimits_.constEnd()) return *known;
  const qint64 limit = longestNameBytes(target).value_or(0);
  nameLimits_.insert(target, limit);
  return limit;
}

QString NamingScheme::fittedToNameLimit(const QString& relative, const QString& extension, qint64 limit) const {
  if (limit <= 0) return relative;
  QStringList names = relative.split(u'\\');
  for (qsizetype i = 0; i < names.size(); ++i) {
    QString& name = names[i];
    name = i + 1 == names.size() ? cutNameToBytes(name, extension, limit) : cutToBytes(name, limit);
  }
  return names.join(u'\\');
}

QString NamingScheme::numberedCopyOf(const QString& path, const TSingleSongInfo& song, qint64 limit) {
  const QStringList taken = rules_.TakenNumberedFileNames(path, limit);
  for (const QString& candidate : taken)
    if (IsCopyOfSong(candidate, song)) return candidate;
  return {};
}

void NamingScheme::beginRun() {
  resetCounts();
  resolutions_.forget();
  nameLimits_.clear();
}

bool NamingScheme::IsCopyOfSong(const QString& path, const TSingleSongInfo& song) {
  return IsCopyOfSongFile(path, song.iPodFile, resolutions_);
}

void NamingScheme::logSongLine(const TSingleSongInfo& song) {
  log_.AppendLog(catalogue_.format(Msg::LogSongLine, {song.Title, song.Artist, song.Album, song.FileName}));
}

void NamingScheme::markAlreadyCopied(int songIndex, int gridRow, const QString& path) {
  TSingleSongInfo& song = songs_[songIndex];
  song.Copied = true;
  song.ToCopy = false;
  song.PCFile = path;
  ++counts_.alreadyPresent;
  if (grid_ == nullptr) return;
  if (grid_->sourceIndex(gridRow) == songIndex) {
    grid_->setCopiedMark(gridRow, true);
    grid_->setCopyMark(gridRow, false);
  } else {
    // The row shows another song (or none): the flags are set, the grid only needs repainting.
    grid_->marksChangedExternally();
  }
}

QString NamingScheme::BuildTargetPath(int songIndex, const QString& targetFolder, bool preview, int gridRow) {
  if (songIndex < 0 || songIndex >= songs_.size()) return {};
  TSingleSongInfo& song = songs_[songIndex];
  const QString other = catalogue_.text(Msg::NamingOtherFolder);

  QString target = targetFolder;
  if (!target.endsWith(rules_.separator())) target += rules_.separator();
  bool nameEmpty = false;
  QString relative = relativePath(song, nameEmpty);
  if (preview) return joined(target, relative);

  if (nameEmpty) {
    logSongLine(song);
    log_.AppendLog(catalogue_.text(Msg::NamingEmptyFilename));
    return {};
  }
  try {
    if (joined(target, relative).size() > kMaxPathLength) {
      logSongLine(song);
      log_.AppendLog(catalogue_.text(Msg::NamingPathTooLong));
      relative = other + song.FileName;
      // Shown as it will be written, with this system's separator.
      log_.AppendLog(catalogue_.format(Msg::NamingChangePathTo, {target, joined(QString(), relative)}));
      if (joined(target, relative).size() > kMaxPathLength) {
        log_.AppendLog(catalogue_.text(Msg::NamingPathStillTooLong));
        ++counts_.errors;
        return {};
      }
    }
  } catch (const std::exception&) {
    log_.AppendLog(catalogue_.text(Msg::NamingExceptionLengthCheck));
    return {};
  }

  // A name longer than the disk takes would fail the song: it is cut at a character boundary, the
  // extension kept, the same way on every run so that the copy is found again.
  const qint64 limit = nameLimitBytes(target);
  relative = fittedToNameLimit(relative, FileNameExtension(song.FileName), limit);

  QString path = rules_.CleanTargetPath(joined(target, relative));
  if (path.isEmpty()) {
    logSongLine(song);
    log_.AppendLog(catalogue_.text(Msg::NamingNoValidPath));
    try {
      path = rules_.CleanTargetPath(joined(target, other + song.FileName));
      log_.AppendLog(catalogue_.format(Msg::NamingChangePathToOther,
                                       {target, joined(QString(), other), joined(QString(), song.FileName)}));
    } catch (const std::exception&) {
      log_.AppendLog(catalogue_.text(Msg::NamingExceptionFallback));
    }
  }

  // A fallback from an empty iPod file name names the folder itself, which no copy can be written to.
  if (path.endsWith(rules_.separator())) path.clear();
  if (beforeLooking_ && !path.isEmpty()) beforeLooking_(path, limit);
  if (somethingIsAt(path)) {
    if (QFileInfo(path).isFile() && IsCopyOfSong(path, song)) {
      markAlreadyCopied(songIndex, gridRow, path);
      return {};
    }
    // An earlier run (or one running beside this) may have copied the song under a numbered name
    // when this one was taken; a folder or link of the name is numbered past like a file.
    const QString numbered = numberedCopyOf(path, song, limit);
    if (!numbered.isEmpty()) {
      markAlreadyCopied(songIndex, gridRow, numbered);
      return {};
    }
    path = rules_.MakeUniqueFileName(path, limit);
  }
  song.PCFile = path;
  return path;
}
