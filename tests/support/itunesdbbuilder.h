#pragma once
// Writes iTunesDB bytes for the reader's tests, benchmarks and fuzz seeds. A test states the
// records it needs in a few lines and turns the knobs for the damage it is about; everything it
// does not mention is written the way iTunes writes it (the same tags, header sizes and nesting,
// strings as UTF-16 LE data objects, a master playlist listing every track first).
//
//   ITunesDBBuilder b;
//   b.addTrack({.id = 5, .title = u"Song", .location = u":iPod_Control:Music:F00:A.mp3", .sizeBytes = 8493465});
//   b.addPlaylist({.name = u"Mix", .trackIds = {5, 5}});
//   QByteArray db = b.build();
//
// After build(), layout() tells where each record landed, so a test can damage one field in place.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <optional>

// A text written as a string data object, or no data object at all when left unset.
class DbText {
 public:
  DbText() = default;
  DbText(const char16_t* text) : text_(QString::fromUtf16(text)), present_(true) {}
  DbText(const char* utf8) : text_(QString::fromUtf8(utf8)), present_(true) {}
  DbText(const QString& text) : text_(text), present_(true) {}

  bool present() const { return present_; }
  const QString& text() const { return text_; }

 private:
  QString text_;
  bool present_ = false;
};

// Stated lengths of one record that differ from the real ones (0, negative, past the end, ...).
struct RecordLengths {
  std::optional<qint32> header = {};
  std::optional<qint32> total = {};
};

struct TrackSpec {
  qint32 id = 0;
  DbText title = {};
  DbText artist = {};
  DbText album = {};
  DbText genre = {};
  DbText comment = {};
  DbText composer = {};
  DbText location = {};
  qint32 sizeBytes = 0;
  qint32 lengthMs = 0;
  quint8 rating = 0;
  qint32 playCount = 0;
  quint32 lastPlayed = 0;  // seconds since 1 January 1904; 0 = never played
  qint32 trackNr = 0;
  qint32 year = 0;
  qint32 bitrate = 0;
  qint32 cdNr = 0;
  quint64 persistentId = 0;  // the 64-bit id at offset 112
  // Data objects written after the string objects, as they stand (see the object helpers below).
  QList<QByteArray> extraObjects = {};
  RecordLengths lengths = {};
};

struct PlaylistSpec {
  DbText name = {};
  QList<qint32> trackIds = {};
  qint32 flags = 0;  // 0 or 256: a regular playlist; anything else marks the library
  // Data objects written after the name (smart-playlist data, unknown types, damaged objects).
  QList<QByteArray> extraObjects = {};
  RecordLengths lengths = {};
  std::optional<qint32> objectCount = {};  // stated number of data objects
  std::optional<qint32> itemCount = {};    // stated number of items
};

// Where build() put the records, in bytes from the start of the file.
struct DatabaseLayout {
  qint64 database = -1;
  QHash<qint32, qint64> dataSets;  // first data set of each type
  qint64 trackList = -1;
  qint64 playlistList = -1;  // the one inside the type 2 data set
  QList<qint64> tracks;
  QList<qint64> playlists;  // master (when written) first, then the added ones
  QList<QList<qint64>> items;
};

class ITunesDBBuilder {
 public:
  ITunesDBBuilder& addTrack(const TrackSpec& track);
  ITunesDBBuilder& addPlaylist(const PlaylistSpec& playlist);

  // The master playlist written first in the playlist list and listing every track. Written by
  // default with flags 1; flags 0 or 256 make it an ordinary playlist in the reader's eyes.
  ITunesDBBuilder& setMaster(qint32 flags, DbText name = u"iPod");
  ITunesDBBuilder& withoutMaster();

  // Data-set types in file order. 1 holds the tracks, 2 the playlists; 3 repeats the playlists as
  // iTunes does for podcasts, 4 holds an empty album list, 5 an empty smart-playlist list; any
  // other type is an empty data set. Leaving out 1 or 2 leaves out that data set.
  ITunesDBBuilder& setDataSetOrder(const QList<qint32>& types);

  // Declared counts that differ from the records written.
  ITunesDBBuilder& setDeclaredTrackCount(qint32 count);
  ITunesDBBuilder& setDeclaredPlaylistCount(qint32 count);

  ITunesDBBuilder& setDatabaseLengths(RecordLengths lengths);
  ITunesDBBuilder& setDataSetLengths(qint32 type, RecordLengths lengths);
  ITunesDBBuilder& setTrackListHeaderLength(qint32 length);
  ITunesDBBuilder& setPlaylistListHeaderLength(qint32 length);

  // The data set is written, but without its list record (and so without tracks or playlists).
  ITunesDBBuilder& omitTrackList();
  ITunesDBBuilder& omitPlaylistList();

  QByteArray build();
  const DatabaseLayout& layout() const { return layout_; }

  // A string data object: the 16-byte string header, then the text in UTF-16 LE. stringLength
  // overrides the length stated at offset 28 (the bytes written stay the whole text).
  static QByteArray stringObject(qint32 type, const QString& text, std::optional<qint32> stringLength = {});
  // A podcast address object (types 15, 16): UTF-8 bytes straight behind the header.
  static QByteArray urlObject(qint32 type, const QByteArray& url);
  // A data object whose body is payload, with any stated lengths.
  static QByteArray rawObject(qint32 type, const QByteArray& payload, RecordLengths lengths = {});

  // Little-endian field access for damaging bytes after build().
  static void putInt32(QByteArray& bytes, qint64 pos, qint32 value);
  static qint32 int32At(const QByteArray& bytes, qint64 pos);

 private:
  QByteArray trackRecord(const TrackSpec& track) const;
  QByteArray playlistRecord(const PlaylistSpec& playlist, qint64 at, bool recordLayout);
  QByteArray playlistList(qint64 at, bool recordLayout);
  QByteArray dataSet(qint32 type, qint64 at);

  QList<TrackSpec> tracks_;
  QList<PlaylistSpec> playlists_;
  bool master_ = true;
  qint32 masterFlags_ = 1;
  DbText masterName_ = u"iPod";
  QList<qint32> order_ = {1, 2};
  std::optional<qint32> declaredTracks_;
  std::optional<qint32> declaredPlaylists_;
  RecordLengths databaseLengths_;
  QHash<qint32, RecordLengths> dataSetLengths_;
  std::optional<qint32> trackListHeader_;
  std::optional<qint32> playlistListHeader_;
  bool omitTrackList_ = false;
  bool omitPlaylistList_ = false;
  DatabaseLayout layout_;
};

// Damaged databases shaped to cost a reader as much time or memory as the bytes allow, for the
// proportionality tests, the benchmark and fuzz seeds. Each is exactly `bytes` long (at least a
// few kilobytes) and puts its damage behind a gap of zeros as long as half the file.
enum class CraftedDamage {
  FarDataSet,      // the only data set, far ahead of the cursor, is of another type and states length 1
  OneByteObjects,  // a playlist claiming as many data objects as its bytes allow, each stating length 1
  OneByteItems,    // a playlist claiming as many items as its bytes allow, each stating length 1
  TinyTracks,      // a track list declaring 0 tracks, then 12-byte track records up to the end
  PlaylistFlood,   // a playlist list claiming as many playlists as fit, each stating length 1 and
                   // marked as the library
  DamagedObjects,  // one track spanning the file, its data objects 12 bytes apart and of length 0,
                   // each one a damaged record and a log line
};
QByteArray craftedDatabase(CraftedDamage kind, qint64 bytes);

// The compressed form of a database, as later iPods keep it in iTunesCDB: the header as it stands
// with the compressed flag set and its total length that of the result, then the body as one zlib
// stream of the given level (iTunes and libgpod write the fastest, level 1).
QByteArray compressedDatabase(const QByteArray& database, int level = 1);

// A temporary iPod volume: root/iPod_Control/Music and, when given bytes, the database at
// root/iPod_Control/iTunes/iTunesDB. Removed with the object.
class TemporaryiPod {
 public:
  TemporaryiPod();  // an iPod without a database
  explicit TemporaryiPod(const QByteArray& database);

  bool isValid() const { return valid_; }
  QString root() const { return dir_.path(); }
  QString databasePath() const;
  // Replaces (or first writes) the database file.
  bool writeDatabase(const QByteArray& database) const;
  QString compressedDatabasePath() const;
  // Writes iTunesCDB as a later iPod does, with an empty iTunesDB beside it.
  bool writeCompressedDatabase(const QByteArray& compressed) const;
  // Writes a file beside the database (iPod_Control/iTunes/name), as the iPod does between syncs.
  bool writeBesideFile(const QString& name, const QByteArray& bytes) const;
  QString besideFilePath(const QString& name) const;

 private:
  QTemporaryDir dir_;
  bool valid_ = false;
};

// The bytes of a file in tests/fixtures (relative path), or empty when it cannot be read.
QByteArray fixtureBytes(const QString& relativePath);
QString fixturePath(const QString& relativePath);
