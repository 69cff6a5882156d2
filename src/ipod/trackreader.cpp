#include "ipod/trackreader.h"

#include "ipod/fieldrendering.h"
#include "platform/largebuffer.h"

namespace {
// The last field a track record holds ends at offset 96; a count of tracks that the rest of the
// file could not hold even at that size is damage, not a promise to allocate for.
constexpr qint64 kSmallestTrackRecord = 96;
// The persistent id sits at offsets 112 to 119 of the track header.
constexpr qint32 kPersistentIdEnd = 120;

enum class TrackObject : qint32 {
  Title = 1,
  Location = 2,
  Album = 3,
  Artist = 4,
  Genre = 5,
  Comment = 8,
  Composer = 12,
  PodcastUrl = 15,
  PodcastRss = 16,
};

void readTrackFields(const DBBuffer& b, qint64 pos, TSingleSongInfo& song, const FieldRenderer& renderer) {
  song.TrackID = b.int32At(pos + 16);
  song.Rating = b.byteAt(pos + 31);
  const qint32 size = b.int32At(pos + 36);
  song.Size = size;
  song.SizeMB = renderer.SizeMB(size);
  song.LengthMs = b.int32At(pos + 40);
  song.Length = renderer.PlayTime(song.LengthMs);
  song.TrackNr = renderer.Number(b.int32At(pos + 44));
  song.Year = renderer.Number(b.int32At(pos + 52));
  song.Bitrate = renderer.Number(b.int32At(pos + 56));
  song.PlayCount = b.int32At(pos + 80);
  song.LastPlayedTime = b.uint32At(pos + 88);
  song.LastPlayed = renderer.LastPlayed(song.LastPlayedTime);
  song.CDNr = renderer.Number(b.int32At(pos + 92));
}

// The song field that an object of this kind fills; none for the location, which fills two.
QString* textField(TrackObject type, TSingleSongInfo& song) {
  switch (type) {
    case TrackObject::Title:
      return &song.Title;
    case TrackObject::Album:
      return &song.Album;
    case TrackObject::Artist:
      return &song.Artist;
    case TrackObject::Genre:
      return &song.Genre;
    case TrackObject::Comment:
      return &song.Comment;
    case TrackObject::Composer:
      return &song.Composer;
    default:
      return nullptr;
  }
}

// Reads the data object at pos into the song and moves the cursor behind it; false when the object
// is damaged. Damage is the usual outcome in a damaged file, so it is a result here, not an
// exception, which would cost a few microseconds per object.
bool readTrackObject(ParseContext& ctx, qint64 pos, TSingleSongInfo& song, const QString& iPodRoot) {
  const DBBuffer& b = ctx.buffer;
  if (pos + 16 > b.size()) return false;
  const qint32 totalLength = b.int32At(pos + 8);
  const auto type = static_cast<TrackObject>(b.int32At(pos + 12));
  if (lengthIsDamaged(b, pos, totalLength)) return false;
  if (type != TrackObject::PodcastUrl && type != TrackObject::PodcastRss) {
    // Every other object states a string length; only the kinds kept are decoded, since objects of
    // other kinds (chapter data, indexes) hold no string there.
    if (pos + 32 > b.size()) return false;
    const qint32 stringLength = b.int32At(pos + 28);
    QString* field = textField(type, song);
    if (field != nullptr || type == TrackObject::Location) {
      // Titles and locations are one per song; every other text kept is shared by many songs.
      const bool recurs = type != TrackObject::Title && type != TrackObject::Location;
      const std::optional<QString> text = ReadObjectString(ctx, pos, totalLength, stringLength, recurs);
      if (!text) return false;
      if (field != nullptr) {
        *field = *text;
      } else {
        song.FileName = locationFileName(*text);
        song.iPodFile = locationToiPodFile(iPodRoot, *text);
      }
    }
  }
  ctx.DBPos = pos + totalLength;
  return true;
}

// Reads the data objects between the cursor and the track's end. Returns false when one was damaged.
bool readTrackObjects(ParseContext& ctx, qint64 trackEnd, TSingleSongInfo& song, const QString& iPodRoot) {
  bool ok = true;
  for (;;) {
    const qint64 pos = ctx.search("mhod", ctx.DBPos, trackEnd);
    if (pos < 0) return ok;
    if (!readTrackObject(ctx, pos, song, iPodRoot)) {
      ctx.logDamage(Msg::ErrorInMhodHeader);
      const qint32 headerLength = pos + 8 <= ctx.buffer.size() ? ctx.buffer.int32At(pos + 4) : 0;
      ctx.DBPos = pos + (headerLength > 0 ? headerLength : 4);
      ok = false;
    }
  }
}
}  // namespace

bool ReadTracks(ParseContext& ctx, SongTable& songs, const FieldRenderer& renderer, const QString& iPodRoot) {
  const RecordList list =
      OpenRecordList(ctx, 1, "mhlt", Msg::NoMhltHeader, Msg::TrackCountInvalid, kSmallestTrackRecord);
  const qint32 declared = list.declared;
  if (declared < 0) return false;
  songs.clear();
  // The table is written whole at once (tens of megabytes for a large library): on huge pages it
  // takes a few hundred first-write traps instead of thousands.
  songs.reserve(declared);
  adviseHugePages(songs.data(), size_t(declared) * sizeof(TSingleSongInfo));
  songs.resize(declared);
  ctx.work += declared;
  // A list that declares no tracks grows the table record by record; reserving what the file could
  // hold spares the copies of a growing table, which would double its peak. The reservation is
  // address space only until records are read into it.
  if (declared == 0) songs.reserve(list.capacity);

  qint64 row = -1;
  bool error = true;
  for (;;) {
    ctx.pump();
    const qint64 pos = ctx.find("mhit", ctx.DBPos);
    if (pos < 0) return declared == 0 || !error;
    ++row;
    if (songs.size() < row + 1) {
      // A list that declares no tracks reads every track record; each song needs a record of its
      // own, so more of them than the file could hold is damage, not a table to build.
      if (row + 1 > list.capacity) {
        ctx.logText(Msg::TooManyTrackRecords);
        return false;
      }
      songs.resize(row + 1);
      ++ctx.work;
    }
    TSingleSongInfo& song = songs[row];
    error = false;
    qint32 headerLength = 0;
    try {
      headerLength = ctx.buffer.int32At(pos + 4);
      const qint32 totalLength = ctx.buffer.int32At(pos + 8);
      if (headerLength <= 0 || lengthIsDamaged(ctx.buffer, pos, totalLength)) throw RecordOutOfRange{};
      readTrackFields(ctx.buffer, pos, song, renderer);
      // The 64-bit id that the files the iPod writes beside the database may name a track by;
      // headers too short to hold it are older than those files.
      if (headerLength >= kPersistentIdEnd && pos + kPersistentIdEnd <= ctx.buffer.size())
        song.PersistentID = quint64(ctx.buffer.uint32At(pos + 112)) | quint64(ctx.buffer.uint32At(pos + 116)) << 32;
      ctx.DBPos = pos + headerLength;
      if (!readTrackObjects(ctx, pos + totalLength, song, iPodRoot)) error = true;
      song.ToCopy = false;
      song.Copied = false;
      song.Imported = false;
      song.UserDataInCopy = false;
      song.PCFile.clear();
      ctx.DBPos = pos + totalLength;
    } catch (const RecordOutOfRange&) {
      ctx.logDamage(Msg::ErrorInMhitHeader);
      ctx.DBPos = pos + (headerLength > 0 ? headerLength : 4);
      error = true;
      continue;
    }
    if (row + 1 == declared) return !error;
  }
}
