#include "ipod/sincelastsync.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <limits>
#include <optional>
#include <vector>

#include "core/catalogue.h"
#include "core/log.h"
#include "ipod/fieldrendering.h"
#include "ipod/playcountsplist.h"
#include "platform/mappedfile.h"

namespace {
const QString kPlayCounts = QStringLiteral("Play Counts");
const QString kPlayCountsPlist = QStringLiteral("PlayCounts.plist");
const QString kOnTheGo = QStringLiteral("OTGPlaylistInfo");

// A file beside the database seen through a read-only mapping, or nothing when it cannot be opened.
class BesideFile {
 public:
  explicit BesideFile(const QString& path) : path_(path) { opened_ = file_.map(path); }
  bool opened() const { return opened_; }
  QByteArrayView bytes() const { return file_.bytes(); }
  // False when the file shrank while it was read: what was read from it is not the file's.
  bool intact() const { return file_.intact(); }
  QString shownPath() const { return QDir::toNativeSeparators(path_); }

 private:
  QString path_;
  MappedFile file_;
  bool opened_ = false;
};

void logUnreadable(Log& log, const Catalogue& catalogue, Msg id, const BesideFile& file) {
  log.AppendLog(catalogue.format(id, {file.shownPath()}));
}

// The plays of each song by its position in the track list; nothing for a song without an entry.
// Empty when there are no plays to merge; nullopt when the file is damaged.
using PlaysBySong = std::vector<std::optional<RecordedPlays>>;

// "Play Counts": by position. Nothing at all (not even an empty table) when the file is too short to
// carry anything, so that the caller may look for the property list instead.
std::optional<PlaysBySong> readPlayCounts(const BesideFile& file, qsizetype songCount, bool& carriesNothing) {
  const PlayCountsContent content = ReadPlayCounts(file.bytes(), songCount);
  carriesNothing = content.status == BesideFileStatus::Empty;
  if (content.status != BesideFileStatus::Read) return std::nullopt;
  PlaysBySong plays(content.entries.begin(), content.entries.end());
  return plays;
}

// "PlayCounts.plist": by the tracks' persistent ids; the first song with an id takes its entry.
std::optional<PlaysBySong> readPlayCountsPlist(const BesideFile& file, const SongTable& songs) {
  QHash<quint64, qsizetype> songOf;
  songOf.reserve(songs.size());
  for (qsizetype i = 0; i < songs.size(); ++i)
    if (songs[i].PersistentID != 0 && !songOf.contains(songs[i].PersistentID)) songOf.insert(songs[i].PersistentID, i);
  PlaysBySong plays(size_t(songs.size()));
  const bool read = ReadPlayCountsPlist(file.bytes(), [&](quint64 id, const RecordedPlays& recorded) {
    const auto found = songOf.constFind(id);
    if (found != songOf.cend()) plays[size_t(*found)] = recorded;
  });
  if (!read) return std::nullopt;
  return plays;
}

void mergePlays(const QString& folder, SongTable& songs, const FieldRenderer& renderer, const Catalogue& catalogue,
                Log& log) {
  std::optional<PlaysBySong> plays;
  bool carriesNothing = true;
  if (QFileInfo(folder + kPlayCounts).exists()) {
    const BesideFile file(folder + kPlayCounts);
    if (file.opened()) plays = readPlayCounts(file, songs.size(), carriesNothing);
    if (!file.opened() || !file.intact() || (!plays && !carriesNothing)) {
      logUnreadable(log, catalogue, Msg::PlayCountsUnreadable, file);
      return;
    }
  }
  if (carriesNothing && QFileInfo(folder + kPlayCountsPlist).exists()) {
    const BesideFile file(folder + kPlayCountsPlist);
    // An empty file is what a disk check leaves of one; it carries nothing.
    if (file.opened() && file.bytes().isEmpty()) return;
    if (file.opened()) plays = readPlayCountsPlist(file, songs);
    if (!file.opened() || !file.intact() || !plays) {
      logUnreadable(log, catalogue, Msg::PlayCountsUnreadable, file);
      return;
    }
  }
  if (!plays) return;
  qint64 merged = 0;
  for (size_t i = 0; i < plays->size(); ++i)
    if ((*plays)[i] && MergeRecordedPlays(songs[qsizetype(i)], *(*plays)[i], renderer)) ++merged;
  if (merged > 0) log.AppendLog(catalogue.format(Msg::PlaysSinceSyncMerged, {QString::number(merged)}));
}

void addOnTheGoPlaylists(const QString& folder, const SongTable& songs, PlaylistTable& playlists,
                         const Catalogue& catalogue, Log& log) {
  const QString& pattern = catalogue.text(Msg::OnTheGoPlaylistName);
  qint64 number = NextOnTheGoNumber(playlists, pattern);
  for (qint64 k = 0;; ++k) {
    const QString path = folder + (k == 0 ? kOnTheGo : kOnTheGo + QLatin1Char('_') + QString::number(k));
    if (!QFileInfo(path).exists()) return;
    const BesideFile file(path);
    const OnTheGoContent content = file.opened() ? ReadOnTheGo(file.bytes()) : OnTheGoContent{};
    if (!file.opened() || !file.intact() || content.status == BesideFileStatus::Damaged) {
      logUnreadable(log, catalogue, Msg::OnTheGoUnreadable, file);
      continue;
    }
    // The iPod keeps an empty file for an On-The-Go list it has not filled yet.
    if (content.positions.isEmpty()) continue;
    TPlaylistInfo playlist;
    playlist.Name = formatText(pattern, {QString::number(number)});
    playlist.Items.reserve(content.positions.size());
    qint64 missing = 0;
    for (const quint32 position : content.positions) {
      if (position >= quint64(songs.size())) {
        ++missing;
        continue;
      }
      playlist.Items.append({songs[qsizetype(position)].TrackID, qint32(position)});
    }
    if (missing > 0)
      log.AppendLog(catalogue.format(Msg::OnTheGoSongsMissing, {QString::number(missing), file.shownPath()}));
    if (playlist.Items.isEmpty()) continue;
    playlists.append(std::move(playlist));
    ++number;
  }
}
}  // namespace

bool MergeRecordedPlays(TSingleSongInfo& song, const RecordedPlays& plays, const FieldRenderer& renderer) {
  bool changed = false;
  if (plays.plays > 0) {
    const qint64 sum = qint64(song.PlayCount) + plays.plays;
    song.PlayCount = qint32(std::min<qint64>(sum, std::numeric_limits<qint32>::max()));
    changed = true;
  }
  if (plays.lastPlayed != 0 && plays.lastPlayed > song.LastPlayedTime) {
    song.LastPlayedTime = plays.lastPlayed;
    song.LastPlayed = renderer.LastPlayed(plays.lastPlayed);
    changed = true;
  }
  if (plays.rating && *plays.rating != song.Rating) {
    song.Rating = *plays.rating;
    changed = true;
  }
  return changed;
}

qint64 NextOnTheGoNumber(const PlaylistTable& playlists, const QString& namePattern) {
  const qsizetype at = namePattern.indexOf(QLatin1String("%d"));
  const QString prefix = namePattern.left(at);
  const QString suffix = at < 0 ? QString() : namePattern.mid(at + 2);
  qint64 highest = 0;
  for (const TPlaylistInfo& p : playlists) {
    if (at < 0 || p.IsMaster || p.Name.size() <= prefix.size() + suffix.size()) continue;
    if (!p.Name.startsWith(prefix) || !p.Name.endsWith(suffix)) continue;
    const QStringView digits = QStringView(p.Name).sliced(prefix.size(), p.Name.size() - prefix.size() - suffix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) continue;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // A number too large to count on from is not one the iPod gave.
    if (ok && n < std::numeric_limits<qint32>::max()) highest = std::max(highest, n);
  }
  return highest + 1;
}

void MergeSinceLastSync(const QString& folder, SongTable& songs, PlaylistTable& playlists,
                        const FieldRenderer& renderer, const Catalogue& catalogue, Log& log) {
  QString prefix = folder;
  if (!prefix.endsWith(QLatin1Char('/'))) prefix += QLatin1Char('/');
  mergePlays(prefix, songs, renderer, catalogue, log);
  addOnTheGoPlaylists(prefix, songs, playlists, catalogue, log);
}
