// Writes an iPod for the synchronisation benchmarks: SONGS small tagged MP3 files (about 4 KB each,
// fifty to a music folder, as an iPod spreads them) and a database that states each song's title
// and true size, as iTunes writes them, so that the library finds exactly the iPod's keys in the
// files' tags. Albums of a dozen songs, half of the songs rated and played, and one playlist per
// 250 songs of members picked at random.
//
//   writeipod SONGS ROOT

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>

#include "benchlibrary.h"
#include "support/audiofiles.h"
#include "support/itunesdbbuilder.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  const int songs = arguments.size() == 3 ? arguments[1].toInt() : 0;
  if (songs <= 0) {
    std::fprintf(stderr, "usage: writeipod SONGS ROOT\n");
    return 2;
  }
  const QString root = arguments[2];
  QRandomGenerator random{quint32(songs)};
  ITunesDBBuilder builder;
  for (int i = 0; i < songs; ++i) {
    const QString folder = QStringLiteral("F%1").arg(i % 50, 2, 10, QLatin1Char('0'));
    const QString name = QStringLiteral("S%1.mp3").arg(i);
    AudioTags tags;
    tags.title = QStringLiteral("Song title number %1").arg(i);
    tags.artist = QStringLiteral("Artist %1").arg(i / 120);
    tags.album = QStringLiteral("Album name %1").arg(i / 12);
    tags.trackNumber = i % 12 + 1;
    const qint64 size = writeTaggedAudioFile(
        root + QStringLiteral("/iPod_Control/Music/") + folder + QLatin1Char('/') + name, tags, 250);
    if (size < 0) {
      std::fprintf(stderr, "cannot write song %d below %s\n", i, qPrintable(root));
      return 1;
    }
    const bool played = i % 2 == 0;
    builder.addTrack({.id = 1000 + i,
                      .title = tags.title,
                      .artist = tags.artist,
                      .album = tags.album,
                      .location = QStringLiteral(":iPod_Control:Music:%1:%2").arg(folder, name),
                      .sizeBytes = qint32(size),
                      .lengthMs = 250,
                      .rating = quint8(played ? 20 * random.bounded(1, 6) : 0),
                      .playCount = played ? int(random.bounded(1, 40)) : 0,
                      .lastPlayed = played ? 3300000000u + random.bounded(100000000u) : 0u,
                      .trackNr = tags.trackNumber});
  }
  for (int p = 0; p < songs / kSongsPerPlaylist; ++p) {
    PlaylistSpec playlist{.name = QStringLiteral("Playlist %1").arg(p)};
    for (int k = 0; k < kSongsPerPlaylist; ++k) playlist.trackIds.append(1000 + int(random.bounded(songs)));
    builder.addPlaylist(playlist);
  }
  const QByteArray bytes = builder.build();
  QFile database(root + QStringLiteral("/iPod_Control/iTunes/iTunesDB"));
  if (!QDir().mkpath(root + QStringLiteral("/iPod_Control/iTunes")) || !database.open(QIODevice::WriteOnly) ||
      database.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write the database below %s\n", qPrintable(root));
    return 1;
  }
  return 0;
}
