#include "ipod/trackreader.h"

#include "ipod/fieldrendering.h"

namespace {
// The last field a track record holds ends at offset 96; a count of tracks that the rest of the
// file could not hold even at that size is damage, not a promise to allocate for.
constexpr qint64 kSmallestTrackRecord = 96;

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
  song.Length = renderer.PlayTime(b.int32At(pos + 40));
  song.TrackNr = renderer.Number(b.int32At(pos + 44));
  song.Year = renderer.Number(b.int32At(pos + 52));
  song.Bitrate = renderer.Number(b.int32At(pos + 56));
  song.PlayCount = b.int32At(pos + 80);
  song.LastPlayed = renderer.LastPlayed(b.uint32At(pos + 88));
  song.CDNr = renderer.Number(b.int32At(pos + 92));
}

// Reads the data objects between the cursor and the track's end. Returns false when one was damaged.
bool readTrackObjects(ParseContext& ctx, qint64 trackEnd, TSingleSongInfo& song, const QString& iPodRoot) {
  bool ok = true;
  for (;;) {
    const qint64 pos = ctx.buffer.GetHeaderPos("mhod", ctx.DBPos, trackEnd);
    if (pos < 0) return ok;
    qint32 headerLength = 0;
    try {
      headerLength = ctx.buffer.int32At(pos + 4);
      const qint32 totalLength = ctx.buffer.int32At(pos + 8);
      const auto type = static_cast<TrackObject>(ctx.buffer.int32At(pos + 12));
      if (lengthIsDamaged(ctx.buffer, pos, totalLength)) throw RecordOutOfRange{};
      const qint64 end = pos + totalLength;
      if (type != TrackObject::PodcastUrl && type != TrackObject::PodcastRss) {
        const qint32 stringLength = ctx.buffer.int32At(pos + 28);
        const QString text = ctx.buffer.ReadString(end - stringLength, end - 1);
        switch (type) {
          case TrackObject::Title:
            song.Title = text;
            break;
          case TrackObject::Album:
            song.Album = text;
            break;
          case TrackObject::Artist:
            song.Artist = text;
            break;
          case TrackObject::Genre:
            song.Genre = text;
            break;
          case TrackObject::Comment:
            song.Comment = text;
            break;
          case TrackObject::Composer:
            song.Composer = text;
            break;
          case TrackObject::Location:
            song.FileName = locationFileName(text);
            song.iPodFile = locationToiPodFile(iPodRoot, text);
            break;
          default:
            break;
        }
      }
      ctx.DBPos = end;
    } catch (const RecordOutOfRange&) {
      ctx.logText(Msg::ErrorInMhodHeader);
      ctx.DBPos = pos + (headerLength > 0 ? headerLength : 4);
      ok = false;
    }
  }
}
}  // namespace

bool ReadTracks(ParseContext& ctx, SongTable& songs, const FieldRenderer& renderer, const QString& iPodRoot) {
  const qint32 declared = OpenRecordList(ctx, 1, "mhlt", Msg::NoMhltHeader, kSmallestTrackRecord);
  if (declared < 0) return false;
  songs.clear();
  songs.resize(declared);

  qint64 row = -1;
  bool error = true;
  for (;;) {
    ctx.pump();
    const qint64 pos = ctx.find("mhit", ctx.DBPos);
    if (pos < 0) return declared == 0 || !error;
    ++row;
    if (songs.size() < row + 1) songs.resize(row + 1);
    TSingleSongInfo& song = songs[row];
    error = false;
    qint32 headerLength = 0;
    try {
      headerLength = ctx.buffer.int32At(pos + 4);
      const qint32 totalLength = ctx.buffer.int32At(pos + 8);
      if (headerLength <= 0 || lengthIsDamaged(ctx.buffer, pos, totalLength)) throw RecordOutOfRange{};
      readTrackFields(ctx.buffer, pos, song, renderer);
      ctx.DBPos = pos + headerLength;
      if (!readTrackObjects(ctx, pos + totalLength, song, iPodRoot)) error = true;
      song.ToCopy = false;
      song.Copied = false;
      song.Imported = false;
      song.PCFile.clear();
      ctx.DBPos = pos + totalLength;
    } catch (const RecordOutOfRange&) {
      ctx.logText(Msg::ErrorInMhitHeader);
      ctx.DBPos = pos + (headerLength > 0 ? headerLength : 4);
      error = true;
      continue;
    }
    if (row + 1 == declared) return !error;
  }
}
