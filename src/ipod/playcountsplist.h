#pragma once
// "PlayCounts.plist", which later iPods write beside their database in place of "Play Counts": a
// property list (XML or binary) whose "tracks" array holds a dictionary for each song played, skipped
// or rated since the last sync, naming the song by "persistentID" (the track's 64-bit id in the
// database) with "playCount", "playMacOSDate" (seconds since 1 January 1904) and "userRating"
// (0..100, 0 = unchanged), beside skip counts and bookmarks that are not used here.

#include <QByteArrayView>
#include <functional>

#include "ipod/besidefiles.h"

// Calls found for each track dictionary that names a persistent id, in file order. Returns false
// when the file is not such a property list or is damaged; found may have been called by then, so a
// caller that must not use part of a damaged file keeps what it was given aside until the end.
// Values outside what the iPod writes (negative counts, times beyond 32 bits, ratings above 100)
// count as not recorded.
bool ReadPlayCountsPlist(QByteArrayView bytes, const std::function<void(quint64, const RecordedPlays&)>& found);
