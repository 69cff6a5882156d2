/*
 * Turns the local store into an iTunes-style XML property list that other players can import.
 * buildLibraryMirror writes a header, a Tracks dictionary keyed by track ID and a Playlists array,
 * all through one PlistWriter whose byte buffer grows as each line is appended. writeTrack and the
 * playlist loop reuse the same persistent-ID mixer, so the same store number gives the same ID on
 * every run. Text values pass through xmlText first and paths through fileUrl. writeLibraryMirror
 * builds everything inside one read transaction, replaces the file in one step and only then
 * records which change count the file reflects.
 */
#include "itunes/localmirror.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include "buildversion.h"
#include "itunes/localstore.h"
#include "itunes/sqlitestatement.h"
#include "platform/atomicfile.h"

namespace {

// Accepts exactly the characters XML 1.0 allows in a document: tab, LF, CR and the listed ranges.
// Surrogate halves (D800 to DFFF), U+FFFE and U+FFFF fall outside, so xmlText drops them.
bool allowedInXml(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Other libraries' IDs are 16 hexadecimal digits; these derive from the store's own number so
// that the same track keeps its ID from one mirror to the next.
QByteArray persistentId(quint64 library, qint64 item, quint64 salt) {
  // Multiplying the item number and then shifting and multiplying twice more spreads every input
  // bit over the whole word, so neighbouring items such as 7 and 8 get unrelated-looking IDs. The
  // salt separates different kinds of item that share a number.
  quint64 x = library ^ (static_cast<quint64>(item) * 0x9E3779B97F4A7C15ull) ^ salt;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  // Pads to a fixed width, so a mixed value of 0xABC comes out as "0000000000000ABC".
  return QByteArray::number(x, 16).toUpper().rightJustified(16, '0');
}

QByteArray dateText(const QDateTime& when) {
  // Converts to UTC first so that the trailing "Z" is true whatever zone the value was given in.
  return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1();
}

// Accumulates the plist text in bytes. Depth is the number of leading tabs, and every call ends
// its line with LF, so the caller sets the nesting by hand.
class PlistWriter {
 public:
  QByteArray bytes;

  void line(int depth, const QByteArray& text) {
    bytes.append(depth, '\t');
    bytes += text;
    bytes += '\n';
  }
  // Name and type are written as given and value is written raw, so callers must pass text that is
  // already escaped; text() does this through xmlText.
  void key(int depth, const char* name, const char* type, const QByteArray& value) {
    bytes.append(depth, '\t');
    bytes += "<key>";
    bytes += name;
    bytes += "</key><";
    bytes += type;
    bytes += '>';
    bytes += value;
    bytes += "</";
    bytes += type;
    bytes += ">\n";
  }
  // Writes the value even when it is zero, unlike nonZero.
  void integer(int depth, const char* name, qint64 value) { key(depth, name, "integer", QByteArray::number(value)); }
  // Like iTunes, a number of zero is left out.
  void nonZero(int depth, const char* name, qint64 value) {
    if (value != 0) integer(depth, name, value);
  }
  // Like iTunes, an empty text is left out.
  void text(int depth, const char* name, const QString& value) {
    if (!value.isEmpty()) key(depth, name, "string", xmlText(value));
  }
  // Writes an empty element, <true/> or <false/>, because plist booleans have no text content.
  void flag(int depth, const char* name, bool value) {
    bytes.append(depth, '\t');
    bytes += "<key>";
    bytes += name;
    bytes += value ? "</key><true/>\n" : "</key><false/>\n";
  }
};

// Writes one track's dictionary at depth 2 inside Tracks. Keys with zero or empty values are left
// out, but Track ID, Size, Total Time, Persistent ID, Track Type and Location are always written.
void writeTrack(PlistWriter& out, const StoredTrack& track, quint64 library) {
  // The dictionary key is the same number as Track ID and as the Track ID entries under Playlist
  // Items, which is how readers link playlists to tracks.
  out.line(2, "<key>" + QByteArray::number(track.id) + "</key>");
  out.line(2, "<dict>");
  out.integer(3, "Track ID", track.id);
  out.text(3, "Name", track.name);
  out.text(3, "Artist", track.artist);
  out.text(3, "Composer", track.composer);
  out.text(3, "Album", track.album);
  out.text(3, "Genre", track.genre);
  out.text(3, "Kind", trackKind(track.location, track.bitRate));
  // Size and Total Time go through integer rather than nonZero, so a zero is still written.
  out.integer(3, "Size", track.size);
  out.integer(3, "Total Time", track.totalTimeMs);
  out.nonZero(3, "Disc Number", track.discNumber);
  out.nonZero(3, "Track Number", track.trackNumber);
  out.nonZero(3, "Year", track.year);
  if (track.dateAdded.isValid()) out.key(3, "Date Added", "date", dateText(track.dateAdded));
  out.nonZero(3, "Bit Rate", track.bitRate);
  out.text(3, "Comments", track.comment);
  out.nonZero(3, "Play Count", track.playCount);
  // An invalid date, which the store yields for a track never played, leaves out both the local
  // and the UTC play date together.
  if (track.playedDate.isValid()) {
    out.integer(3, "Play Date", macLocalSeconds(track.playedDate));
    out.key(3, "Play Date UTC", "date", dateText(track.playedDate));
  }
  out.nonZero(3, "Rating", track.rating);
  // Salt 0 is for tracks; playlists use their own salt, so a playlist and a track with the same
  // number are not given the same input.
  out.key(3, "Persistent ID", "string", persistentId(library, track.id, 0));
  out.key(3, "Track Type", "string", "File");
  out.key(3, "Location", "string", fileUrl(track.location));
  out.line(2, "</dict>");
}

}  // namespace

QByteArray fileUrl(const QString& absolutePath) {
  return "file://" + QUrl::toPercentEncoding(QDir::cleanPath(absolutePath), "/");
}

QByteArray musicFolderUrl(const QString& absoluteFolder) {
  QByteArray url = "file://localhost" + QUrl::toPercentEncoding(QDir::cleanPath(absoluteFolder), "/");
  if (!url.endsWith('/')) url += '/';
  return url;
}

QString trackKind(const QString& location, int bitRate) {
  // The suffix is what follows the last dot, lower-cased, so "Song.Live.MP3" gives "mp3".
  const QString extension = QFileInfo(location).suffix().toLower();
  // For example a bit rate of 256 gives "AAC audio file" and 900 gives "Apple Lossless audio
  // file"; exactly 400 still counts as AAC.
  if (extension == u"m4a") {
    // Apple Lossless shares the container with AAC; no AAC encoding comes near its bit rates.
    return bitRate > 400 ? QStringLiteral("Apple Lossless audio file") : QStringLiteral("AAC audio file");
  }
  static const QHash<QString, QString> kinds = {
      {QStringLiteral("mp3"), QStringLiteral("MPEG audio file")},
      {QStringLiteral("m4b"), QStringLiteral("AAC audio file")},
      {QStringLiteral("m4p"), QStringLiteral("Protected AAC audio file")},
      {QStringLiteral("m4v"), QStringLiteral("MPEG-4 video file")},
      {QStringLiteral("mp4"), QStringLiteral("MPEG-4 video file")},
      {QStringLiteral("mov"), QStringLiteral("QuickTime movie file")},
      {QStringLiteral("wav"), QStringLiteral("WAV audio file")},
      {QStringLiteral("aif"), QStringLiteral("AIFF audio file")},
      {QStringLiteral("aiff"), QStringLiteral("AIFF audio file")},
      {QStringLiteral("aa"), QStringLiteral("Audible file")},
      {QStringLiteral("flac"), QStringLiteral("FLAC audio file")},
      {QStringLiteral("ogg"), QStringLiteral("Ogg Vorbis audio file")},
      {QStringLiteral("opus"), QStringLiteral("Opus audio file")},
  };
  // An extension missing from the table, or no extension at all, gives an empty string, and
  // PlistWriter::text then leaves out the Kind key.
  return kinds.value(extension);
}

qint64 macLocalSeconds(const QDateTime& when) {
  constexpr qint64 kSecondsFrom1904To1970 = 2082844800;
  const QDateTime local = when.toLocalTime();
  // The local wall-clock date and time are re-read as if they were UTC, so the epoch count
  // reflects local time; adding the gap between the two epochs moves it to 1904. A local time
  // equal to the Unix epoch yields exactly 2082844800.
  return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch() + kSecondsFrom1904To1970;
}

QByteArray xmlText(const QString& text) {
  QByteArray out;
  // The 8 extra bytes leave a little room for an escape or two before the buffer has to grow.
  out.reserve(text.size() + 8);
  const qsizetype length = text.size();
  for (qsizetype at = 0; at < length; ++at) {
    const char16_t unit = text.at(at).unicode();
    // ASCII is handled one unit at a time. Each case ends with continue, so control never falls
    // through to the surrogate code below.
    if (unit < 0x80) {
      switch (unit) {
        case '&':
          out += "&amp;";
          continue;
        case '<':
          out += "&lt;";
          continue;
        case '>':
          out += "&gt;";
          continue;
        // A parser would turn a bare CR into LF.
        case '\r':
          out += "&#13;";
          continue;
        default:
          // Control characters other than tab and LF are dropped silently, so "a\x01b" becomes
          // "ab".
          if (allowedInXml(unit)) out += static_cast<char>(unit);
          continue;
      }
    }
    char32_t code = unit;
    qsizetype units = 1;
    // A high surrogate is joined only with a low surrogate right after it. A lone half keeps its
    // own value, which allowedInXml rejects, so the half is dropped.
    if (QChar::isHighSurrogate(unit) && at + 1 < length && QChar::isLowSurrogate(text.at(at + 1).unicode())) {
      code = QChar::surrogateToUcs4(unit, text.at(at + 1).unicode());
      units = 2;
    }
    // Encodes one or two UTF-16 units as UTF-8, and the loop then skips the low half that was just
    // consumed.
    if (allowedInXml(code)) out += text.mid(at, units).toUtf8();
    at += units - 1;
  }
  return out;
}

QByteArray buildLibraryMirror(LocalStore& store, const QString& mediaFolder) {
  const quint64 library = store.persistentId();
  PlistWriter out;
  // About a kilobyte a track; growing the buffer step by step would copy it over and over.
  out.bytes.reserve(4096 + 1100 * store.members(store.libraryPlaylist()).size());
  // Each line is written at an explicit depth: 0 for the plist frame, 1 for top-level keys, 2 for
  // each track or playlist, 3 and deeper for their contents.
  out.line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  out.line(0,
           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">");
  out.line(0, "<plist version=\"1.0\">");
  out.line(0, "<dict>");
  out.integer(1, "Major Version", 1);
  out.integer(1, "Minor Version", 1);
  out.key(1, "Date", "date", dateText(QDateTime::currentDateTimeUtc()));
  out.key(1, "Application Version", "string",
          QByteArray::number(SONGLIFT_VERSION_MAJOR) + '.' + QByteArray::number(SONGLIFT_VERSION_MINOR) + '.' +
              QByteArray::number(SONGLIFT_VERSION_PATCH) + '.' + QByteArray::number(SONGLIFT_VERSION_TWEAK));
  // The music-folder discovery reads this one line as it stands.
  out.key(1, "Music Folder", "string", musicFolderUrl(mediaFolder));
  out.key(1, "Library Persistent ID", "string", persistentId(library, 0, 0));
  out.line(1, "<key>Tracks</key>");
  out.line(1, "<dict>");
  // forEachTrack walks the tracks in id order, so the Tracks dictionary comes out sorted by ID.
  store.forEachTrack([&](const StoredTrack& track) { writeTrack(out, track, library); });
  out.line(1, "</dict>");
  out.line(1, "<key>Playlists</key>");
  out.line(1, "<array>");
  // The store lists the kind-1 library playlist first, so the Master playlist leads the array.
  for (const LibraryPlaylist& playlist : store.playlists()) {
    // The library playlist is marked Master, hidden and All Items; its members are every track,
    // because members() returns all track ids for it.
    const bool master = playlist.id == store.libraryPlaylist();
    out.line(2, "<dict>");
    out.text(3, "Name", playlist.name);
    if (master) {
      out.flag(3, "Master", true);
      out.flag(3, "Visible", false);
    }
    out.integer(3, "Playlist ID", playlist.id);
    // The salt keeps a playlist's ID from being the track ID derived from the same number.
    out.key(3, "Playlist Persistent ID", "string", persistentId(library, playlist.id, 0x5A17ull));
    if (master) out.flag(3, "All Items", true);
    // An empty playlist still gets its (empty) list: some readers take a playlist only with one.
    const QVector<LibraryTrackId> members = store.members(playlist.id);
    out.line(3, "<key>Playlist Items</key>");
    if (members.isEmpty()) {
      out.line(3, "<array/>");
    } else {
      out.line(3, "<array>");
      // Entries follow the stored position order; the library playlist's follow track id.
      for (const LibraryTrackId id : members) {
        out.line(4, "<dict>");
        out.integer(5, "Track ID", id);
        out.line(4, "</dict>");
      }
      out.line(3, "</array>");
    }
    out.line(2, "</dict>");
  }
  out.line(1, "</array>");
  out.line(0, "</dict>");
  out.line(0, "</plist>");
  return out.bytes;
}

// The change count and the XML come from the same read snapshot, so the recorded count matches
// exactly what the file shows. A change committed by another program during the build stays above
// it and is mirrored next time.
void writeLibraryMirror(LocalStore& store, const QString& path, const QString& mediaFolder) {
  QByteArray bytes;
  qint64 changes = 0;
  {
    const auto snapshot = store.readTransaction();
    changes = store.changeCount();
    bytes = buildLibraryMirror(store, mediaFolder);
  }
  // The snapshot has been released by now, so the store is not held while the file goes to disk.
  QString reason;
  if (!replaceFileAtomically(path, bytes, &reason)) {
    throw LibraryError(QStringLiteral("The library file \"%1\" cannot be written: %2").arg(path, reason));
  }
  // Reached only when the replacement succeeded; if it throws, the mirrored count stays behind the
  // change count. The store keeps the larger of the old and new values, so the count never moves
  // back.
  store.setMirroredChangeCount(changes);
}
