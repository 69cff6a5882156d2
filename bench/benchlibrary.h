#pragma once
// The library the load benchmarks read: shaped like a real one, with one playlist per 250 songs
// (50,000 songs: 200 playlists, about 60 MB).

#include <QByteArray>

inline constexpr int kSongsPerPlaylist = 250;

// iTunesDB bytes of a library of that many songs; the same bytes for the same count.
QByteArray libraryBytes(int songs);
