#include "ipod/playlistreader.h"

#include <QHash>
#include <algorithm>

namespace {
// Fields read reach offset 24 of a playlist and offset 28 of an item; a count that the rest of the
// file could not hold is damage, not a size to allocate. A playlist's items lie within its stated
// length, so that bounds its item count too: otherwise every one of many small playlists could
// claim the rest of the file, and a file of a few megabytes would ask for tens of gigabytes.
constexpr qint64 kSmallestPlaylistRecord = 24;
constexpr qint64 kSmallestItemRecord = 28;
// The same holds for a playlist's own data objects, whose fields reach offset 16.
constexpr qint64 kSmallestObjectRecord = 16;

struct PlaylistRange {
  qint64 start;
  qint64 end;
};

void logRangeProblem(ParseContext& ctx, Msg what, qint64 number, PlaylistRange range) {
  ctx.logDamage(ctx.catalogue.text(what) + QString::number(number) + ctx.catalogue.text(Msg::InPlaylistRange) +
                QString::number(range.start) + ctx.catalogue.text(Msg::RangeTo) + QString::number(range.end));
}

void readPlaylistContents(ParseContext& ctx, PlaylistRange range, qint32 objects, qint32 items, TPlaylistInfo& entry) {
  const qint64 firstItem = ctx.search("mhip", range.start, range.end);
  const qint64 itemStart = firstItem < 0 ? range.end : firstItem;
  qint64 a = range.start;
  for (qint32 k = 1; k <= objects; ++k) {
    ctx.pump();
    const qint64 pos = ctx.search("mhod", a, itemStart);
    if (pos < 0) {
      logRangeProblem(ctx, Msg::MissingMhodData, k, range);
      break;
    }
    const qint32 length = ctx.buffer.int32At(pos + 8);
    const qint32 type = ctx.buffer.int32At(pos + 12);
    if (lengthIsDamaged(ctx.buffer, pos, length) || !cursorPassesRecord(a, length, pos)) {
      logRangeProblem(ctx, Msg::InvalidMhodDataSize, k, range);
      break;
    }
    if (type == 1) {
      const std::optional<QString> name = ReadObjectString(ctx, pos, length, ctx.buffer.int32At(pos + 28));
      if (!name) {
        logRangeProblem(ctx, Msg::InvalidMhodDataSize, k, range);
        break;
      }
      entry.Name = *name;
    }
    a += length;
  }
  for (qint32 i = 0; i < items; ++i) {
    ctx.pump();
    const qint64 pos = ctx.search("mhip", a, range.end);
    if (pos < 0) {
      logRangeProblem(ctx, Msg::MissingMhipData, i + 1, range);
      break;
    }
    const qint32 length = ctx.buffer.int32At(pos + 8);
    const qint32 trackId = ctx.buffer.int32At(pos + 24);
    if (lengthIsDamaged(ctx.buffer, pos, length) || !cursorPassesRecord(a, length, pos)) {
      logRangeProblem(ctx, Msg::InvalidMhipDataSize, i + 1, range);
      break;
    }
    entry.Items[i].TrackID = trackId;
    a += length;
  }
}
}  // namespace

bool ReadPlaylists(ParseContext& ctx, PlaylistTable& playlists) {
  const qint32 declared =
      OpenRecordList(ctx, 2, "mhlp", Msg::NoMhlpHeader, Msg::PlaylistCountInvalid, kSmallestPlaylistRecord).declared;
  if (declared < 0) return false;
  playlists.clear();
  playlists.resize(declared);
  ctx.work += declared;

  bool result = false;
  bool masterRead = false;
  for (qint32 row = 0; row < declared; ++row) {
    ctx.pump();
    const qint64 pos = ctx.find("mhyp", ctx.DBPos);
    if (pos < 0) return true;  // fewer playlists than declared: keep the empty entries, no library entry
    result = true;
    qint32 headerLength = 0;
    try {
      headerLength = ctx.buffer.int32At(pos + 4);
      const qint32 totalLength = ctx.buffer.int32At(pos + 8);
      const qint32 objects = ctx.buffer.int32At(pos + 12);
      const qint32 items = ctx.buffer.int32At(pos + 16);
      const qint32 flags = ctx.buffer.int32At(pos + 20);
      // The cursor moves by the stated length from where it stood, as the device's own readers do;
      // that must get it past this playlist.
      if (headerLength <= 0 || totalLength <= 0 || !cursorPassesRecord(ctx.DBPos, totalLength, pos))
        throw RecordOutOfRange{};
      const qint64 bytes = std::min<qint64>(totalLength, ctx.buffer.size() - pos);
      if (objects > bytes / kSmallestObjectRecord) {
        ctx.logDamage(ctx.catalogue.format(Msg::PlaylistObjectCountInvalid, {QString::number(objects)}));
        throw RecordOutOfRange{};
      }
      if (items < 0 || items > bytes / kSmallestItemRecord) {
        ctx.logDamage(ctx.catalogue.format(Msg::PlaylistItemCountInvalid, {QString::number(items)}));
        throw RecordOutOfRange{};
      }
      const bool regular = flags == 0 || flags == 256;
      if (!regular && masterRead) {
        // A database has one library: a second playlist marked as it is a damaged header, not a
        // second library. Its lengths are sound, so the cursor moves past it as usual.
        ctx.logDamage(Msg::ErrorInMhypHeader);
        result = false;
        ctx.DBPos += totalLength;
        continue;
      }
      TPlaylistInfo& entry = playlists[row];
      if (items > 0) entry.Items = QList<TPlaylistItemInfo>(items);
      ctx.work += items;
      entry.ToCopy = false;
      entry.IsMaster = false;
      if (regular) {
        if (ctx.buffer.size() < pos + totalLength) {
          ctx.logText(Msg::PlaylistContainerSizeInvalid);
          return true;
        }
        readPlaylistContents(ctx, {pos + headerLength, pos + totalLength}, objects, items, entry);
      } else {
        entry.IsMaster = true;  // the library stands for all songs: neither name nor members are read
        masterRead = true;
      }
      ctx.DBPos += totalLength;
    } catch (const RecordOutOfRange&) {
      ctx.logDamage(Msg::ErrorInMhypHeader);
      ctx.DBPos = pos + (headerLength > 0 ? headerLength : 4);
      result = false;
    }
  }
  bool hasMaster = false;
  for (const TPlaylistInfo& p : playlists) hasMaster = hasMaster || p.IsMaster;
  if (!hasMaster) {
    TPlaylistInfo library;
    library.Name = ctx.catalogue.text(Msg::Library);
    library.IsMaster = true;
    playlists.prepend(library);
  }
  return result;
}

void ResolveMembers(PlaylistTable& playlists, const SongTable& songs) {
  // First song per track id, so a duplicated id resolves to the lower index as a linear search would.
  QHash<qint32, qint32> firstSongWithId;
  firstSongWithId.reserve(songs.size());
  for (qint32 i = 0; i < songs.size(); ++i)
    if (!firstSongWithId.contains(songs[i].TrackID)) firstSongWithId.insert(songs[i].TrackID, i);
  for (TPlaylistInfo& playlist : playlists) {
    if (playlist.IsMaster) continue;
    for (TPlaylistItemInfo& item : playlist.Items) {
      const auto it = item.TrackID > 0 ? firstSongWithId.constFind(item.TrackID) : firstSongWithId.cend();
      item.SongIndex = it != firstSongWithId.cend() ? it.value() : kNoSong;
    }
  }
}
