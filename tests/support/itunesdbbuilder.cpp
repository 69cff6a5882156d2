/*
 * Builds byte images of an iPod database for reader tests: tagged records with the header length
 * at offset 4 and the total length or child count at 8, nesting database, data sets, lists,
 * tracks, playlists, items and objects. The builder stores specs and overrides until build()
 * writes the data sets in the chosen order. While writing, it notes each record's file offset in
 * layout_, so tests can patch bytes afterwards. craftedDatabase makes images of an exact size
 * whose lengths and counts stretch over filler. TemporaryiPod writes images into an iPod-shaped
 * temporary folder, and compressedDatabase compresses all but the header with zlib.
 */
#include "support/itunesdbbuilder.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstring>

#include <zlib.h>

namespace {
// Header sizes of the records as a database of version 0x4f holds them.
constexpr qint32 kDatabaseHeader = 0xf4;
constexpr qint32 kDataSetHeader = 0x60;
constexpr qint32 kListHeader = 0x5c;  // mhlt, mhlp, mhla
constexpr qint32 kTrackHeader = 0x184;
constexpr qint32 kObjectHeader = 0x18;
constexpr qint32 kStringHeader = 16;  // behind the object header: encoding, length, two unknowns
constexpr qint32 kPlaylistHeader = 0x6c;
constexpr qint32 kItemHeader = 0x4c;
// The type of the one object behind each playlist item, which carries the item's position.
constexpr qint32 kItemPositionObject = 100;

// A record of `header` bytes starting with tag; fields are filled in by the caller.
QByteArray recordHeader(const char tag[4], qint32 header) {
  QByteArray r(header, '\0');
  std::memcpy(r.data(), tag, 4);
  // The total at offset 8 stays zero until the caller stamps it.
  ITunesDBBuilder::putInt32(r, 4, header);
  return r;
}

// Stamps the stated lengths: the real ones unless the test overrides them.
void stampLengths(QByteArray& record, qint32 realHeader, const RecordLengths& lengths) {
  // Runs after the children are appended, so the total covers them: a 0x184-byte track header plus
  // 40 bytes of objects states 0x1ac.
  ITunesDBBuilder::putInt32(record, 4, lengths.header.value_or(realHeader));
  ITunesDBBuilder::putInt32(record, 8, lengths.total.value_or(static_cast<qint32>(record.size())));
}

QByteArray listRecord(const char tag[4], qint32 count, std::optional<qint32> header) {
  QByteArray r = recordHeader(tag, kListHeader);
  ITunesDBBuilder::putInt32(r, 4, header.value_or(kListHeader));
  // Lists state a child count at offset 8 instead of a total, and header can misstate the header
  // length.
  ITunesDBBuilder::putInt32(r, 8, count);
  return r;
}

QByteArray itemRecord(qint32 trackId, qint32 position) {
  QByteArray item = recordHeader("mhip", kItemHeader);
  ITunesDBBuilder::putInt32(item, 12, 1);  // one data object: the position in the playlist
  ITunesDBBuilder::putInt32(item, 24, trackId);
  // The position payload is five 32-bit fields, of which only the first is set.
  QByteArray pos(4 * 5, '\0');
  ITunesDBBuilder::putInt32(pos, 0, position);
  item += ITunesDBBuilder::rawObject(kItemPositionObject, pos);
  // The item's total includes its position object, while the header length stays kItemHeader.
  ITunesDBBuilder::putInt32(item, 8, static_cast<qint32>(item.size()));
  return item;
}
}  // namespace

void ITunesDBBuilder::putInt32(QByteArray& bytes, qint64 pos, qint32 value) {
  Q_ASSERT(pos >= 0 && pos + 4 <= bytes.size());
  qToLittleEndian<qint32>(value, bytes.data() + pos);
}

qint32 ITunesDBBuilder::int32At(const QByteArray& bytes, qint64 pos) {
  Q_ASSERT(pos >= 0 && pos + 4 <= bytes.size());
  return qFromLittleEndian<qint32>(bytes.constData() + pos);
}

QByteArray ITunesDBBuilder::stringObject(qint32 type, const QString& text, std::optional<qint32> stringLength) {
  QByteArray o = recordHeader("mhod", kObjectHeader + kStringHeader);
  // The header length states only the 0x18 object header, although 16 string fields follow, so the
  // text starts at 40.
  putInt32(o, 4, kObjectHeader);
  putInt32(o, 12, type);
  putInt32(o, 24, 1);  // UTF-16
  // The text is stored as UTF-16 code units, two bytes each, with no terminator; "Song" gives 8
  // bytes.
  const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  // stringLength can misstate the length, but the real text bytes are always written.
  putInt32(o, 28, stringLength.value_or(static_cast<qint32>(utf16.size())));
  putInt32(o, 32, 1);
  o += utf16;
  putInt32(o, 8, static_cast<qint32>(o.size()));
  return o;
}

QByteArray ITunesDBBuilder::urlObject(qint32 type, const QByteArray& url) { return rawObject(type, url); }

QByteArray ITunesDBBuilder::rawObject(qint32 type, const QByteArray& payload, RecordLengths lengths) {
  QByteArray o = recordHeader("mhod", kObjectHeader);
  putInt32(o, 12, type);
  o += payload;
  // Unset length overrides stamp the real 0x18 header and the full size.
  stampLengths(o, kObjectHeader, lengths);
  return o;
}

ITunesDBBuilder& ITunesDBBuilder::addTrack(const TrackSpec& track) {
  tracks_.append(track);
  return *this;
}

ITunesDBBuilder& ITunesDBBuilder::addPlaylist(const PlaylistSpec& playlist) {
  playlists_.append(playlist);
  return *this;
}

ITunesDBBuilder& ITunesDBBuilder::setMaster(qint32 flags, DbText name) {
  // This also re-enables the master after withoutMaster.
  master_ = true;
  masterFlags_ = flags;
  masterName_ = name;
  return *this;
}

ITunesDBBuilder& ITunesDBBuilder::withoutMaster() {
  master_ = false;
  return *this;
}

ITunesDBBuilder& ITunesDBBuilder::setDataSetOrder(const QList<qint32>& types) {
  // Only these types are written, in this order; build() states their number as the data set
  // count.
  order_ = types;
  return *this;
}

ITunesDBBuilder& ITunesDBBuilder::setDeclaredTrackCount(qint32 count) {
  // Only the stated count changes; every added track is still written.
  declaredTracks_ = count;
  return *this;
}

ITunesDBBuilder& ITunesDBBuilder::setDeclaredPlaylistCount(qint32 count) {
  declaredPlaylists_ = count;
  return *this;
}

ITunesDBBuilder& ITunesDBBuilder::setDatabaseLengths(RecordLengths lengths) {
  databaseLengths_ = lengths;
  return *this;
}

ITunesDBBuilder& ITunesDBBuilder::setDataSetLengths(qint32 type, RecordLengths lengths) {
  dataSetLengths_.insert(type, lengths);
  return *this;
}

ITunesDBBuilder& ITunesDBBuilder::setTrackListHeaderLength(qint32 length) {
  trackListHeader_ = length;
  return *this;
}

ITunesDBBuilder& ITunesDBBuilder::setPlaylistListHeaderLength(qint32 length) {
  playlistListHeader_ = length;
  return *this;
}

ITunesDBBuilder& ITunesDBBuilder::omitTrackList() {
  omitTrackList_ = true;
  return *this;
}

ITunesDBBuilder& ITunesDBBuilder::omitPlaylistList() {
  omitPlaylistList_ = true;
  return *this;
}

QByteArray ITunesDBBuilder::trackRecord(const TrackSpec& t) const {
  QByteArray r = recordHeader("mhit", kTrackHeader);
  putInt32(r, 16, t.id);
  putInt32(r, 20, 1);  // visible
  // The rating takes one byte at offset 31, unlike the 32-bit fields around it.
  r[31] = static_cast<char>(t.rating);
  putInt32(r, 36, t.sizeBytes);
  putInt32(r, 40, t.lengthMs);
  putInt32(r, 44, t.trackNr);
  putInt32(r, 52, t.year);
  putInt32(r, 56, t.bitrate);
  putInt32(r, 60, 44100 << 16);  // sample rate, 16.16 fixed point
  putInt32(r, 80, t.playCount);
  qToLittleEndian<quint32>(t.lastPlayed, r.data() + 88);
  putInt32(r, 92, t.cdNr);
  // The persistent id is written as eight unsigned bytes at 112.
  qToLittleEndian<quint64>(t.persistentId, r.data() + 112);

  qint32 objects = 0;
  // Only present texts become objects, in this type order: a track with just a title and a
  // location gets types 1 and 2 and a count of 2.
  const std::pair<qint32, const DbText*> strings[] = {{1, &t.title}, {2, &t.location}, {3, &t.album},    {4, &t.artist},
                                                      {5, &t.genre}, {8, &t.comment},  {12, &t.composer}};
  for (const auto& [type, text] : strings) {
    if (!text->present()) continue;
    r += stringObject(type, text->text());
    ++objects;
  }
  // Extra objects are appended raw after the strings and counted too, so malformed objects can be
  // put in.
  for (const QByteArray& o : t.extraObjects) {
    r += o;
    ++objects;
  }
  putInt32(r, 12, objects);
  stampLengths(r, kTrackHeader, t.lengths);
  return r;
}

QByteArray ITunesDBBuilder::playlistRecord(const PlaylistSpec& p, qint64 at, bool recordLayout) {
  QByteArray r = recordHeader("mhyp", kPlaylistHeader);
  putInt32(r, 20, p.flags);
  qint32 objects = 0;
  if (p.name.present()) {
    r += stringObject(1, p.name.text());
    ++objects;
  }
  for (const QByteArray& o : p.extraObjects) {
    r += o;
    ++objects;
  }
  QList<qint64> items;
  for (qsizetype i = 0; i < p.trackIds.size(); ++i) {
    // at is the playlist's file offset, so each entry is the item's offset in the whole image.
    items.append(at + r.size());
    r += itemRecord(p.trackIds[i], static_cast<qint32>(i));
  }
  // objectCount and itemCount change only the stated counts, not the records written.
  putInt32(r, 12, p.objectCount.value_or(objects));
  putInt32(r, 16, p.itemCount.value_or(static_cast<qint32>(p.trackIds.size())));
  stampLengths(r, kPlaylistHeader, p.lengths);
  // Data set 3 passes false, so layout_ describes only data set 2's playlists.
  if (recordLayout) {
    layout_.playlists.append(at);
    layout_.items.append(items);
  }
  return r;
}

QByteArray ITunesDBBuilder::playlistList(qint64 at, bool recordLayout) {
  QList<PlaylistSpec> all;
  if (master_) {
    PlaylistSpec master{.name = masterName_, .flags = masterFlags_};
    // The master is rebuilt on each call, lists every added track in order and comes before the
    // other playlists.
    for (const TrackSpec& t : tracks_) master.trackIds.append(t.id);
    all.append(master);
  }
  all += playlists_;
  // Count and header overrides apply only with recordLayout, so data set 3 always states the true
  // values.
  const qint32 declared =
      recordLayout ? declaredPlaylists_.value_or(static_cast<qint32>(all.size())) : static_cast<qint32>(all.size());
  QByteArray list = listRecord("mhlp", declared, recordLayout ? playlistListHeader_ : std::nullopt);
  if (recordLayout) layout_.playlistList = at;
  for (const PlaylistSpec& p : all) list += playlistRecord(p, at + list.size(), recordLayout);
  return list;
}

QByteArray ITunesDBBuilder::dataSet(qint32 type, qint64 at) {
  QByteArray set = recordHeader("mhsd", kDataSetHeader);
  putInt32(set, 12, type);
  // For a repeated type, the layout keeps the offset of its first data set.
  if (!layout_.dataSets.contains(type)) layout_.dataSets.insert(type, at);
  // body is where the child list starts, right after the 0x60-byte data set header.
  const qint64 body = at + kDataSetHeader;
  switch (type) {
    case 1:
      // With the list omitted, the data set is a bare header.
      if (omitTrackList_) break;
      layout_.trackList = body;
      set += listRecord("mhlt", declaredTracks_.value_or(static_cast<qint32>(tracks_.size())), trackListHeader_);
      for (const TrackSpec& t : tracks_) {
        // Each offset is taken before the track is appended, where that track will begin.
        layout_.tracks.append(at + set.size());
        set += trackRecord(t);
      }
      break;
    case 2:
      if (omitPlaylistList_) break;
      set += playlistList(body, true);
      break;
    case 3:
      set += playlistList(body, false);
      break;
    // Types 4 and 5 get an empty list; any other type gets only its header.
    case 4:
      set += listRecord("mhla", 0, std::nullopt);
      break;
    case 5:
      set += listRecord("mhlp", 0, std::nullopt);
      break;
    default:
      break;
  }
  // A type without an override gets a default RecordLengths, so the real lengths are stamped.
  stampLengths(set, kDataSetHeader, dataSetLengths_.value(type));
  return set;
}

QByteArray ITunesDBBuilder::build() {
  // Resetting the layout lets build() run again with fresh offsets.
  layout_ = DatabaseLayout();
  layout_.database = 0;
  QByteArray db = recordHeader("mhbd", kDatabaseHeader);
  putInt32(db, 12, 1);
  putInt32(db, 16, 0x4f);  // database version
  putInt32(db, 20, static_cast<qint32>(order_.size()));
  // Each data set learns its file offset as the image's size before it is appended.
  for (qint32 type : order_) db += dataSet(type, db.size());
  stampLengths(db, kDatabaseHeader, databaseLengths_);
  return db;
}

namespace {
// A record header of `header` bytes stating the lengths given; fields beyond are zero.
QByteArray craftedRecord(const char tag[4], qint32 header, qint32 total) {
  QByteArray r = recordHeader(tag, header);
  // Only the tag and both lengths are set; the rest of the header is zero.
  ITunesDBBuilder::putInt32(r, 8, total);
  return r;
}

// Zeros up to half of what is left, then copies of record until `bytes`.
QByteArray gapThenRepeated(qint64 at, qint64 bytes, const QByteArray& record) {
  // With at 1000, bytes 5000 and a 108-byte record, this gives 2000 zeros, then 18 copies ending
  // at 4944, then 56 zeros, so the image ends exactly at bytes.
  const qint64 gap = (bytes - at) / 2;
  QByteArray out(gap, '\0');
  while (at + out.size() + record.size() <= bytes) out += record;
  out += QByteArray(bytes - at - out.size(), '\0');
  return out;
}
}  // namespace

QByteArray craftedDatabase(CraftedDamage kind, qint64 bytes) {
  // bytes must be at least 4096 and below 0x7fffffff, so it fits the 32-bit total fields.
  Q_ASSERT(bytes >= 4096 && bytes < 0x7fffffff);
  const auto total = static_cast<qint32>(bytes);
  QByteArray db;
  // DamagedObjects stretches the database, data set and track totals of a one-track image to
  // bytes, then fills it with 12-byte objects stating a total of zero.
  if (kind == CraftedDamage::DamagedObjects) {
    ITunesDBBuilder b;
    b.addTrack({.id = 1, .title = u"Song"});
    b.setDataSetOrder({1});
    db = b.build();
    const qint64 track = b.layout().tracks.first();
    ITunesDBBuilder::putInt32(db, 8, total);
    ITunesDBBuilder::putInt32(db, b.layout().dataSets.value(1) + 8,
                              static_cast<qint32>(bytes - b.layout().dataSets.value(1)));
    ITunesDBBuilder::putInt32(db, track + 8, static_cast<qint32>(bytes - track));
    const QByteArray object = craftedRecord("mhod", 12, 0);
    while (db.size() + object.size() <= bytes) db += object;
    return db + QByteArray(bytes - db.size(), '\0');
  }
  // FarDataSet puts one type-4 data set stating a total of 1 at the very end; TinyTracks fills a
  // track data set with 12-byte tracks.
  if (kind == CraftedDamage::FarDataSet || kind == CraftedDamage::TinyTracks) {
    db = recordHeader("mhbd", kDatabaseHeader);
    ITunesDBBuilder::putInt32(db, 8, total);
    if (kind == CraftedDamage::FarDataSet) {
      QByteArray set = craftedRecord("mhsd", kDataSetHeader, 1);
      ITunesDBBuilder::putInt32(set, 12, 4);
      // The zeros place the data set so that it ends exactly at bytes.
      db += QByteArray(bytes - db.size() - set.size(), '\0') + set;
      return db;
    }
    // The data set claims to run to the end, while the track list states zero tracks although
    // tracks follow.
    QByteArray set = craftedRecord("mhsd", kDataSetHeader, static_cast<qint32>(bytes - db.size()));
    ITunesDBBuilder::putInt32(set, 12, 1);
    db += set + listRecord("mhlt", 0, std::nullopt);
    const QByteArray track = craftedRecord("mhit", 12, 12);
    while (db.size() + track.size() <= bytes) db += track;
    return db + QByteArray(bytes - db.size(), '\0');
  }

  // One ordinary track, then the playlist data set that carries the damage.
  ITunesDBBuilder b;
  // The remaining kinds start from a valid one-track image, followed by a playlist data set
  // stretched to bytes.
  b.addTrack({.id = 1, .title = u"Song", .location = u":iPod_Control:Music:F00:A.mp3"});
  b.setDataSetOrder({1});
  db = b.build();
  ITunesDBBuilder::putInt32(db, 8, total);
  QByteArray set = craftedRecord("mhsd", kDataSetHeader, static_cast<qint32>(bytes - db.size()));
  ITunesDBBuilder::putInt32(set, 12, 2);
  db += set;
  const qint64 list = db.size();
  if (kind == CraftedDamage::PlaylistFlood) {
    // The list claims (bytes - list) / 24 playlists: with bytes 4096 and the list at 496, that is
    // 150.
    db += listRecord("mhlp", static_cast<qint32>((bytes - list) / 24), std::nullopt);
    QByteArray playlist = craftedRecord("mhyp", kPlaylistHeader, 1);
    ITunesDBBuilder::putInt32(playlist, 20, 1);
    return db + gapThenRepeated(db.size(), bytes, playlist);
  }
  db += listRecord("mhlp", 1, std::nullopt);
  const qint64 at = db.size();
  // The single playlist claims to run to bytes.
  QByteArray playlist = craftedRecord("mhyp", kPlaylistHeader, static_cast<qint32>(bytes - at));
  const bool objects = kind == CraftedDamage::OneByteObjects;
  // OneByteObjects states (bytes - at) / 16 objects, the other kind (bytes - at) / 28 items: 3600
  // bytes left gives 225 objects or 128 items.
  ITunesDBBuilder::putInt32(playlist, objects ? 12 : 16, static_cast<qint32>((bytes - at) / (objects ? 16 : 28)));
  db += playlist;
  // Repeats either an object of type 1 or an item for track 1, each stating a total of 1.
  QByteArray record = objects ? craftedRecord("mhod", kObjectHeader, 1) : craftedRecord("mhip", kItemHeader, 1);
  ITunesDBBuilder::putInt32(record, objects ? 12 : 24, 1);
  return db + gapThenRepeated(db.size(), bytes, record);
}

TemporaryiPod::TemporaryiPod() {
  // valid_ holds only when the temporary folder exists and iPod_Control/Music could be made.
  valid_ = dir_.isValid() && QDir(dir_.path()).mkpath(QStringLiteral("iPod_Control/Music"));
}

TemporaryiPod::TemporaryiPod(const QByteArray& database) : TemporaryiPod() {
  // The delegated constructor builds the folders first, and a failed write leaves valid_ false.
  valid_ = valid_ && writeDatabase(database);
}

QString TemporaryiPod::databasePath() const { return dir_.path() + QStringLiteral("/iPod_Control/iTunes/iTunesDB"); }

bool TemporaryiPod::writeDatabase(const QByteArray& database) const {
  if (!QDir(dir_.path()).mkpath(QStringLiteral("iPod_Control/iTunes"))) return false;
  QFile file(databasePath());
  // Success needs the open, a complete write and a flush, so a short write returns false.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(database) == database.size() &&
         file.flush();
}

QString TemporaryiPod::compressedDatabasePath() const {
  return dir_.path() + QStringLiteral("/iPod_Control/iTunes/iTunesCDB");
}

bool TemporaryiPod::writeCompressedDatabase(const QByteArray& compressed) const {
  // An empty iTunesDB is written first, and if that fails nothing compressed is written.
  if (!writeDatabase(QByteArray())) return false;
  QFile file(compressedDatabasePath());
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(compressed) == compressed.size() &&
         file.flush();
}

QString TemporaryiPod::besideFilePath(const QString& name) const {
  return dir_.path() + QStringLiteral("/iPod_Control/iTunes/") + name;
}

bool TemporaryiPod::writeBesideFile(const QString& name, const QByteArray& bytes) const {
  if (!QDir(dir_.path()).mkpath(QStringLiteral("iPod_Control/iTunes"))) return false;
  QFile file(besideFilePath(name));
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray compressedDatabase(const QByteArray& database, int level) {
  // The header length at offset 4 marks where compression starts; the header itself is kept as is.
  const qint32 header = ITunesDBBuilder::int32At(database, 4);
  // The header must reach offset 0xaa, because a 16-bit field at 0xa8 is written below.
  Q_ASSERT(header >= 0xaa && header <= database.size());
  const QByteArrayView body = QByteArrayView(database).sliced(header);
  // The buffer is sized to compressBound and then truncated to what compress2 actually produced.
  uLongf packedSize = compressBound(uLong(body.size()));
  QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
  const int rc = compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                           reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), level);
  Q_ASSERT(rc == Z_OK);
  Q_UNUSED(rc);
  packed.truncate(qsizetype(packedSize));
  QByteArray out = database.first(header) + packed;
  // The total is restated as the size of the compressed image.
  ITunesDBBuilder::putInt32(out, 8, static_cast<qint32>(out.size()));
  qToLittleEndian<quint16>(1, out.data() + 0xa8);
  return out;
}

QString fixturePath(const QString& relativePath) { return QStringLiteral(SONGLIFT_FIXTURES_DIR "/") + relativePath; }

QByteArray fixtureBytes(const QString& relativePath) {
  QFile file(fixturePath(relativePath));
  // A missing or unreadable fixture gives an empty array, not an error.
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}
