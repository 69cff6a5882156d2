// libFuzzer target: the iTunesDB parse of a load (inflation of a compressed body, header check,
// tracks, playlists, member resolution) on arbitrary bytes, as they may come from a damaged or
// hostile device; inputs that open like one of the files the iPod writes beside its database
// ("Play Counts", On-The-Go playlists, "PlayCounts.plist" in XML or binary form) go to that file's
// reader instead. Besides the
// sanitizers' checks it asserts what the rest of the program relies on after a successful parse:
// every member of a regular playlist names a song that exists, and the tables and the work of the
// parse stay in proportion to the input.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/catalogue.h"
#include "core/log.h"
#include "core/runview.h"
#include "ipod/besidefiles.h"
#include "ipod/binaryplist.h"
#include "ipod/compresseddatabase.h"
#include "ipod/fieldrendering.h"
#include "ipod/parsecontext.h"
#include "ipod/playcountsplist.h"
#include "ipod/playlistreader.h"
#include "ipod/trackreader.h"

namespace {
const Catalogue& catalogue() {
  static const Catalogue c = [] {
    Catalogue loaded;
    loaded.load(QStringLiteral("ENG"), QStringLiteral("0"));
    return loaded;
  }();
  return c;
}

// The log writes its file after every line, and a full rewrite is synced to disk: on a memory file
// system that stays real without the disk's latency, and it never touches the user's log.
const QString& logPath() {
  static const QString path = [] {
    const QString folder =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return folder + QStringLiteral("/songlift-fuzz-%1.log").arg(QCoreApplication::applicationPid());
  }();
  return path;
}

[[noreturn]] void violated(const char* what) {
  std::fprintf(stderr, "invariant violated: %s\n", what);
  std::abort();
}

bool startsWith(QByteArrayView bytes, const char* text) { return bytes.startsWith(QByteArrayView(text)); }

// The readers of the files beside the database; false when the input is not one of them. What they
// hand back must stay in proportion to the input: entries within the file, each track dictionary
// reported once. Their time is held to the input by the fuzzer's timeout.
bool fuzzBesideFile(QByteArrayView bytes) {
  const qint64 size = bytes.size();
  if (startsWith(bytes, "mhdp") || startsWith(bytes, "pdhm")) {
    // As many songs as the largest library, so that the entries kept follow the file.
    const PlayCountsContent content = ReadPlayCounts(bytes, 1 << 20);
    if (content.status != BesideFileStatus::Read && !content.entries.isEmpty()) violated("entries of a damaged file");
    if (content.entries.size() > size / 12) violated("more play-count entries than the file holds");
    return true;
  }
  if (startsWith(bytes, "mhpo") || startsWith(bytes, "opmh")) {
    const OnTheGoContent content = ReadOnTheGo(bytes);
    if (content.status != BesideFileStatus::Read && !content.positions.isEmpty()) violated("members of a damaged file");
    if (content.positions.size() > size / 4) violated("more On-The-Go members than the file holds");
    return true;
  }
  if (BinaryPlist::isBinaryPlist(bytes) || startsWith(bytes, "<")) {
    qint64 found = 0;
    ReadPlayCountsPlist(bytes, [&found](quint64, const RecordedPlays& plays) {
      ++found;
      if (plays.rating && *plays.rating > 100) violated("rating above 100");
    });
    if (found > size) violated("more tracks reported than the property list holds");
    return true;
  }
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t fileSize) {
  if (fuzzBesideFile(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(fileSize)))) return 0;
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(fileSize));
  // A compressed body is inflated as the loader does; the parse then reads the inflated bytes, and
  // its proportions are measured against them.
  if (isCompressedDatabase(bytes)) {
    InflatedDatabase inflated = inflateDatabase(bytes);
    if (inflated.status != InflateStatus::Inflated) return 0;
    if (inflated.bytes.size() > qint64(fileSize) + inflated.limit) violated("inflated beyond its bound");
    if (isCompressedDatabase(inflated.bytes)) violated("inflated bytes still marked as compressed");
    bytes = std::move(inflated.bytes);
  }
  const size_t size = size_t(bytes.size());
  Log log(catalogue(), logPath());
  RunView view;
  ParseContext ctx{DBBuffer(bytes), 0, catalogue(), log, view};
  static const FieldRenderer renderer{QLocale::c()};
  SongTable songs;
  PlaylistTable playlists;
  // Bytes searched and decoded and entries made: a reader that searches a gap again for every
  // record it finds in it goes far past this on a few hundred bytes, while every search loop that
  // moves past what it found stays within a few times the input.
  const auto checkWork = [&ctx, size] {
    if (ctx.work > 16 * qint64(size) + 4096) violated("work out of proportion to the input");
  };
  // Each song needs at least the 96 bytes its fields take.
  const auto checkSongs = [&songs, size] {
    if (songs.size() > qint64(size) / 96) violated("song table out of proportion to the input");
  };
  if (!CheckDatabaseHeader(ctx)) return 0;
  const bool tracksRead = ReadTracks(ctx, songs, renderer, QStringLiteral("/media/ipod"));
  checkWork();
  checkSongs();
  if (!tracksRead) return 0;
  if (ctx.DBPos < 0) violated("cursor before the start of the file");
  const bool playlistsRead = ReadPlaylists(ctx, playlists);
  checkWork();
  // Items lie within their playlists, which follow each other: the member table stays in proportion
  // to the input (an item is at least 28 bytes; each playlist's own length and the rest of the file
  // bound its count), whether or not the read succeeded.
  qint64 members = 0;
  for (const TPlaylistInfo& p : playlists) members += p.Items.size();
  if (members > 2 * qint64(size) / 28 + 1) violated("member table out of proportion to the input");
  qint64 libraries = 0;
  for (const TPlaylistInfo& p : playlists) libraries += p.IsMaster ? 1 : 0;
  if (libraries > 1) violated("more than one library entry");
  if (!playlistsRead) return 0;
  ResolveMembers(playlists, songs);
  for (const TPlaylistInfo& p : playlists) {
    if (p.IsMaster) continue;
    for (const TPlaylistItemInfo& item : p.Items) {
      // A member either names a song with its own track id or is marked as naming none.
      if (item.SongIndex == kNoSong) continue;
      if (item.SongIndex < 0 || item.SongIndex >= songs.size() || songs[item.SongIndex].TrackID != item.TrackID)
        violated("member names no song");
    }
  }
  return 0;
}
