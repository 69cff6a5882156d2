/*
 * Builds iTunesDB bytes in memory: every track's fields follow from its index or from one seeded
 * generator, and playlists then pick random track ids, all handed to the builder and serialised by
 * build().
 */
#include "benchlibrary.h"

#include <QRandomGenerator>

#include "support/itunesdbbuilder.h"

// Every song with title, artist, album, genre and location, half of them played, albums of a dozen
// songs; playlists of 250 songs picked at random.
QByteArray libraryBytes(int songs) {
  // Seeding with the count makes sizes, ratings, play data and playlist picks, and so the bytes,
  // the same for the same count.
  QRandomGenerator random(songs);
  ITunesDBBuilder b;
  b.setDataSetOrder({4, 1, 3, 2, 5});
  for (int i = 0; i < songs; ++i) {
    const bool played = i % 2 == 0;
    b.addTrack(
        {.id = 1000 + i,
         .title = QStringLiteral("Song title number %1").arg(i),
         .artist = QStringLiteral("Artist %1").arg(i / 120),
         .album = QStringLiteral("Album name %1").arg(i / 12),
         .genre = QStringLiteral("Genre %1").arg(i % 25),
         .comment = i % 10 == 0 ? DbText(QStringLiteral("A comment")) : DbText(),
         .location = QStringLiteral(":iPod_Control:Music:F%1:S%2.mp3").arg(i % 50, 2, 10, QLatin1Char('0')).arg(i),
         .sizeBytes = 3000000 + int(random.bounded(9000000)),
         .lengthMs = 120000 + int(random.bounded(300000)),
         .rating = quint8(20 * random.bounded(6)),
         .playCount = played ? int(random.bounded(40)) : 0,
         .lastPlayed = played ? 3300000000u + random.bounded(100000000u) : 0u,
         .trackNr = i % 12 + 1,
         .year = 1960 + i % 60,
         .bitrate = 128 + 32 * (i % 6)});
  }
  // Integer division: 50,000 songs give 200 playlists, and a remainder under 250 songs gets none.
  for (int p = 0; p < songs / kSongsPerPlaylist; ++p) {
    PlaylistSpec playlist{.name = QStringLiteral("Playlist %1").arg(p)};
    // Ids fall within those given to addTrack, 1000 to 1000 + songs - 1, and may repeat within a
    // playlist.
    for (int k = 0; k < kSongsPerPlaylist; ++k) playlist.trackIds.append(1000 + int(random.bounded(songs)));
    b.addPlaylist(playlist);
  }
  return b.build();
}
