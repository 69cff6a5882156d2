#pragma once
// Reads the playlist list data set into the playlist table, continuing from where the track reader
// left the cursor, and resolves playlist members to songs.

#include "core/songmodel.h"
#include "ipod/parsecontext.h"

// Returns false on a missing or damaged playlist list, when it declares no playlists, and when the
// header of the last playlist read was damaged.
inline constexpr qint32 kNoSong = -1;

bool ReadPlaylists(ParseContext& ctx, PlaylistTable& playlists);

// Sets the SongIndex of every member of every regular playlist to the first song with its track
// id. A member whose id is not positive or names no song gets kNoSong, which every list skips:
// index 0 would show (and let the user tick) the first song of the library in its place.
void ResolveMembers(PlaylistTable& playlists, const SongTable& songs);
