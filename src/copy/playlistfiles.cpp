#include "copy/playlistfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <optional>

#include "copy/namecuts.h"
#include "copy/targetpathrules.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "platform/safecopy.h"

namespace {

const QString kExtension = QStringLiteral(".m3u8");

// Longer playlist names are cut, so that the file name, numbered and with its extension, stays
// within the 255 bytes that file systems allow for a name.
constexpr qsizetype kMaxNameBytes = 200;

// The path of a file below folder, relative to it with "/" between folders; empty when the path
// does not lie below folder, steps out of it or names no file.
QString relativeBelow(const QString& path, const QString& folder, const TargetPathRules& rules,
                      bool throughLinks = true) {
  if (path.isEmpty() || folder.isEmpty()) return {};
  const QString prefix = folder.endsWith(rules.separator()) ? folder : folder + rules.separator();
  const Qt::CaseSensitivity sensitivity =
      rules.flavour() == PathFlavour::Windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
  if (!path.startsWith(prefix, sensitivity)) {
    // A music folder reached through a link (~/Music on another disk) holds files that the
    // library names by their real path.
    if (!throughLinks || rules.flavour() != PathFlavour::Posix) return {};
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString realPath = QFileInfo(path).canonicalFilePath();
    if (realFolder.isEmpty() || realPath.isEmpty()) return {};
    return relativeBelow(realPath, realFolder, rules, false);
  }
  const QStringList parts = path.mid(prefix.size()).split(rules.separator());
  for (const QString& part : parts)
    if (part.isEmpty() || part == u"." || part == u"..") return {};
  if (!QFileInfo(path).isFile()) return {};
  return parts.join(u'/');
}

// A tag text on one line: a line break inside it would start a line the players read as a path.
QString oneLine(QString text) {
  for (QChar& c : text)
    if (c.unicode() < 32) c = u' ';
  return text;
}

QString fileNameWithoutExtension(const QString& relativePath) {
  const QString name = relativePath.mid(relativePath.lastIndexOf(u'/') + 1);
  return name.chopped(FileNameExtension(name).size());
}

// Length rounded to whole seconds; -1, as the format has it, when the iPod knows none.
QString seconds(const TSingleSongInfo& song) {
  if (song.LengthMs <= 0) return QStringLiteral("-1");
  return QString::number((qint64(song.LengthMs) + 500) / 1000);
}

// The "#EXTINF" line and the path line of one song; empty when it has no file in the folder.
QString entryLines(const TSingleSongInfo& song, const QString& folder, const TargetPathRules& rules) {
  QString path = songPathInFolder(song, folder, rules);
  if (path.isEmpty()) return {};
  QString title = oneLine(song.Title);
  if (title.isEmpty()) title = fileNameWithoutExtension(path);
  const QString artist = oneLine(song.Artist);
  // A line that begins with "#" is a comment to the players, and some drop leading blanks.
  if (path.startsWith(u'#') || path.startsWith(u' ')) path.prepend(QStringLiteral("./"));
  return QStringLiteral("#EXTINF:") + seconds(song) + u',' +
         (artist.isEmpty() ? title : artist + QStringLiteral(" - ") + title) + u'\n' + path + u'\n';
}

// The songs' entry lines, each made once however many playlists hold the song: a song's place is
// looked up on the disk only once.
class SongEntries {
 public:
  SongEntries(const SongTable& songs, const QString& folder, const TargetPathRules& rules)
      : songs_(songs), folder_(folder), rules_(rules), entries_(songs.size()) {}

  // Empty for an index outside the table.
  const QString& of(qint32 index) {
    static const QString none;
    if (index < 0 || index >= songs_.size()) return none;
    std::optional<QString>& entry = entries_[index];
    if (!entry) entry = entryLines(songs_.at(index), folder_, rules_);
    return *entry;
  }

 private:
  const SongTable& songs_;
  const QString& folder_;
  const TargetPathRules& rules_;
  QList<std::optional<QString>> entries_;
};

QByteArray textOf(const TPlaylistInfo& playlist, SongEntries& songs, int* entries) {
  QString text = QStringLiteral("#EXTM3U\n");
  int listed = 0;
  for (const TPlaylistItemInfo& item : playlist.Items) {
    const QString& entry = songs.of(item.SongIndex);
    if (entry.isEmpty()) continue;
    text += entry;
    ++listed;
  }
  if (entries) *entries = listed;
  return text.toUtf8();
}

}  // namespace

QString songPathInFolder(const TSingleSongInfo& song, const QString& targetFolder, const TargetPathRules& rules) {
  QString relative;
  if (song.Copied) relative = relativeBelow(song.PCFile, targetFolder, rules);
  if (relative.isEmpty()) relative = relativeBelow(song.iTunesLocation, targetFolder, rules);
  if (relative.contains(u'\n') || relative.contains(u'\r')) return {};
  return relative;
}

QByteArray playlistFileText(const TPlaylistInfo& playlist, const SongTable& songs, const QString& targetFolder,
                            const TargetPathRules& rules, int* entries) {
  SongEntries songEntries(songs, targetFolder, rules);
  return textOf(playlist, songEntries, entries);
}

PlaylistFiles::PlaylistFiles(const Catalogue& catalogue, Log& log, const TargetPathRules& rules)
    : catalogue_(catalogue), log_(log), rules_(rules) {}

QString PlaylistFiles::PlaylistFilePath(const QString& playlistName, const QString& targetFolder) const {
  QString name = cutToBytes(playlistName, kMaxNameBytes);
  // A separator in the name must not make a folder, and a control character has no place in a name.
  for (QChar& c : name)
    if (c == u'/' || c == u'\\' || c.unicode() < 32) c = u'_';
  if (name.isEmpty()) name = catalogue_.text(Msg::PlaylistFileUnnamed);
  // As the song folders have it: no hidden file, no name that begins with a blank.
  if (name.front() == u'.' || name.front() == u' ') name.front() = u'_';
  QString folder = targetFolder;
  if (!folder.endsWith(rules_.separator())) folder += rules_.separator();
  return rules_.CleanTargetPath(folder + name + kExtension);
}

PlaylistFiles::Result PlaylistFiles::WritePlaylistFile(const TPlaylistInfo& playlist, const SongTable& songs,
                                                       const QString& targetFolder) {
  SongEntries songEntries(songs, targetFolder, rules_);
  int entries = 0;
  const QByteArray text = textOf(playlist, songEntries, &entries);
  return placeFile(playlist.Name, text, entries, targetFolder);
}

PlaylistFiles::Result PlaylistFiles::placeFile(const QString& name, const QByteArray& text, int entries,
                                               const QString& targetFolder) {
  if (entries == 0) {
    log_.AppendLog(catalogue_.format(Msg::PlaylistFileNoSongs, {name}));
    return {Outcome::NoSongs, {}};
  }
  const QString first = PlaylistFilePath(name, targetFolder);
  for (qint64 number = 0; !first.isEmpty(); ++number) {
    const QString candidate = number == 0 ? first : rules_.NumberedFileName(first, number);
    const QFileInfo there(candidate);
    if (there.exists() || there.isSymLink()) {
      if (there.isFile() && there.size() == text.size()) {
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly) && file.readAll() == text) {
          log_.AppendLog(catalogue_.format(Msg::PlaylistFileInPlace, {name, candidate}));
          return {Outcome::InPlace, candidate};
        }
      }
      continue;
    }
    const SafeCopyResult written = writeNewFileSafely(candidate, text);
    // Taken since it was looked at: the next number, as for any other file of that name.
    if (written.status == SafeCopyStatus::TargetExists) continue;
    if (written.copied()) {
      log_.AppendLog(catalogue_.format(Msg::PlaylistFileWritten, {name, candidate}));
      return {Outcome::Written, candidate};
    }
    log_.AppendLog(catalogue_.format(Msg::PlaylistFileFailed, {name, candidate, written.reason()}));
    return {Outcome::Failed, candidate};
  }
  // Only a folder without a root gives no name; the copy run never gets that far with one.
  log_.AppendLog(catalogue_.format(Msg::PlaylistFileFailed, {name, targetFolder, QString()}));
  return {Outcome::Failed, {}};
}

int PlaylistFiles::WritePlaylistFiles(const PlaylistTable& playlists, const SongTable& songs,
                                      const QString& targetFolder, bool allPlaylists) {
  SongEntries songEntries(songs, targetFolder, rules_);
  int written = 0;
  for (const TPlaylistInfo& playlist : playlists) {
    if (playlist.IsMaster || (!allPlaylists && !playlist.ToCopy)) continue;
    int entries = 0;
    const QByteArray text = textOf(playlist, songEntries, &entries);
    if (placeFile(playlist.Name, text, entries, targetFolder).outcome == Outcome::Written) ++written;
  }
  return written;
}
