#pragma once
// The binary files an iPod writes beside its database while it is played between syncs with its
// computer: "Play Counts" (the plays, last-played times and ratings since the last sync, one entry
// per track in the order of the database's track list) and the On-The-Go playlists made on the iPod
// ("OTGPlaylistInfo", "OTGPlaylistInfo_1", ...; one entry per member naming a track-list position).
// Both are a header (a four-letter tag, then its header length, entry length and entry count as
// 32-bit numbers) followed by entries of the stated length. Most iPods write them little-endian;
// some write the tag and every number byte-swapped, and such a file is read the other way round.
//
// The readers only look at the bytes the header promises and reject a header that promises more
// than the file holds, so they take time and memory in proportion to the file, whatever it says.

#include <QByteArrayView>
#include <QList>
#include <optional>

// What the iPod recorded for one song since its last sync.
struct RecordedPlays {
  quint32 plays = 0;
  quint32 lastPlayed = 0;        // seconds since 1 January 1904; 0 = not played since the sync
  std::optional<quint8> rating;  // 0..100, where the entry carries the song's current rating
};

enum class BesideFileStatus {
  Read,
  Empty,    // too short to hold a header: an iPod's disk check often leaves such files behind
  Damaged,  // not such a file, or its header promises what the bytes do not hold
};

struct PlayCountsContent {
  BesideFileStatus status = BesideFileStatus::Empty;
  // By track-list position, the first min(entries, songCount) of them.
  QList<RecordedPlays> entries;
};

// Reads a "Play Counts" file. Entries beyond songCount (tracks the database does not hold) are not
// kept; a file with fewer entries covers the first tracks. A rating outside 0..100 counts as none.
PlayCountsContent ReadPlayCounts(QByteArrayView bytes, qsizetype songCount);

struct OnTheGoContent {
  BesideFileStatus status = BesideFileStatus::Empty;
  QList<quint32> positions;  // the members' track-list positions in playlist order
};

// Reads one On-The-Go playlist file.
OnTheGoContent ReadOnTheGo(QByteArrayView bytes);
