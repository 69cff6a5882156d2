#pragma once
// What an iPod recorded beside its database since its last sync with its computer, merged into a
// freshly loaded library so that every part of the program sees the songs as the iPod itself shows
// them: the plays, last-played times and ratings of "Play Counts" (or, on iPods that keep no such
// file, of "PlayCounts.plist"), and the On-The-Go playlists made on the iPod, which follow the
// database's own playlists as "On-The-Go N".
//
// The files are only read: the computer the iPod syncs with takes them over at the next sync, so
// nothing here writes, renames or deletes them. A damaged file gets one log line and is left out;
// the library loads as the database holds it.

#include <QString>

#include "core/songmodel.h"
#include "ipod/besidefiles.h"

class Catalogue;
class FieldRenderer;
class Log;

// Takes what the iPod recorded into one song: the plays since the sync add to the play count (which
// stops at the largest count it can hold), a recorded last-played time replaces an earlier one, and
// a recorded rating replaces the database's. False when nothing changed.
bool MergeRecordedPlays(TSingleSongInfo& song, const RecordedPlays& plays, const FieldRenderer& renderer);

// The number of the next On-The-Go playlist: one above the highest N of the playlists named like
// namePattern ("On-The-Go %d"), 1 when there is none.
qint64 NextOnTheGoNumber(const PlaylistTable& playlists, const QString& namePattern);

// Reads the files beside the database in folder and merges them into the tables of a load.
void MergeSinceLastSync(const QString& folder, SongTable& songs, PlaylistTable& playlists,
                        const FieldRenderer& renderer, const Catalogue& catalogue, Log& log);
